// The list of scenes, the current scene and its data, and scene records made and erased.
#include <cstdio>
#include <cstring>
#include <string>

#include "render/data/host_variables.h"
#include "render/data/render_records.h"
#include "render/data/scenes.h"

namespace {

// Keeps the list of scenes, the current entry and its data in step with the scene records of the
// drawing. The list alternates name and handle items, so walks advance by two, and a scene's
// record is reached through the handle after its name. scene_list_build comes first: it fills the
// list, puts in the none-entry and restores the scene named in preference item 9. Selecting,
// making and deleting then move the current entry, which must be reset after a removal because it
// may point at the removed pair.
constexpr int kErrnoErasedHandle = 13;

void alert_with(int number, const char* name) {
    char text[kRndSharedTextSize];
    std::snprintf(text, sizeof text, rnd_message(85, number), name);
    rnd_alert(text);
}

// Callers do not expect this to return: scene_make uses state.data right after the check that
// leads here.
void fatal_with_errno(const char* text) {
    rnd_report_errno();
    rnd_fatal(text);
}

// Counting from the -3 item, the two empty texts are items 4 and 5, the scene name and the view,
// and the light mode is item 7, where scene_light_mode looks for it.
QelItem* empty_scene_data() {
    QelItem* data = qel_buildlist(-3, 1001, "LUC_RENDER", 1002, "{", 1070, 0, 1000, "", 1000, "",
                                  1002, "{", 1070, kSceneAllLights, 1002, "}", 1002, "}", RTEMPTY);
    if (data == nullptr) rnd_fatal("qel_buildlist failed for a scene.");
    return data;
}

// The scene pair of `name` after the none-entry.
QelItem* scene_pair(const char* name) {
    // Skips the first pair unseen, so the none-entry must already be in place. With "", "", "A",
    // "2F" the search starts at "A", and the empty name is never found.
    const QelItem* none = scene_state().list;
    for (QelItem* pair = none != nullptr ? none->next->next : nullptr;
         pair != nullptr && pair->next != nullptr; pair = pair->next->next) {
        if (std::strcmp(pair->value.string, name) == 0) return pair;
    }
    return nullptr;
}

void drop_current_data() {
    rb_release(&scene_state().data);
}

}  // namespace

SceneState& scene_state() {
    static SceneState state;
    return state;
}

int scene_light_mode(const QelItem* data) {
    // A missing item or one of another type counts as every light, the same as in the empty scene
    // data. The cast only suits rrec_item's parameter; nothing is written.
    const QelItem* mode = rrec_item(const_cast<QelItem*>(data), 7);
    return mode != nullptr && mode->type == 1070 ? mode->value.int16 : kSceneAllLights;
}

// The answer points into the data list and is valid only as long as that list is.
const char* scene_view_name(const QelItem* data) {
    const QelItem* view = rrec_item(const_cast<QelItem*>(data), 5);
    return view != nullptr && view->type == 1000 && view->value.string != nullptr
               ? view->value.string
               : "";
}

QelItem* scene_new_empty() {
    SceneState& state = scene_state();
    state.current = state.list;
    drop_current_data();
    state.data = empty_scene_data();
    // The state still owns this list, so the caller must not free it.
    return state.data;
}

int scene_select(const char* name) {
    SceneState& state = scene_state();
    if (name == nullptr || name[0] == '\0') {
        scene_new_empty();
        return 1;
    }
    QelItem* pair = scene_pair(name);
    if (pair == nullptr) {
        alert_with(3, name);
        return 0;
    }
    HostName entity[2] = {};
    QelItem* data = nullptr;
    // A record the user erased no longer converts (the host's error 13): it is the scene that
    // cannot be read, (85,5); a handle the drawing never had is (85,4).
    const bool converted = qel_handletoentity(pair->next->value.string, entity) == RTNORM;
    if (converted) data = qel_entgetx(entity, rnd_app_names());
    // ERRNO is read only after a failed conversion, before another host call can change it. A
    // handle that converts but yields no data also counts as 5.
    const int failure = converted || var_short("ERRNO") == kErrnoErasedHandle ? 5 : 4;
    if (data == nullptr) {
        // Copied because the name may be the text of the very pair that is about to be removed.
        const std::string dropped = name;
        alert_with(failure, dropped.c_str());
        pairlist_remove(&state.list, dropped.c_str());
        state.current = state.list;
        drop_current_data();
        return 0;
    }
    // The old data goes only once the new has been read.
    drop_current_data();
    state.data = data;
    state.current = pair;
    return 1;
}

