// The list of lights, the current light and its cached data.
#include <cstdio>
#include <cstring>
#include <string>

#include "render/data/lights.h"
#include "render/data/render_records.h"

namespace {

// Message (50, number) formatted with `name`.
std::string light_message(int number, const char* name) {
    char text[kRndSharedTextSize];
    std::snprintf(text, sizeof text, rnd_message(50, number), name);
    return text;
}

// Names and handles alternate in the list, so the scan moves two items at a time, and a trailing
// name without a handle is never returned. Callers can therefore read the handle from `next`
// unchecked.
QelItem* find_pair(const char* name) {
    for (QelItem* pair = light_state().list; pair != nullptr && pair->next != nullptr;
         pair = pair->next->next) {
        if (std::strcmp(pair->value.string, name) == 0) return pair;
    }
    return nullptr;
}

}  // namespace

LightState& light_state() {
    static LightState state;
    return state;
}

void light_release_data() {
    rb_release(&light_state().data);
}

// `current` points into the list, so it must be cleared together with it.
void light_list_free() {
    LightState& state = light_state();
    light_release_data();
    rb_release(&state.list);
    state.current = nullptr;
    state.kind = 0;
}

// Drops the old cached data first, then goes from name to pair, from handle to entity and from
// entity to data list. On both failure paths `current` falls back to the head of the list with no
// data loaded for it.
int light_select(const char* name, bool alert) {
    LightState& state = light_state();
    light_release_data();
    QelItem* pair = find_pair(name);
    if (pair == nullptr) {
        if (rnd_flags().lisp_mode) {
            std::snprintf(rnd_shared_text_buffer(), kRndSharedTextSize, rnd_message(50, 5), name);
        } else if (alert) {
            rnd_alert(light_message(6, name).c_str());
        }
        state.current = state.list;
        return 0;
    }
    HostName entity[2] = {};
    // Records how far the lookup got: 5 while the handle has not resolved, 1 once it has and only
    // reading the entity's data can still fail.
    int failure = 5;
    if (qel_handletoentity(pair->next->value.string, entity) == RTNORM) {
        failure = 1;
        state.data = qel_entgetx(entity, rnd_app_names());
    }
    if (state.data == nullptr) {
        const std::string text = light_message(failure, name);
        if (alert) rnd_alert(text.c_str());
        const std::string dropped = name;  // `name` may be the pair's own text
        pairlist_remove(&state.list, dropped.c_str());
        state.current = state.list;
        return 0;
    }
    state.current = pair;
    const QelItem* block = gtval(2, state.data);
    state.kind = block != nullptr && block->value.string != nullptr ? block->value.string[0] : 0;
    return 1;
}

// Works on the cached data, so a light must have been loaded by light_select before; its -1 group
// gives the entity to delete. If the deletion fails, the list and the cache stay as they were.
int light_delete_current() {
    LightState& state = light_state();
    if (state.data == nullptr) return RTFAULT;
    const QelItem* entity = gtval(-1, state.data);
    if (entity == nullptr || qel_entdel(entity->value.name) != RTNORM) {
        QelItem value{};
        const int error = qel_getvar("ERRNO", &value) == RTNORM ? value.value.int16 : 0;
        char text[kRndSharedTextSize];
        std::snprintf(text, sizeof text, rnd_message(50, 7), error);
        rnd_print(text);
        return RTFAULT;
    }
    const QelItem* name = rrec_item(state.data, 4);
    const std::string removed =
        name != nullptr && name->value.string != nullptr ? name->value.string : "";
    pairlist_remove(&state.list, removed.c_str());
    light_release_data();
    state.current = state.list;
    if (state.list != nullptr) {
        // Selecting the new head loads its data. The name is copied because light_select may
        // remove this very pair. The outcome does not alter the result, as the deletion itself has
        // succeeded.
        const std::string head = state.list->value.string;
        light_select(head.c_str(), true);
    }
    return RTNORM;
}

// Finds the pair by handle but removes it by name. The loop must end right after the removal,
// since `pair` may no longer be valid. An unknown handle still drops the cached data and returns
// RTNORM.
int light_list_remove(const char* handle) {
    LightState& state = light_state();
    for (QelItem* pair = state.list; pair != nullptr && pair->next != nullptr;
         pair = pair->next->next) {
        if (std::strcmp(pair->next->value.string, handle) == 0) {
            const std::string name = pair->value.string;
            pairlist_remove(&state.list, name.c_str());
            break;
        }
    }
    light_release_data();
    state.current = state.list;
    return RTNORM;
}

// Names are cut to eight characters before they are stored, so "SPOTLIGHT1" is listed as
// "SPOTLIGH". `current` moves to the head of the sorted list, which need not be the light added;
// light_select makes a particular light current.
int light_list_add(const char* name, const char* handle) {
    LightState& state = light_state();
    char cut[kLightNameLength + 1];
    std::snprintf(cut, sizeof cut, "%s", name);
    QelItem* pair = qel_buildlist(1000, cut, 5, handle, RTEMPTY);
    if (pair == nullptr) rnd_fatal("qel_buildlist failed for a light.");
    pairlist_insert_sorted(&state.list, pair);
    qel_freelist(pair);
    state.current = state.list;
    return RTNORM;
}

// The handle exempts the light itself, so a light can keep its own name while being edited. Both
// comparisons are case-sensitive.
int light_name_available(const char* name, const char* handle) {
    for (const QelItem* pair = light_state().list; pair != nullptr && pair->next != nullptr;
         pair = pair->next->next) {
        if (std::strcmp(pair->value.string, name) == 0 &&
            std::strcmp(pair->next->value.string, handle) != 0) {
            return 0;
        }
    }
    return 1;
}
