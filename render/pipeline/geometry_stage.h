// The geometry stage: facets into polygons for the renderer. The walk reads the geometry cache
// (geometry_cache.h) record by record, follows the block inserts, finds each object's material,
// assembles each face into the polygon record with its vertices and, under smooth shading, its
// vertex normals (the file's, or computed by smoothing the face normals by angle), and hands it
// to the polygon callback. The direct path gets the polygons of objects that carry the library's
// invoke data from their external function, through a shared buffer of 8192 bytes.
#pragma once

#include <cstdint>

#include "render/data/material.h"
#include "render/pipeline/geometry_cache.h"

// The polygon record, reused and grown to the largest face seen.
struct GeomPolygon {
    std::int16_t face_flags;     // the face header's flag word; 1 with computed normals
    std::int16_t colour;         // of the face
    std::int16_t object_colour;  // of the object's record header (0 on the direct path)
    std::int16_t vertex_count;
    const Material* material;    // the object's material; null for the default one
    HostName entity;             // the object's entity name, first word
    double (*vertices)[3];
    std::int32_t capacity;       // vertices the record holds room for
};

// The normal record: a unit normal per polygon vertex.
struct GeomNormals {
    std::int16_t count;
    double (*normals)[3];
    std::int32_t capacity;
};

// The polygon callback: the polygon and its normals, or null without them; a non-zero result
// stops the walk or the direct path.
using GeomPolygonFn = int (*)(const GeomPolygon* polygon, const GeomNormals* normals);
void geom_set_polygon_callback(GeomPolygonFn callback);

// The material flag word the front end reads before each polygon.
inline constexpr int kGeomNewMaterial = 1;  // the next polygon starts a new material
inline constexpr int kGeomObjectFed = 2;    // a polygon of the object was already fed
inline constexpr int kGeomLastFace = 4;     // this is the object's last face
int& geom_material_flags();

// Walks the open cache from its first record: 0 success, 1 failure (after its message of
// group 63), 2 user break. `face_materials` (renderer kinds 6 and 7) starts a material at
// every face.
int geom_walk(CacheInput* file, int face_materials, std::uint64_t first_record);

// The direct facet path (geom_direct.cpp) for the objects of `objects` (which carry invoke
// data), removed from `render_set` once their function said it was their last batch: the
// number of objects, −1 (no objects, no shared buffer, a callback failure) or −2 after a user
// break.
int geom_direct(const HostName* objects, const HostName* render_set);
// The shared buffer the path's token stands for while the path runs; null for another token.
void* geom_direct_buffer(std::int32_t token);
// Ends the direct path's counting of failed calls (prints the repeats of the last one).
void geom_reset_messages();

// The shared buffer's layout as the external functions fill it.
inline constexpr std::int32_t kDirectBufferSize = 8192;
inline constexpr std::int32_t kDirectCountOffset = 4;
inline constexpr std::int32_t kDirectRecordsOffset = 10;

// ---- Inside the stage ------------------------------------------------------------------------

// The polygon and normal records, grown on demand; false after message (63,22).
bool geom_reserve(std::int32_t vertices, bool normals);
GeomPolygon& geom_polygon();
GeomNormals& geom_normals();
void geom_release_records();
// Hands the polygon to the callback (with the normals when `with_normals`), keeping the
// material flag word as the walk and the direct path do.
int geom_feed(bool with_normals, bool last_of_object);

// Whether finishes apply (the preferences' FINISH toggle, item 14), read once per walk or path.
bool geom_finishes_on();
// The material of an object: without finishes the global default, else the render data's
// lookup by entity, enclosing inserts, colour index, layer and flag-4 bit.
const Material* geom_object_material(bool finishes, const HostName* entity, int colour,
                                     const char* layer, int flag4);
// The two lookups of the render data it stands on: mat_for_entity and the global finish's
// material.
const Material* geom_material_lookup(const HostName* entity, int colour, const char* layer,
                                     int flag4);
const Material* geom_global_material();
