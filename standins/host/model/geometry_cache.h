// The geometry cache file the host writes for a selection (host function table entry 163): the
// facets of its 3DFACEs, polyface and polygon meshes, SOLIDs and TRACEs, and of the same inside
// the blocks its INSERTs place, in world coordinates.
//
// Layout (little-endian, no padding; offsets within each item):
//   file header, 28 bytes: 0 'G', 2 u16 version 1, 4 u16 0, 8 i32 records, 12 i32 'E' records,
//     16 i32 string-table entries, the rest 0;
//   second header, 32 bytes of 0;
//   string table: per entry 'L', u16 length n, n bytes of the layer name and a 0 byte;
//   records, each a 32-byte header: 0 kind, 2 u16 flags, 4 i16 entity type, 8 two i32 words of
//     the entity name (id, 0), 16 i32 faces, 20 i32 vertices, 24 i16 colour index, 28 i32 layer
//     string number;
//   'E': 'V', per vertex x, y, z as doubles (flag 8: followed by its unit normal, three doubles),
//     per face 'P', 0, u16 face flags, i16 colour, u16 k, then k items 'X', 0, 0, 0, i32 index;
//   'U' (flag 2): 0, u16 0 and the insert's block-to-world matrix, 16 doubles row by row, the
//     last column moving; its block's records follow, then 'O' with the insert's name.
//
// Entity types: 1 3DFACE, 2 SOLID, 3 TRACE, 7 INSERT, 12 polygon mesh, 13 polyface mesh (a
// colour per face). A SOLID's or TRACE's corners run 1, 2, 4, 3; with a thickness it is the box
// of its quadrilateral and the quadrilateral moved by the thickness along its extrusion.
// Vertex normals are the normalised sums of the normals of the faces that use the vertex.
#pragma once

#include <string>
#include <vector>

#include "standins/host/model/drawing.h"

namespace quillhost::model {

inline constexpr int kCacheFlagMatrix = 2;
inline constexpr int kCacheFlagNormals = 8;

// A new empty file for a cache in the temporary folder (TMPDIR, else /tmp), made so that no
// other file is taken over; empty when none can be made.
std::string new_geometry_cache_path();

// Writes the cache of `entities` (names of the drawing's main list; others are left out) to
// `path`; false when the file cannot be written.
bool write_geometry_cache(const Drawing& drawing, const std::vector<EntityRef>& entities,
                          bool vertex_normals, const std::string& path);

}  // namespace quillhost::model
