// The scene light table: one record per light of the scene, filled from the light's reference.
#include "render/pipeline/scene_lights.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "render/data/light_scene_forms.h"
#include "render/data/lights.h"
#include "render/data/render_records.h"
#include "render/data/scenes.h"

namespace {

struct LightPair {
    std::string name;
    std::string handle;
};

std::vector<LightPair> drawing_lights() {
    std::vector<LightPair> lights;
    // The list alternates name and handle, so the walk moves two items at a time. A last name
    // without a handle is left out.
    for (const QelItem* pair = light_state().list; pair != nullptr && pair->next != nullptr;
         pair = pair->next->next) {
        lights.push_back({pair->value.string, pair->next->value.string});
    }
    return lights;
}

// The message text itself is the format, so each number passed here must name a message with
// exactly one %s. Longer output is cut to the buffer.
void print_with(int number, const char* text) {
    char line[kRndSharedTextSize];
    std::snprintf(line, sizeof line, rnd_message(91, number), text);
    rnd_print(line);
}

void init_record(SceneLightRec& record) {
    record = SceneLightRec{};
    std::snprintf(record.kind, sizeof record.kind, "Parallel");
}

void allocate(int count) {
    SceneLightTable& table = scene_light_table();
    // At least one record is allocated even for count 0, while table.count stays 0. Both pointers
    // are overwritten without being freed, so an earlier table must first go through
    // rset_free_tables.
    const std::size_t records = static_cast<std::size_t>(count > 0 ? count : 1);
    table.lights = static_cast<SceneLightRec*>(rnd_alloc(records * sizeof(SceneLightRec)));
    table.order = static_cast<std::int16_t*>(rnd_alloc(records * sizeof(std::int16_t)));
    for (int index = 0; index < count; ++index) {
        // rnd_alloc supplies plain memory, so each record is constructed in place before
        // init_record assigns to it.
        new (&table.lights[index]) SceneLightRec{};
        init_record(table.lights[index]);
        table.order[index] = static_cast<std::int16_t>(index);
    }
    table.count = static_cast<std::int16_t>(count);
}

// The fallback covers both a missing item and one of another type, so callers need not tell the
// two apart.
double real_item(QelItem* data, int item, double fallback) {
    const QelItem* found = rrec_item(data, item);
    return found != nullptr && (found->type == 1040 || found->type == 1041) ? found->value.real
                                                                            : fallback;
}

int short_item(QelItem* data, int item, int fallback) {
    const QelItem* found = rrec_item(data, item);
    return found != nullptr && found->type == 1070 ? found->value.int16 : fallback;
}

// The record of the light `name` from its reference: RTNORM (intensity 0 when the light cannot be
// selected), or RTFAULT after (91,7) or (91,8).
int fill_from_insert(SceneLightRec& record, const char* name) {
    init_record(record);
    // Set before the selection, so that a light that cannot be selected keeps its slot in the
    // table but gives no light, and loading goes on.
    record.intensity = 0.0;
    if (!light_select(name, false)) {
        print_with(10, name);
        return RTNORM;
    }
    // data belongs to the selected light and is used only up to light_release_data, which every
    // return from here on calls first. What the record needs is copied into it before that.
    QelItem* data = light_state().data;
    const char letter = light_state().kind;
    // An empty kind for 'O' is valid and differs from nullptr, which marks an unknown letter and
    // fails the load.
    const char* kind = letter == 'D'   ? "DIRECTED"
                       : letter == 'O' ? ""
                       : letter == 'S' ? "SPOT"
                                       : nullptr;
    if (kind == nullptr) {
        print_with(7, name);
        light_release_data();
        return RTFAULT;
    }
    std::snprintf(record.kind, sizeof record.kind, "%s", kind);
    const QelItem* entity = gtval(-1, data);
    const QelItem* insertion = gtval(10, data);
    // If either item is absent, the position keeps the default from init_record.
    if (entity != nullptr && insertion != nullptr) {
        ref_point_to_world(entity->value.name, insertion->value.point, record.position);
    }
    const QelItem* light_name = rrec_item(data, 4);
    const QelItem* target = rrec_item(data, 5);
    const QelItem* colour = rrec_item(data, 7);
    // Name, target and colour are required. The numeric items below are optional and have
    // fallbacks.
    if (light_name == nullptr || light_name->type != 1000 || target == nullptr ||
        colour == nullptr) {
        char line[kRndSharedTextSize];
        std::snprintf(line, sizeof line, rnd_message(91, 8), name, record.position[0],
                      record.position[1], record.position[2]);
        rnd_print(line);
        light_release_data();
        return RTFAULT;
    }
    std::snprintf(record.name, sizeof record.name, "%s", light_name->value.string);
    std::memcpy(record.target, target->value.point, sizeof record.target);
    record.intensity = real_item(data, 6, 1.0);
    for (int i = 0; i < 3; ++i) record.colour[i] = static_cast<float>(colour->value.point[i]);
    record.flags = short_item(data, 9, kLightFlagWord);
    record.value16 = static_cast<float>(short_item(data, 10, 0));
    // The present value is passed as the fallback, so a missing angle keeps the default that
    // init_record put there.
    record.cone_angle = real_item(data, 11, record.cone_angle);
    record.cone_delta = real_item(data, 12, record.cone_delta);
    record.beam = real_item(data, 13, record.beam);
    ss_from_handles(data, record.objects);
    light_release_data();
    return RTNORM;
}

// The handles (1005) the scene lists after its light mode.
std::vector<std::string> listed_handles(const QelItem* scene_data) {
    std::vector<std::string> handles;
    // Starts at item 8 and ends at the first entry that is not a handle, so the handles must
    // follow one another without a gap.
    for (const QelItem* item = rrec_item(const_cast<QelItem*>(scene_data), 8);
         item != nullptr && item->type == 1005; item = item->next) {
        // A null string still takes a place as an empty handle, so the number of records matches
        // the number of entries listed.
        handles.push_back(item->value.string != nullptr ? item->value.string : "");
    }
    return handles;
}

// Adds a general message after the specific one that fill_from_insert printed. The table stays
// allocated and partly filled until rset_free_tables is called.
int fill_failed() {
    rnd_print("put_light_in_lightab() failed");
    return RTFAULT;
}

}  // namespace

