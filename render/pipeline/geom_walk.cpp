// The walk of the geometry cache: records, inserts, objects, and each object's faces as
// polygons, plain, with the file's normals, or with normals smoothed by angle.
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "render/pipeline/geometry_stage.h"
#include "render/pipeline/render_view.h"

namespace {

// The messages of a face read in one of the three passes: its header unreadable, its 'P'
// missing.
struct FacePass {
    int read;
    int mark;
};
constexpr FacePass kPlainPass{13, 14};
constexpr FacePass kFirstSmoothingPass{16, 17};
constexpr FacePass kSecondSmoothingPass{20, 21};
constexpr int kItemRead = 26;
constexpr int kItemMark = 27;

// Coordinates closer than this in every axis are one vertex.
constexpr double kSameVertex = 1e-6;

struct WalkObject {
    CacheRecord record;
    double (*vertices)[3] = nullptr;
    double (*normals)[3] = nullptr;
    const Material* material = nullptr;
    std::uint64_t first_face = 0;
    std::int16_t previous_colour = 0;
    int face_materials = 0;
    bool finishes = true;
};

void report(int number) {
    rnd_print(rnd_message(63, number));
}

void report_value(int number, unsigned long value) {
    char text[200];
    std::snprintf(text, sizeof text, rnd_message(63, number), value);
    rnd_print(text);
}

// Reads the next face, an index that repeats the one before it dropped and a closing repeat of
// the first dropped; false after its message.
bool next_face(CacheInput& file, const WalkObject& object, CacheFaceRead& face, FacePass pass) {
    switch (cache_read_face(file, object.record.vertices, &face)) {
        case CacheFaceResult::kRead:
            break;
        case CacheFaceResult::kShort:
            report(pass.read);
            return false;
        case CacheFaceResult::kNoFaceMark:
            report(pass.mark);
            return false;
        case CacheFaceResult::kNoItemMark:
            report(kItemMark);
            return false;
        case CacheFaceResult::kBadIndex:
            report(kItemRead);
            return false;
    }
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < face.count; ++i) {
        if (kept > 0 && face.indices[i] == face.indices[kept - 1]) continue;
        face.indices[kept++] = face.indices[i];
    }
    if (kept > 1 && face.indices[kept - 1] == face.indices[0]) --kept;
    face.count = kept;
    return true;
}

// The polygon record filled from the face: header values and vertices, and the file's normals
// when `file_normals`.
bool fill_polygon(const WalkObject& object, const CacheFaceRead& face, bool file_normals) {
    if (!geom_reserve(face.count, true)) return false;
    GeomPolygon& polygon = geom_polygon();
    polygon.face_flags = static_cast<std::int16_t>(face.flags);
    polygon.colour = face.colour;
    polygon.object_colour = object.record.colour;
    polygon.vertex_count = static_cast<std::int16_t>(face.count);
    polygon.material = object.material;
    polygon.entity = object.record.entity[0];
    GeomNormals& normals = geom_normals();
    for (std::int32_t i = 0; i < face.count; ++i) {
        const std::int32_t index = face.indices[i];
        for (int axis = 0; axis < 3; ++axis) {
            polygon.vertices[i][axis] = object.vertices[index][axis];
            if (file_normals) normals.normals[i][axis] = object.normals[index][axis];
        }
    }
    return true;
}

// Before each face: a new material at a colour change of the colour-per-face types, and at
// every face when the renderer asks for it.
void mark_face_start(WalkObject& object, const CacheFaceRead& face, std::int32_t index) {
    const bool per_face_colour = object.record.type == 13 || object.record.type == 17;
    if (index == 0 || object.face_materials ||
        (per_face_colour && face.colour != object.previous_colour)) {
        geom_material_flags() |= kGeomNewMaterial;
    }
    object.previous_colour = face.colour;
}

