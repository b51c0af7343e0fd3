// Nested records as extended entity data and back: a flat list of typed items in which control
// strings (group 1002) "{" and "}" open and close every record, sub-record, list and optional
// part. The empty group "{" "}" stands for an absent part.
//
// Item kinds: 1000 text (empty read as null, null written empty), 1070 16-bit integer (sign
// extended, written from the low 16 bits), 1071 32-bit integer, 1040 real (a float in memory),
// 1010 point (three floats), 1011 world position (three doubles; the host moves it with the
// entity), 1004 binary chunk of at most 127 bytes.
//
// Reading is tolerant: a field missing before its group's "}" keeps its value, and so does a
// group missing there (a group's search for its "{" stops at the enclosing "}"); items and groups
// not expected before a "}" are skipped. A wrong item code is reported once per read (message
// (55,n) with the expected and the found code) and ends the read.
#pragma once

#include <cstdint>
#include <vector>

#include "hostlink/qel_types.h"
#include "render/data/material.h"
#include "render/frame/host_table.h"

inline constexpr int kXdMaxChunkItem = 127;  // bytes of one 1004 item

// ---- The entity material record -------------------------------------------------------------

struct ChannelEntry {
    ChannelEntry* next;
    std::uint32_t projection_code;  // the projection to use
    std::uint32_t channel_key;      // the map channel it serves
};

struct ProjectionEntry {
    ProjectionEntry* next;
    std::uint32_t code;
    float matrix[3][4];  // object to mapping space, row by row
    std::uint32_t style;
    NamedList* list;
    std::uint32_t word_b;
    MapTransform transform;
};

struct EntityMaterial {
    char* name;
    Material* material;  // the caller's, when the attachment is stored
    ShadingOptions options;
    ChannelEntry* channels;
    ProjectionEntry* projections;
    std::uint32_t nested;        // 1 when found on a containing block reference
    double block_matrix[4][4];  // that reference's transform
};

EntityMaterial* entmat_new();
int entmat_free(EntityMaterial** record);  // 1

// ---- Reading ---------------------------------------------------------------------------------

// Each takes the current position and returns the one after what it consumed; null when the
// list ended or after an error.
const QelItem* xd_find(int code, const char* text, const QelItem* pos);
const QelItem* xd_open(const QelItem* pos);
const QelItem* xd_close(const QelItem* pos);
const QelItem* xd_skip_group(const QelItem* pos);
bool xd_is_absent(const QelItem* pos);

// 1, or 3 when the list is null, holds no material or an error was met.
int xd_read_material(const QelItem* list, Material* material);
// RTNORM, or RTFAULT when the list is null, holds no record or an error was met.
int xd_read_entity_material(const QelItem* list, EntityMaterial* record);

// ---- Writing ---------------------------------------------------------------------------------

// Each prepends its item(s) to `tail` and returns the new head; a failure to make an item is
// fatal (message (56,n)).
QelItem* xd_emit_int(int code, std::int32_t value, QelItem* tail);  // 1070 or 1071
QelItem* xd_emit_text(int code, const char* text, QelItem* tail);   // 1000, 1001 or 1002
QelItem* xd_emit_real(float value, QelItem* tail);                  // 1040
QelItem* xd_emit_point(int code, const double* point, QelItem* tail);  // 1010 or 1011
QelItem* xd_emit_bytes(int length, const unsigned char* data, QelItem* tail);  // 1004 items
QelItem* xd_emit_absent(QelItem* tail);                                        // "{" "}"

// -3, 1001 and the record's group; null for a null record.
QelItem* xd_write_material(const Material* material);
QelItem* xd_write_entity_material(const EntityMaterial* record);

// ---- Entity materials in the drawing ---------------------------------------------------------

// One block reference around the geometry the cache reader is reading.
struct InsertStackEntry {
    bool has_entity;
    HostName entity[2];
    double transform[4][4];
};
// The references the cache reader is inside, innermost first; empty while it reads nothing.
std::vector<InsertStackEntry>& fcache_insert_stack();

// The entity's material record, else the one of the innermost containing reference that has one
// (`nested` set, `block_matrix` that reference's transform); null when none has one.
EntityMaterial* entmat_read(const HostName* entity, int use_entity);