SceneLightTable& scene_light_table() {
    static SceneLightTable table;
    return table;
}

void rset_free_tables() {
    SceneLightTable& table = scene_light_table();
    // The object sets must go first, because their names are stored in the records that are freed
    // next.
    for (int index = 0; index < table.count; ++index) {
        if (table.lights[index].objects[0] != 0) qel_ssrelease(table.lights[index].objects);
    }
    rnd_free_ptr(reinterpret_cast<void**>(&table.lights));
    rnd_free_ptr(reinterpret_cast<void**>(&table.order));
    // Resetting the count to 0 makes a second call release no set twice, and the view is cleared
    // together with the table.
    table = SceneLightTable{};
    scene_view() = SceneView{};
}

int scene_lights_load(const QelItem* scene_data, const SceneView& view) {
    const std::vector<LightPair> lights = drawing_lights();
    const int mode = scene_light_mode(scene_data);
    if (mode == kSceneListedLights) {
        const std::vector<std::string> handles = listed_handles(scene_data);
        // Handles are listed but the drawing has no lights, so the load fails before anything is
        // allocated. An empty list is no error and yields a table of count 0.
        if (!handles.empty() && lights.empty()) {
            rnd_print(rnd_message(91, 5));
            return RTFAULT;
        }
        allocate(static_cast<int>(handles.size()));
        for (std::size_t index = 0; index < handles.size(); ++index) {
            const LightPair* found = nullptr;
            // The search does not stop at a match, so if two pairs carry the same handle the later
            // one is used.
            for (const LightPair& light : lights) {
                if (light.handle == handles[index]) found = &light;
            }
            SceneLightRec& record = scene_light_table().lights[index];
            // A handle without a light is only reported. Its record stays in the table with
            // intensity 0, so record numbers still follow the scene's list.
            if (found == nullptr) {
                print_with(6, handles[index].c_str());
                record.intensity = 0.0;
            } else if (fill_from_insert(record, found->name.c_str()) != RTNORM) {
                return fill_failed();
            }
        }
        return RTNORM;
    }
    // With no lights in the drawing this mode falls through to the single light below, so the
    // scene is not left without one.
    if (mode == kSceneAllLights && !lights.empty()) {
        allocate(static_cast<int>(lights.size()));
        for (std::size_t index = 0; index < lights.size(); ++index) {
            if (fill_from_insert(scene_light_table().lights[index], lights[index].name.c_str()) !=
                RTNORM) {
                return fill_failed();
            }
        }
        return RTNORM;
    }
    // One light placed at the eye and aimed at the view's target. The fields not set here keep the
    // defaults from init_record.
    allocate(1);
    SceneLightRec& viewer = scene_light_table().lights[0];
    std::snprintf(viewer.name, sizeof viewer.name, "DIRECTED");
    std::snprintf(viewer.kind, sizeof viewer.kind, "DIRECTED");
    std::memcpy(viewer.target, view.target, sizeof viewer.target);
    std::memcpy(viewer.position, view.eye, sizeof viewer.position);
    return RTNORM;
}
