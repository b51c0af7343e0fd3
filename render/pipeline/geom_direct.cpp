// The direct facet path: objects with the library's invoke data are drawn from the polygons
// their external function ("c:" and the data's first text) writes into a shared buffer of 8192
// bytes. The function is called through qel_invoke with (name 1 2 entity token 0 8192); the
// token is the buffer's handle in the frame's movable-memory table, never its address, and only
// code in this process turns it into the buffer (geom_direct_buffer). Its reply is (code token):
// 6 a batch and more to come, 7 the last batch, 8 nothing (the buffer is not read); any other
// code counts as 6. A reply without the token sent is refused.
//
// A batch: offset 4 i16 the number of records; from offset 10 the records, each opened by an
// i16 kind:
//   85 a polygon, 156 bytes: 4 u32 face flags, 8 i16 vertex count, 34 the vertices (three
//      doubles each), 132 u32 colour index;
//   86 a polygon with vertex normals, 252 bytes: as 85, the normals at 130, colour at 228;
//   87 a polygon, 234 bytes, laid out as 85.
// A batch whose records do not fit the buffer, or with a vertex count outside 0..4, is refused
// whole with message (63,4); an unknown kind ends the batch there with (63,4) for it and each
// record after it.
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/endian.h"
#include "render/data/render_config.h"
#include "render/pipeline/geometry_stage.h"
#include "render/pipeline/render_view.h"

