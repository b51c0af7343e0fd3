// Render data attached to the drawing's objects: the finish attachments of colour indices (the
// dictionary "LUC_ACITABLE", one entry per index) and of layers (their table records' extended
// data), both lists of the application "LUC_FINISH"; and the entity data services the material,
// finish and preference code shares.
#pragma once

#include "render/frame/host_database.h"

// 1 for status 0; otherwise "\nStatus Check Failed:  %d\n" is printed and the answer is 0.
int host_status_ok(int status);

// ---- The colour-index finish table -----------------------------------------------------------

// The table's id (created, empty, when missing): 1, or 0 with a null id.
int aci_table_open(HostName* id);
// The table opened in `mode`; a dictionary's status, db_status::kWrongClass for another object.
int aci_dict_open(HostObject** table, const HostName* id, int mode);
QelItem* aci_table_get(int index);  // the attachment of index 1..255, or null
int aci_table_set(int index, const QelItem* list);  // null removes it: 1 or 0
// The table made again from its readable entries; the old one stays until the new one is whole.
int aci_table_rebuild();

int layer_finish_set(const char* layer, const QelItem* list);  // null removes it: 1 or 0
QelItem* layer_finish_get(const char* layer);

// ---- Entity data services --------------------------------------------------------------------

struct Extents {
    double minimum[3];
    double maximum[3];
};

HostObject* ent_open(const HostName* entity, int mode);  // null after messages (17,1) to (17,3)
int ent_open_by_id(HostObject** object, const HostName* id, int mode);
// The entity named by the list's -1 item gets the items after its -3 as extended data: RTNORM
// or RTFAULT.
int xdata_write(const QelItem* data);
int ent_extents(const HostName* entity, Extents* extents);  // 1 or 0
int ss_extents(const HostName* set, Extents* extents);      // 1 when an entity had extents
int is_landscape_object(const HostName* entity);
void ss_remove_landscape(const HostName* set);
double host_unit_scale();  // 25.4 when qmrk.ini's [General] Measure is not 0, else 1.0
double mth_trunc(double x);

// The fog and background option settings of the module, copied from and to the data lists of
// their option records: RTNORM, or RV_NIL when the record cannot be read or modified.
inline constexpr int kSettingsTextSize = 92;  // 91 characters and the terminator

struct FogSettings {
    std::int16_t shorts[2];
    double reals[4];
    double point[3];
};

struct BackgroundSettings {
    std::int16_t shorts[2];
    double points[4][3];
    double reals[3];
    char text[kSettingsTextSize];
    std::int16_t short_a;
    char second_text[kSettingsTextSize];
    std::int16_t shorts_b[2];
    double reals_b[4];
    std::int16_t short_c;
};

FogSettings& fog_settings();
BackgroundSettings& bg_settings();
int fog_settings_read(const QelItem* record);
int fog_settings_write(const HostName* record);
int bg_settings_read(const QelItem* record);
int bg_settings_write(const HostName* record);
