// The geometry cache file reader. The host tessellates a selection into a binary cache file
// (host entry 163, qel_facetfile); the reader opens it, reads its headers and string table, and
// either hands the open file to the geometry stage's walk (open mode) or builds an index of its
// objects, loading one object's vertices, normals and faces on demand (index mode). It keeps
// the stack of block inserts the records are inside. One cache is open at a time; closing it
// deletes the file.
//
// The file (little-endian, no padding):
//   header, 28 bytes: 4 u16 must be 0, 8 i32 records, 16 i32 string-table entries;
//   second header, 32 bytes, kept and not interpreted;
//   string table: per entry an id byte, u16 length n, n bytes and a 0 byte (layer names);
//   records, each a 32-byte header: 0 kind 'E', 'U' or 'O', 2 u16 flags (2 a matrix follows,
//     4 passed to the material lookup, 8 vertex normals), 4 i16 entity type (13 and 17 carry a
//     colour per face), 8 the entity name (two i32), 16 i32 faces, 20 i32 vertices, 24 i16
//     colour index, 28 i32 string number of the layer;
//   'E': 'V', the vertices (three doubles, and with flag 8 three of the unit normal), the faces
//     (8-byte header: 'P', a byte, u16 face flags, i16 colour, u16 k; then k items of 8 bytes:
//     'X', three bytes, i32 vertex index);
//   'U': with flag 2 a byte, a u16 and 16 doubles, the insert's matrix row by row;
//   'O': nothing; its name names the insert that ends.
//
// Every count is checked against the bytes left in the file and against overflow before
// anything is allocated, every vertex index against the object's vertex count and every layer
// number against the string table: a bad value fails like a short read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/frame/rnd.h"
#include "render/pipeline/cache_input.h"

inline constexpr int kCacheOpenMode = 1;
inline constexpr int kCacheIndexMode = 0;
inline constexpr std::size_t kCacheNameSize = 512;  // the kept name, at most 511 characters

inline constexpr std::uint16_t kCacheMatrixFlag = 2;
inline constexpr std::uint16_t kCacheFlag4 = 4;
inline constexpr std::uint16_t kCacheNormalsFlag = 8;

struct FacetFace {
    std::int32_t count;
    std::int32_t* indices;
};

// One index entry per 'E' or 'U' record.
struct FacetObject {
    HostName entity[2];
    std::int32_t vertex_count;
    std::int32_t face_count;
    std::uint16_t flags;
    std::int16_t colour;
    std::int32_t layer;
    std::uint16_t flag4;
    double (*vertices)[3];  // null until loaded
    double (*normals)[3];   // null until loaded, and for an object without normals
    FacetFace* faces;       // null until loaded
    std::uint64_t offset;   // of the record header in the file
    FacetObject* next;      // the index, newest first
    FacetObject* enclosing; // the enclosing insert's entry, null outside inserts
    double matrix[4][4];
};

// One entry of the insert stack.
struct CacheTransform {
    HostName entity[2];
    std::int16_t colour;
    std::int32_t layer;
    std::uint16_t flag4;
    FacetObject* object;
    double matrix[4][4];
    CacheTransform* below;
};

// A record header as read.
struct CacheRecord {
    char kind;
    std::uint16_t flags;
    std::int16_t type;
    HostName entity[2];
    std::int32_t faces;
    std::int32_t vertices;
    std::int16_t colour;
    std::int32_t layer;
};

// A face as read: its header and its vertex indices in a buffer that only grows.
struct CacheFaceRead {
    std::uint16_t flags;
    std::int16_t colour;
    std::int32_t count;
    std::int32_t* indices;
    std::int32_t capacity;
};

// ---- The reader ------------------------------------------------------------------------------

// Has the host write the cache of `set` and opens it: RTNORM, or RTFAULT after a message of
// group 72 (the file is then closed; the caller still calls fcache_close). In open mode the
// walk gets the file, a copy of its name (kCacheNameSize bytes) and the offset of the first
// record; in index mode the index is built.
int fcache_open(const HostName* set, int mode, CacheInput** file, char* name_copy,
                int vertex_normals, std::uint64_t* first_record);
// Frees the index, the strings and the insert stack, closes the file and deletes it: RTNORM.
int fcache_close();

// A private copy of the `occurrence`-th (0 first) consecutive index entry of the entity, with
// its data read when `load_data` (its normals when the record has them and `want_normals`);
// null when there is none or the file cannot be read. Free it with fcache_free_object.
FacetObject* fcache_load_object(const HostName* entity, int load_data, int want_normals,
                                int occurrence);
void fcache_free_object(FacetObject* object);

// The text of string-table entry n; null for an empty table; n past the end gives the last.
const char* fcache_string_at(int n);
int fcache_string_count();
// The n-th insert counted from the top (0), or null when the stack is shallower.
const CacheTransform* fcache_transform_at(int n);
// The stack as the material lookup of the render data reads it follows these two.
void fcache_push_transform(const CacheRecord& record, FacetObject* object,
                           const double (*matrix)[4]);
void fcache_pop_transform();
// An 'O' record: pops the stack when its top is the insert the record names, else nothing.
void fcache_end_insert(const CacheRecord& record);
void fcache_clear_transforms();

// ---- Reading records, for the reader and the walk (cache_records.cpp) -----------------------

// False on a short read, or when the counts cannot fit in what is left of the file (faces of
// at least 8 bytes, vertices of 24 or 48) or the layer lies outside the string table.
bool cache_read_record(CacheInput& file, CacheRecord* record, int string_count);
// Reads a 'U' record's matrix (131 bytes) when its flag 2 is set.
bool cache_read_matrix(CacheInput& file, double matrix[4][4]);
// The bytes of an 'E' record's vertex block after its 'V' byte.
std::uint64_t cache_vertex_bytes(const CacheRecord& record);

enum class CacheFaceResult { kRead, kShort, kNoFaceMark, kNoItemMark, kBadIndex };
// Reads one face; its k must fit the file, each index must lie in 0..vertices - 1. The
// buffer grows from the host heap (rnd_alloc) and is freed with cache_face_free.
CacheFaceResult cache_read_face(CacheInput& file, std::int32_t vertices, CacheFaceRead* face);
void cache_face_free(CacheFaceRead* face);
// Reads `count` vertices, with their normals into `normals` when the record has them (skipped
// when `normals` is null).
bool cache_read_vertices(CacheInput& file, const CacheRecord& record, double (*vertices)[3],
                         double (*normals)[3]);
// A block of `count` × `size` bytes from the host heap; null, quietly, when the product
// overflows or the host refuses.
void* cache_try_alloc(std::size_t count, std::size_t size);