// Plain faces, or faces with the file's normals: 0, or 1 after a message.
int plain_faces(CacheInput& file, WalkObject& object, bool file_normals) {
    CacheFaceRead face{};
    int result = 0;
    for (std::int32_t f = 0; f < object.record.faces && result == 0; ++f) {
        if (!next_face(file, object, face, kPlainPass) || !fill_polygon(object, face, file_normals)) {
            result = 1;
            break;
        }
        mark_face_start(object, face, f);
        if (geom_feed(file_normals, f == object.record.faces - 1) != 0) result = 1;
    }
    cache_face_free(&face);
    return result;
}

using Vector = std::array<double, 3>;

Vector unit(const Vector& v) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length < 1e-12) return {0, 0, 0};
    return {v[0] / length, v[1] / length, v[2] / length};
}

bool is_zero(const Vector& v) {
    return v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0;
}

// Newell's normal over every vertex of the face, unit length; zero for a face of fewer than
// three distinct vertices or no area.
Vector newell_normal(const WalkObject& object, const CacheFaceRead& face) {
    int distinct = 0;
    for (std::int32_t i = 0; i < face.count && distinct < 3; ++i) {
        const double* p = object.vertices[face.indices[i]];
        bool same = false;
        for (std::int32_t j = 0; j < i && !same; ++j) {
            const double* q = object.vertices[face.indices[j]];
            same = std::fabs(p[0] - q[0]) <= kSameVertex && std::fabs(p[1] - q[1]) <= kSameVertex &&
                   std::fabs(p[2] - q[2]) <= kSameVertex;
        }
        if (!same) ++distinct;
    }
    if (distinct < 3) return {0, 0, 0};
    Vector sum{0, 0, 0};
    for (std::int32_t i = 0; i < face.count; ++i) {
        const double* a = object.vertices[face.indices[i]];
        const double* b = object.vertices[face.indices[(i + 1) % face.count]];
        sum[0] += (a[1] - b[1]) * (a[2] + b[2]);
        sum[1] += (a[2] - b[2]) * (a[0] + b[0]);
        sum[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    return unit(sum);
}

// Faces with normals smoothed by angle: the faces' normals and each vertex's faces in a first
// pass, then each face again with, at each vertex, the unit sum of the normals of the vertex's
// faces that lie within the threshold of its own. 0, or 1 after a message.
int smoothed_faces(CacheInput& file, WalkObject& object, double threshold) {
    std::vector<std::vector<std::int32_t>> adjacent(static_cast<std::size_t>(object.record.vertices));
    std::vector<Vector> face_normals;
    face_normals.reserve(static_cast<std::size_t>(object.record.faces));
    CacheFaceRead face{};
    int result = 0;
    for (std::int32_t f = 0; f < object.record.faces; ++f) {
        if (!next_face(file, object, face, kFirstSmoothingPass)) {
            result = 1;
            break;
        }
        for (std::int32_t i = 0; i < face.count; ++i) {
            auto& faces = adjacent[static_cast<std::size_t>(face.indices[i])];
            if (faces.empty() || faces.back() != f) faces.push_back(f);
        }
        face_normals.push_back(newell_normal(object, face));
    }
    if (result == 0 && !file.seek(object.first_face)) {
        report(kSecondSmoothingPass.read);
        result = 1;
    }
    for (std::int32_t f = 0; f < object.record.faces && result == 0; ++f) {
        if (!next_face(file, object, face, kSecondSmoothingPass) ||
            !fill_polygon(object, face, false)) {
            result = 1;
            break;
        }
        const Vector& own = face_normals[static_cast<std::size_t>(f)];
        bool with_normals = !is_zero(own);
        GeomNormals& normals = geom_normals();
        for (std::int32_t i = 0; i < face.count && with_normals; ++i) {
            Vector sum{0, 0, 0};
            for (std::int32_t other : adjacent[static_cast<std::size_t>(face.indices[i])]) {
                const Vector& n = face_normals[static_cast<std::size_t>(other)];
                const double cosine = n[0] * own[0] + n[1] * own[1] + n[2] * own[2];
                if (other == f || (cosine >= threshold && cosine <= 1.0 + 1e-12)) {
                    for (int axis = 0; axis < 3; ++axis) sum[axis] += n[axis];
                }
            }
            const Vector vertex_normal = unit(sum);
            if (is_zero(vertex_normal)) {
                rnd_alert(rnd_message(63, 23));
                with_normals = false;
                break;
            }
            for (int axis = 0; axis < 3; ++axis) normals.normals[i][axis] = vertex_normal[axis];
        }
        if (with_normals) geom_polygon().face_flags = 1;
        mark_face_start(object, face, f);
        if (geom_feed(with_normals, f == object.record.faces - 1) != 0) result = 1;
    }
    cache_face_free(&face);
    return result;
}

// One 'E' record after its header: 0, or 1 after a message.
int walk_object(CacheInput& file, WalkObject& object, double threshold) {
    const CacheRecord& record = object.record;
    object.material = geom_object_material(object.finishes, record.entity, record.colour,
                                           fcache_string_at(record.layer),
                                           (record.flags & kCacheFlag4) ? 1 : 0);
    const auto count = static_cast<std::size_t>(record.vertices);
    const bool has_normals = (record.flags & kCacheNormalsFlag) != 0;
    object.vertices = static_cast<double(*)[3]>(cache_try_alloc(count, sizeof(double[3])));
    if (object.vertices == nullptr) {
        report(30);
        return 1;
    }
    if (has_normals) {
        object.normals = static_cast<double(*)[3]>(cache_try_alloc(count, sizeof(double[3])));
        if (object.normals == nullptr) {
            report(34);
            return 1;
        }
    }
    unsigned char mark = 0;
    if (!file.read(&mark, 1) || mark != 'V') {
        report_value(12, mark);
        return 1;
    }
    if (!cache_read_vertices(file, record, object.vertices, object.normals)) {
        report(has_normals ? 35 : 11);
        return 1;
    }
    object.first_face = file.position();
    geom_material_flags() = kGeomNewMaterial;
    if (!render_view().smooth_shading) return plain_faces(file, object, false);
    if (has_normals) return plain_faces(file, object, true);
    return smoothed_faces(file, object, threshold);
}

int walk_records(CacheInput& file, int face_materials) {
    const double threshold = std::cos(render_view().smoothing_angle * std::numbers::pi / 180.0);
    const bool finishes = geom_finishes_on();
    double matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    while (file.remaining() > 0) {
        if (rnd_user_break()) {
            report(33);
            return 2;
        }
        const std::uint64_t position = file.position();
        WalkObject object;
        object.face_materials = face_materials;
        object.finishes = finishes;
        if (!cache_read_record(file, &object.record, fcache_string_count())) {
            report_value(8, static_cast<unsigned long>(position));
            return 1;
        }
        const CacheRecord& record = object.record;
        if (record.kind == 'U') {
            if ((record.flags & kCacheMatrixFlag) && !cache_read_matrix(file, matrix)) {
                report(36);
                return 1;
            }
            fcache_push_transform(record, nullptr, matrix);
        } else if (record.kind == 'O') {
            fcache_end_insert(record);
        } else if (record.kind == 'E') {
            const int result = walk_object(file, object, threshold);
            rnd_free(object.vertices);
            rnd_free(object.normals);
            if (result != 0) return result;
        } else {
            rnd_print(rnd_message(72, 8));
        }
    }
    return 0;
}

}  // namespace

int geom_walk(CacheInput* file, int face_materials, std::uint64_t first_record) {
    if (file == nullptr || !file->seek(first_record)) return 1;
    const int result = walk_records(*file, face_materials);
    fcache_clear_transforms();
    geom_release_records();
    return result;
}