namespace {

constexpr int kReplyMore = 6;
constexpr int kReplyLast = 7;
constexpr int kReplyNothing = 8;
constexpr int kMaxDirectVertices = 4;
constexpr std::size_t kFunctionNameSize = 256;  // "c:" and at most 253 characters

struct DirectKind {
    std::int16_t kind;
    std::int32_t size;
    std::int32_t normals;  // offset of the normals, 0 without
    std::int32_t colour;   // offset of the colour index
};
constexpr DirectKind kDirectKinds[] = {{85, 156, 0, 132}, {86, 252, 130, 228}, {87, 234, 0, 132}};
constexpr std::int32_t kVertexCountAt = 8;
constexpr std::int32_t kFaceFlagsAt = 4;
constexpr std::int32_t kVerticesAt = 34;

const DirectKind* direct_kind(std::int16_t kind) {
    for (const DirectKind& known : kDirectKinds) {
        if (known.kind == kind) return &known;
    }
    return nullptr;
}

struct DirectState {
    MemHandle buffer{};
    unsigned char* block = nullptr;
    std::string failed_name;  // the function whose calls failed last
    int failures = 0;
};

DirectState& direct() {
    static DirectState state;
    return state;
}

void report_name(int number, const char* name) {
    char text[kFunctionNameSize + 120];
    std::snprintf(text, sizeof text, rnd_message(63, number), name);
    rnd_print(text);
}

// The repeats of the last failed function, when it failed more than once.
void flush_failures() {
    DirectState& state = direct();
    if (state.failures > 1) {
        char text[160];
        std::snprintf(text, sizeof text, rnd_message(63, 28), state.failures - 1);
        rnd_print(text);
    }
    state.failures = 0;
    state.failed_name.clear();
}

void count_failure(const char* name) {
    DirectState& state = direct();
    if (state.failures > 0 && state.failed_name == name) {
        ++state.failures;
        return;
    }
    flush_failures();
    report_name(3, name);
    rnd_print(rnd_message(63, 29));
    state.failed_name = name;
    state.failures = 1;
}

double load_double(const unsigned char* p) {
    return std::bit_cast<double>(platform::load_le64(p));
}

// The records of the batch that can be drawn: all, or those before an unknown kind (`unknown`
// then set). -1 when the batch is refused: its records do not fit or a vertex count is bad.
int drawable_records(const unsigned char* buffer, int* unknown) {
    const auto count = static_cast<std::int16_t>(platform::load_le16(buffer + kDirectCountOffset));
    *unknown = 0;
    constexpr std::int32_t kSmallestRecord = 156;
    if (count < 0 || count * kSmallestRecord > kDirectBufferSize - kDirectRecordsOffset) return -1;
    std::int32_t at = kDirectRecordsOffset;
    for (int i = 0; i < count; ++i) {
        if (at + 2 > kDirectBufferSize) return -1;
        const DirectKind* kind =
            direct_kind(static_cast<std::int16_t>(platform::load_le16(buffer + at)));
        if (kind == nullptr) {
            *unknown = count - i;
            return i;
        }
        if (at + kind->size > kDirectBufferSize) return -1;
        const auto vertices =
            static_cast<std::int16_t>(platform::load_le16(buffer + at + kVertexCountAt));
        if (vertices < 0 || vertices > kMaxDirectVertices) return -1;
        at += kind->size;
    }
    return count;
}

struct DirectObject {
    HostName entity[2];
    const Material* material;
    char function[kFunctionNameSize];
};

// Feeds the first `count` records of the batch: 0, or the callback's non-zero result.
int feed_batch(const DirectObject& object, const unsigned char* buffer, int count, bool last) {
    const bool smooth = render_view().smooth_shading != 0;
    std::int32_t at = kDirectRecordsOffset;
    for (int i = 0; i < count; ++i) {
        const unsigned char* record = buffer + at;
        const DirectKind& kind = *direct_kind(static_cast<std::int16_t>(platform::load_le16(record)));
        const auto vertices = static_cast<std::int16_t>(platform::load_le16(record + kVertexCountAt));
        const bool with_normals = smooth && kind.normals != 0;
        if (!geom_reserve(kMaxDirectVertices, true)) return -1;
        GeomPolygon& polygon = geom_polygon();
        polygon.face_flags = static_cast<std::int16_t>(platform::load_le32(record + kFaceFlagsAt));
        polygon.vertex_count = vertices;
        polygon.colour = static_cast<std::int16_t>(platform::load_le32(record + kind.colour));
        polygon.object_colour = 0;
        polygon.material = object.material;
        polygon.entity = object.entity[0];
        for (int v = 0; v < vertices; ++v) {
            for (int axis = 0; axis < 3; ++axis) {
                polygon.vertices[v][axis] = load_double(record + kVerticesAt + 24 * v + 8 * axis);
                if (with_normals) {
                    geom_normals().normals[v][axis] =
                        load_double(record + kind.normals + 24 * v + 8 * axis);
                }
            }
        }
        const int result = geom_feed(with_normals, last && i == count - 1);
        if (result != 0) return result;
        at += kind.size;
    }
    return 0;
}

// The reply's code, or 0 when the reply does not carry the token sent.
int reply_code(const QelItem* reply, std::int32_t token) {
    if (reply == nullptr || reply->next == nullptr) return 0;
    const auto number = [](const QelItem* item, std::int32_t* value) {
        if (item->type == RV_SHORT) *value = item->value.int16;
        else if (item->type == RV_LONG) *value = item->value.int32;
        else return false;
        return true;
    };
    std::int32_t code = 0, sent = 0;
    if (!number(reply, &code) || !number(reply->next, &sent) || sent != token) return 0;
    return code;
}

// One object's calls: 0 done, -1 a callback failure, -2 a user break.
int draw_object(const DirectObject& object, const HostName* render_set) {
    DirectState& state = direct();
    QelItem* arguments = qel_buildlist(RV_STRING, object.function, RV_SHORT, 1, RV_SHORT, 2,
                                       RV_ENTITY, object.entity, RV_LONG, state.buffer.handle,
                                       RV_LONG, 0, RV_LONG, kDirectBufferSize, RTEMPTY);
    QelItem* second_short = arguments->next->next;
    geom_material_flags() = kGeomNewMaterial;
    int result = 0;
    for (bool ending = false; result == 0;) {
        if (rnd_user_break()) {
            rnd_print(rnd_message(63, 33));
            result = -2;
            break;
        }
        std::memset(state.block, 0, kDirectBufferSize);
        QelItem* reply = nullptr;
        if (qel_invoke(arguments, &reply) != RTNORM || reply == nullptr) {
            qel_freelist(reply);
            count_failure(object.function);
            break;
        }
        const int code = reply_code(reply, state.buffer.handle);
        qel_freelist(reply);
        if (ending || code == kReplyNothing) break;
        if (code == 0) {
            report_name(4, object.function);
            break;
        }
        int unknown = 0;
        const int count = drawable_records(state.block, &unknown);
        if (count < 0) {
            report_name(4, object.function);
            break;
        }
        result = feed_batch(object, state.block, count, code == kReplyLast && unknown == 0);
        for (int left = 0; left < unknown; ++left) report_name(4, object.function);
        if (code == kReplyLast) {
            qel_ssremove(object.entity, render_set);
            break;
        }
        if (count == 0 && unknown == 0) {
            // An empty batch that promises more: ask once more with 8 to end the object.
            second_short->value.int16 = kReplyNothing;
            ending = true;
        }
    }
    qel_freelist(arguments);
    return result;
}

// The object's function name and material from its data; false when it has no invoke data.
bool read_object(const HostName* entity, bool finishes, DirectObject* object) {
    QelItem* data = qel_entgetx(entity, rnd_app_names());
    const QelItem* invoke = nullptr;
    const char* layer = "0";
    int colour = 256;
    for (const QelItem* item = data; item != nullptr; item = item->next) {
        if (item->type == 8) layer = item->value.string;
        if (item->type == 62) colour = item->value.int16;
        if (item->type == 1001 && std::strcmp(item->value.string, "LUC_INVOKE") == 0) {
            for (invoke = item->next; invoke != nullptr && invoke->type != 1000 && invoke->type != 1001;
                 invoke = invoke->next) {
            }
            break;
        }
    }
    const bool found = invoke != nullptr && invoke->type == 1000;
    if (found) {
        std::snprintf(object->function, sizeof object->function, "c:%.253s", invoke->value.string);
        object->entity[0] = entity[0];
        object->entity[1] = entity[1];
        object->material = geom_object_material(finishes, entity, colour, layer, 1);
    }
    qel_freelist(data);
    return found;
}

bool take_buffer() {
    DirectState& state = direct();
    if (state.block != nullptr) return true;
    if (hmem_alloc(&state.buffer, kDirectBufferSize) < 0) {
        rnd_print(rnd_message(63, 1));
        return false;
    }
    state.block = static_cast<unsigned char*>(hmem_lock(&state.buffer, kDirectBufferSize));
    if (state.block == nullptr) {
        rnd_print(rnd_message(63, 2));
        hmem_release(&state.buffer);
        return false;
    }
    return true;
}

void give_buffer_back() {
    DirectState& state = direct();
    if (state.block == nullptr) return;
    hmem_free(state.block);
    hmem_release(&state.buffer);
    state.block = nullptr;
    state.buffer = {};
}

}  // namespace

void* geom_direct_buffer(std::int32_t token) {
    const DirectState& state = direct();
    return state.block != nullptr && token == state.buffer.handle ? state.block : nullptr;
}

int geom_direct(const HostName* objects, const HostName* render_set) {
    std::int32_t count = 0;
    if (objects == nullptr || qel_sscount(objects, &count) != RTNORM || count <= 0) return -1;
    if (!take_buffer()) return -1;
    const bool finishes = geom_finishes_on();
    int result = 0;
    std::int32_t done = 0;
    for (; done < count && result == 0; ++done) {
        if (rnd_user_break()) {
            rnd_print(rnd_message(63, 33));
            result = -2;
            break;
        }
        HostName entity[2] = {};
        DirectObject object{};
        if (qel_ssentity(objects, done, entity) != RTNORM || !read_object(entity, finishes, &object)) {
            continue;
        }
        result = draw_object(object, render_set);
        if (!rcfg_progress_quiet()) qel_printf("\n");
    }
    geom_release_records();
    give_buffer_back();
    if (result != 0) return result;
    return done;
}

void geom_reset_messages() {
    flush_failures();
}
