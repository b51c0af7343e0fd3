// Construction entities: LINEs and CIRCLEs on a construction layer that carry the program's
// extended data (application name and the normal of their plane), and the plain LINEs, CIRCLEs
// and ARCs the program also makes, without extended data, on the plain-entity layer.
#pragma once

#include <memory>
#include <string>

#include "hostlink/qel.h"
#include "programs/linewick/cnl_layers.h"

// The modes of qel_redraw the commands use.
inline constexpr int kCnlRedraw = 1;
inline constexpr int kCnlHighlight = 3;
inline constexpr int kCnlUnhighlight = 4;

// An entity the program made. The program keeps every record in one list, newest first.
struct CnlEntityRecord {
    CnlEntityName name{};
};

// A new record at the head of the list, and taking one out of it again (freed then).
CnlEntityRecord* cnl_entity_record_new();
void cnl_entity_record_release(CnlEntityRecord* record);

// What the construction makers give when the host refused the entity.
inline constexpr int kCnlRefused = -1;

// The construction line through p along d (UCS), clipped to the view box, on `layer`: 1 made;
// 0 when d is zero (message 31:1) or the line misses the view; kCnlRefused when the host
// refused it (31:8).
int cnl_make_cline(const double* p, const double* d, const std::string& layer);
// The construction circle (centre and normal in the UCS): 1 made, 0 for a radius below the
// tolerance (31:2), kCnlRefused for a refusal (31:9).
int cnl_make_ccircle(const double* centre, double radius, const double* normal,
                     const std::string& layer);
// The entities of cnl_make_cline and cnl_make_ccircle from world input, on the plain-entity
// layer; their records, or null.
CnlEntityRecord* cnl_entmake_cline(const std::string& application, const double* a,
                                   const double* b);
CnlEntityRecord* cnl_entmake_ccircle(const std::string& application, const double* centre,
                                     double radius, const double* normal);
// Creates the layer when it is missing and makes it the plain-entity layer.
void cnl_use_layer(const std::string& name);
// Plain entities from world points: their records, or null (also when the host refused one).
CnlEntityRecord* cnl_plain_line(const double* start, const double* end);
CnlEntityRecord* cnl_plain_circle(const double* centre, double radius, const double* normal);
// The arc about `centre` counter-clockwise from `first` to `second`.
CnlEntityRecord* cnl_plain_arc(const double* first, const double* centre, const double* second,
                               const double* normal);
// 1 when the entity carries extended data of the application.
int cnl_has_app_data(const std::int32_t* entity, const std::string& application);
// 1 when a data list read with qel_entgetx holds the application's extended data.
int cnl_data_has_app(const QelItem* data, const std::string& application);
