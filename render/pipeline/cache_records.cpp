// Reading the cache's records field by field, with every count checked against the bytes the
// file has left before anything is allocated.
#include <bit>
#include <limits>

#include "platform/endian.h"
#include "render/pipeline/geometry_cache.h"

namespace {

// Decodes little-endian cache records from a CacheInput into structs and arrays that the caller
// supplies. The caller keeps the order: a record header first, then for an 'E' record one mark
// byte, the vertices and the faces, or for a 'U' record with kCacheMatrixFlag its matrix. On
// success each read leaves the file just past what it decoded, ready for the next; after a failure
// the position is no longer at a record boundary to continue from.
constexpr std::size_t kRecordHeaderBytes = 32;
constexpr std::uint64_t kFaceHeaderBytes = 8;
constexpr std::uint64_t kFaceItemBytes = 8;
// Three leading bytes, which cache_read_matrix steps over, and sixteen doubles: 131 bytes.
constexpr std::size_t kMatrixBytes = 3 + 16 * 8;

double load_double(const unsigned char* p) {
    return std::bit_cast<double>(platform::load_le64(p));
}

std::int32_t load_i32(const unsigned char* p) {
    return static_cast<std::int32_t>(platform::load_le32(p));
}

}  // namespace

// A null result means failure and not an empty request, because a count of zero becomes one. The
// division catches a product that would wrap round to a small block.
void* cache_try_alloc(std::size_t count, std::size_t size) {
    if (count == 0) count = 1;
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) return nullptr;
    RndFlags& flags = rnd_flags();
    const bool quiet = flags.quiet_alloc;
    flags.quiet_alloc = true;
    void* block = rnd_alloc(count * size);
    // Puts the earlier setting back instead of clearing it, so a caller that was already quiet
    // stays so.
    flags.quiet_alloc = quiet;
    return block;
}

// Ten vertices take 240 bytes, or 480 with normals. The count must not be negative, as the
// unsigned cast would make it huge.
std::uint64_t cache_vertex_bytes(const CacheRecord& record) {
    const std::uint64_t each = (record.flags & kCacheNormalsFlag) ? 48 : 24;
    return static_cast<std::uint64_t>(record.vertices) * each;
}

bool cache_read_record(CacheInput& file, CacheRecord* record, int string_count) {
    unsigned char header[kRecordHeaderBytes];
    if (!file.read(header, sizeof header)) return false;
    record->kind = static_cast<char>(header[0]);
    record->flags = platform::load_le16(header + 2);
    record->type = static_cast<std::int16_t>(platform::load_le16(header + 4));
    record->entity[0] = load_i32(header + 8);
    record->entity[1] = load_i32(header + 12);
    record->faces = load_i32(header + 16);
    record->vertices = load_i32(header + 20);
    record->colour = static_cast<std::int16_t>(platform::load_le16(header + 24));
    record->layer = load_i32(header + 28);
    // Other kinds return with their counts and layer unchecked.
    if (record->kind != 'E') return true;
    // An object's faces and vertices must fit in what is left, and its layer be a string.
    if (record->faces < 0 || record->vertices < 0) return false;
    // The mark byte, the vertices and at least a header for each face: 8 vertices with normals and
    // 6 faces need 1 + 384 + 48 = 433 bytes.
    const std::uint64_t needed = 1 + cache_vertex_bytes(*record) +
                                 static_cast<std::uint64_t>(record->faces) * kFaceHeaderBytes;
    return needed <= file.remaining() && record->layer >= 0 && record->layer < string_count;
}

bool cache_read_matrix(CacheInput& file, double matrix[4][4]) {
    unsigned char bytes[kMatrixBytes];
    if (!file.read(bytes, sizeof bytes)) return false;
    for (int i = 0; i < 16; ++i) matrix[i / 4][i % 4] = load_double(bytes + 3 + 8 * i);
    return true;
}

bool cache_read_vertices(CacheInput& file, const CacheRecord& record, double (*vertices)[3],
                         double (*normals)[3]) {
    const bool has_normals = (record.flags & kCacheNormalsFlag) != 0;
    unsigned char bytes[48];
    // The step follows what the file holds, not what the caller wants, so the position stays right
    // when normals is null.
    const std::size_t each = has_normals ? 48 : 24;
    for (std::int32_t v = 0; v < record.vertices; ++v) {
        if (!file.read(bytes, each)) return false;
        for (int axis = 0; axis < 3; ++axis) {
            vertices[v][axis] = load_double(bytes + 8 * axis);
            if (has_normals && normals != nullptr) {
                normals[v][axis] = load_double(bytes + 24 + 8 * axis);
            }
        }
    }
    return true;
}

// Reads into a buffer kept between calls, so the caller starts with an empty face and ends with
// cache_face_free. Its contents are complete only when the result is kRead.
CacheFaceResult cache_read_face(CacheInput& file, std::int32_t vertices, CacheFaceRead* face) {
    unsigned char header[kFaceHeaderBytes];
    if (!file.read(header, sizeof header)) return CacheFaceResult::kShort;
    if (header[0] != 'P') return CacheFaceResult::kNoFaceMark;
    face->flags = platform::load_le16(header + 2);
    face->colour = static_cast<std::int16_t>(platform::load_le16(header + 4));
    const std::int32_t count = platform::load_le16(header + 6);
    if (static_cast<std::uint64_t>(count) * kFaceItemBytes > file.remaining()) {
        return CacheFaceResult::kShort;
    }
    if (count > face->capacity) {
        auto* grown = static_cast<std::int32_t*>(cache_try_alloc(static_cast<std::size_t>(count),
                                                                 sizeof(std::int32_t)));
        if (grown == nullptr) return CacheFaceResult::kShort;
        // The old indices need no copying, since the loop below writes each one anew.
        rnd_free(face->indices);
        face->indices = grown;
        face->capacity = count;
    }
    face->count = count;
    for (std::int32_t i = 0; i < count; ++i) {
        unsigned char item[kFaceItemBytes];
        if (!file.read(item, sizeof item)) return CacheFaceResult::kShort;
        if (item[0] != 'X') return CacheFaceResult::kNoItemMark;
        const std::int32_t index = load_i32(item + 4);
        // Ensures that a stored index can be used directly on an array of that many vertices.
        if (index < 0 || index >= vertices) return CacheFaceResult::kBadIndex;
        face->indices[i] = index;
    }
    return CacheFaceResult::kRead;
}

void cache_face_free(CacheFaceRead* face) {
    rnd_free(face->indices);
    *face = {};
}