// Takes over xdata: it is hung onto the record and freed with it, or freed alone when the record
// cannot be built.
QelItem* scene_make(QelItem* xdata) {
    SceneState& state = scene_state();
    double origin[3];
    pt_trans_0_1(origin);
    QelItem* record = qel_buildlist(RV_GROUP0, "INSERT", 2, "LUC_RENDER", 8, "UMBREL", 10, origin,
                                    62, kRecordScene, RTEMPTY);
    if (record == nullptr) {
        qel_freelist(xdata);
        rnd_fatal(rnd_message(85, 2));
    }
    QelItem* last = record;
    while (last->next != nullptr) last = last->next;
    last->next = xdata != nullptr ? xdata : empty_scene_data();
    QelItem* name = rrec_item(record, 4);
    if (name != nullptr && name->type == 1000 && name->value.string != nullptr &&
        std::strlen(name->value.string) > kSceneNameLength) {
        // Cut in place before the record is made, so the drawing and the list agree: "PERSPECTIVE"
        // becomes "PERSPECT".
        name->value.string[kSceneNameLength] = '\0';
    }
    const int status = qel_entmake(record);
    qel_freelist(record);
    if (status != RTNORM) fatal_with_errno(rnd_message(85, 2));
    HostName entity[2] = {};
    // The host gives the handle when it makes the entity, so the record is read back; nothing else
    // may be made in between.
    qel_lastentity(entity);
    drop_current_data();
    state.data = qel_entgetx(entity, rnd_app_names());
    if (state.data == nullptr) fatal_with_errno(rnd_message(85, 2));
    pairlist_insert_sorted(&state.list, state.data);
    const QelItem* handle = gtval(5, state.data);
    // Looks for the new pair by its handle, since the sorted insertion may have put it anywhere
    // after the none-entry.
    for (QelItem* pair = state.list; pair != nullptr && pair->next != nullptr;
         pair = pair->next->next) {
        if (handle != nullptr && std::strcmp(pair->next->value.string, handle->value.string) == 0) {
            state.current = pair;
        }
    }
    return state.current;
}

int scene_delete(const char* name) {
    SceneState& state = scene_state();
    QelItem* pair = scene_pair(name);
    if (pair == nullptr) {
        char text[kRndSharedTextSize];
        std::snprintf(text, sizeof text, rnd_message(85, 3), name);
        rnd_print(text);
        return RTFAULT;
    }
    // Both texts are copied first: the handle is needed after the pair is gone, and the name may
    // be the pair's own.
    const std::string handle = pair->next->value.string;
    const std::string removed = name;
    pairlist_remove(&state.list, removed.c_str());
    HostName entity[2] = {};
    if (qel_handletoentity(handle.c_str(), entity) != RTNORM || qel_entdel(entity) != RTNORM) {
        fatal_with_errno("Attempt to delete a scene falied.");
    }
    // The current entry falls back even when another scene was deleted. The data list is left
    // alone; cmd_scene releases it at its end.
    state.current = state.list;
    return RTNORM;
}

int scene_name_available(const char* name, const QelItem* skip) {
    for (const QelItem* pair = scene_state().list; pair != nullptr && pair->next != nullptr;
         pair = pair->next->next) {
        // An entry is skipped by identity, so a scene can keep its own name. Case counts: "Front"
        // and "FRONT" are different names.
        if (pair != skip && std::strcmp(pair->value.string, name) == 0) return 0;
    }
    return 1;
}

int scene_sync_current(int mode) {
    SceneState& state = scene_state();
    if (mode == 1) {
        PrefValue name;
        // The code must match the group of item 9, or pref_set refuses the value.
        name.code = 1000;
        name.text = state.current != nullptr ? state.current->value.string : "";
        pref_set(9, name);
        return RTNORM;
    }
    PrefValue wanted;
    if (pref_get(9, &wanted) != RTNORM) return RTFAULT;
    if (wanted.text.empty()) {
        state.current = state.list;
        return RTNORM;
    }
    if (QelItem* pair = scene_pair(wanted.text.c_str())) {
        state.current = pair;
        return RTNORM;
    }
    alert_with(1, wanted.text.c_str());
    state.current = state.list;
    // Clearing item 9 keeps the same alert from coming up at the next synchronisation.
    wanted.text.clear();
    pref_set(9, wanted);
    return RTFAULT;
}

void scene_list_build() {
    SceneState& state = scene_state();
    HostName entity[2] = {}, set[2] = {};
    if (rrec_select(kRecordScene, entity, set) == RTNORM) {
        pairlist_from_selection(set, &state.list, true);
    }
    // Tests the set rather than the status, as a selection may be held even when the call did not
    // succeed.
    if (set[0] != 0) qel_ssrelease(set);
    // Must precede the synchronisation. With scenes "A" and "B" alone, scene_pair would skip "A",
    // and a preference naming it would be cleared.
    pairlist_insert_name(&state.list, "");
    state.current = state.list;
    scene_sync_current(0);
}
