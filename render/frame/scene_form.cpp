// The LISP form of the command scene: options N, M, D, R, S and L over the scene records.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "render/data/lights.h"
#include "render/data/render_records.h"
#include "render/data/scenes.h"
#include "render/frame/lisp_args.h"

namespace {

constexpr int kSceneGroup = 11;

// What a scene record holds besides its name.
struct SceneContent {
    std::string view;  // empty: the current view
    int mode = kSceneAllLights;
    std::vector<std::string> handles;  // the listed lights' handles
};

// Gathers a record's content by skipping to the -3 item that opens the extended data and taking
// each 1005 string after it. The handles are copied into strings, so the result outlives the
// record's items; rewrite_current relies on that when it frees the old data. A record without a -3
// item gives no handles.
SceneContent content_of(const QelItem* data) {
    SceneContent content;
    content.view = scene_view_name(data);
    content.mode = scene_light_mode(data);
    const QelItem* item = data;
    while (item != nullptr && item->type != -3) item = item->next;
    for (; item != nullptr; item = item->next) {
        if (item->type == 1005 && item->value.string != nullptr) {
            content.handles.emplace_back(item->value.string);
        }
    }
    return content;
}

// Builds the extended data that content_of reads back. An outer brace holds a 0, the scene's name
// and the view; an inner brace holds the light mode and then one 1005 item a handle. With two
// handles the tail reads 1002 "{", 1070 mode, 1005, 1005, 1002 "}", 1002 "}".
QelItem* scene_xdata(const char* name, const SceneContent& content) {
    QelItem* xdata = qel_buildlist(-3, 1001, "LUC_RENDER", 1002, "{", 1070, 0, 1000, name, 1000,
                                   content.view.c_str(), 1002, "{", 1070, content.mode, RTEMPTY);
    QelItem* last = rb_last(xdata);
    for (const std::string& handle : content.handles) {
        last->next = qel_buildlist(1005, handle.c_str(), RTEMPTY);
        last = last->next;
    }
    // Two closing braces: the first ends the light group, the second the whole scene.
    last->next = qel_buildlist(1002, "}", 1002, "}", RTEMPTY);
    return xdata;
}

// An empty name counts as missing without a lookup, so the options that need an existing scene
// refuse it with message 4.
bool scene_exists(const char* name) {
    return name[0] != '\0' && !scene_name_available(name, nullptr);
}

// The handle of light `name`, or null.
const char* light_handle(const char* name) {
    // The light list alternates a name item with an item holding the handle, hence the step of
    // two; a last name without a partner is passed over. The pointer returned points into the list
    // and is good only while that item lives.
    for (const QelItem* pair = light_state().list; pair != nullptr && pair->next != nullptr;
         pair = pair->next->next) {
        if (std::strcmp(pair->value.string, name) == 0) return pair->next->value.string;
    }
    return nullptr;
}

// The reverse of light_handle: null when no light in the list bears the handle, which answer_scene
// takes as a reason to skip it.
const char* light_name_of(const char* handle) {
    for (const QelItem* pair = light_state().list; pair != nullptr && pair->next != nullptr;
         pair = pair->next->next) {
        if (std::strcmp(pair->next->value.string, handle) == 0) return pair->value.string;
    }
    return nullptr;
}

// The view argument: T the current view, nil unchanged, or a named view. 1, or 0 after a refusal.
int read_view(const QelItem* item, SceneContent& content) {
    // Unchanged means whatever the caller put in content: the empty default for option N, the
    // stored view for option M.
    if (item->type == RV_NIL) return 1;
    if (item->type == RV_TRUE) {
        content.view.clear();
        return 1;
    }
    char view[kSceneNameLength + 1] = "";
    if (!lsp_arg_string(item, view, sizeof view)) return 0;
    if (!name_valid8(view)) {
        lsp_refuse(kSceneGroup, 7, view);
        return 0;
    }
    QelItem* record = view_find(view);
    if (record == nullptr) {
        lsp_refuse(kSceneGroup, 8, view);
        return 0;
    }
    // The record was fetched just to prove that the view exists; the scene keeps the name alone.
    qel_freelist(record);
    content.view = view;
    return 1;
}

// The lights argument: a list of light names, nil for none, T for all. 1, or 0 after a refusal.
int read_lights(const QelItem* item, SceneContent& content) {
    if (item->type == RV_NIL || item->type == RV_TRUE) {
        content.mode = item->type == RV_NIL ? kSceneNoLights : kSceneAllLights;
        content.handles.clear();
        // Arguments after nil or T do not fail the call: message 5 is printed and the lights are
        // still taken.
        if (item->next != nullptr) rnd_print(rnd_message(kSceneGroup, 5));
        return 1;
    }
    const QelItem* end = nullptr;
    const QelItem* name_item = lsp_sublist(item, &end);
    // An end that is still null means that the item did not open a list.
    if (end == nullptr) {
        lsp_report_type(item, RV_LISTBEGIN, rnd_message(kSceneGroup, 9));
        return 0;
    }
    // Collected apart from content, so a name refused halfway leaves the caller's handles and mode
    // as they were.
    std::vector<std::string> handles;
    for (; name_item != nullptr && name_item != end; name_item = name_item->next) {
        char name[kLightNameLength + 1] = "";
        if (!lsp_arg_string(name_item, name, sizeof name)) return 0;
        if (!name_valid8(name)) {
            lsp_refuse(kSceneGroup, 10, name);
            return 0;
        }
        const char* handle = light_handle(name);
        if (handle == nullptr) {
            lsp_refuse(kSceneGroup, 11, name);
            return 0;
        }
        handles.emplace_back(handle);
    }
    // A list without names means no lights, the same as nil.
    content.mode = handles.empty() ? kSceneNoLights : kSceneListedLights;
    content.handles = std::move(handles);
    return 1;
}

// Missing arguments leave their part of content alone. After a bare name, option N therefore makes
// a scene of the current view with all lights, and option M given a view alone keeps the stored
// lights.
int read_view_and_lights(const QelItem* item, SceneContent& content) {
    if (item == nullptr) return 1;
    if (!read_view(item, content)) return 0;
    return item->next == nullptr || read_lights(item->next, content);
}

// The current scene's record rewritten with `name` and `content`: T, or nil.
int rewrite_current(const char* name, const SceneContent& content) {
    // Needs scene_select first, since it works on the selected record in scene_state. The walk
    // stops at the item before -3, and everything from there on is replaced by freshly built data
    // before the host is asked to store the record.
    QelItem* data = scene_state().data;
    QelItem* before = data;
    while (before->next != nullptr && before->next->type != -3) before = before->next;
    qel_freelist(before->next);
    before->next = scene_xdata(name, content);
    return qel_entmod(data) == RTNORM ? RV_TRUE : RV_NIL;
}

// Answers a list of two: the view, or T for the current one, then the lights as T for all, a list
// of names, or nil. A scene of view FRONT with lights A and B gives ("FRONT" ("A" "B")).
int answer_scene(const QelItem* data) {
    const SceneContent content = content_of(data);
    LspList list;
    if (content.view.empty()) {
        list.truth(true);
    } else {
        list.add(qel_buildlist(RV_STRING, content.view.c_str(), RTEMPTY));
    }
    if (content.mode == kSceneAllLights) {
        list.truth(true);
    } else {
        QelItem* names = nullptr;
        // Points at the link to be filled next, so the first name and the later ones are appended
        // in the same way.
        QelItem** tail = &names;
        for (const std::string& handle : content.handles) {
            const char* name = light_name_of(handle.c_str());
            if (name == nullptr) continue;
            *tail = qel_buildlist(RV_STRING, name, RTEMPTY);
            tail = &(*tail)->next;
        }
        list.nil_or(names);
    }
    return list.answer();
}

// The new name is checked before anything changes. After that the record comes first, then the
// scene list, then preference 9, so a record the host refuses to store leaves the list and the
// preference untouched.
int rename_scene(const char* name, const QelItem* argument) {
    char new_name[kSceneNameLength + 1] = "";
    if (!lsp_arg_name(argument, new_name, kSceneNameLength, kSceneGroup, 2)) return RV_NIL;
    if (!scene_name_available(new_name, nullptr)) {
        lsp_refuse(kSceneGroup, 3, new_name);
        return RV_NIL;
    }
    if (!scene_select(name)) return RV_NIL;
    SceneState& state = scene_state();
    if (rewrite_current(new_name, content_of(state.data)) != RV_TRUE) return RV_NIL;
    PrefValue current;
    // Compared with the old name, so preference 9 follows the rename only if it named this scene.
    const bool was_current =
        pref_get(9, &current) == RTNORM && current.text == std::string(name);
    // The list is sorted by name, so the pair is taken out under the old name and put back from
    // the renamed record.
    pairlist_remove(&state.list, name);
    pairlist_insert_sorted(&state.list, state.data);
    if (was_current) {
        current.text = new_name;
        pref_set(9, current);
    }
    return RV_TRUE;
}

}  // namespace

// Checks the option, then serves L and S when they come without a name, then reads the name and
// dispatches. N wants a name that is still free, the other options one that exists. RV_TRUE and
// RV_NIL stand for the answer itself, while kLspReturned says that a value has already been handed
// to the host.
int lsp_scene(QelItem* arguments) {
    char option_text[kRndSharedTextSize];
    if (arguments == nullptr || arguments->type != RV_STRING) {
        lsp_report_type(arguments, RV_STRING, nullptr);
        return RV_NIL;
    }
    std::snprintf(option_text, sizeof option_text, "%s", arguments->value.string);
    text_upper_sbcs(option_text);
    // The pattern lists whole words, so "n" passes after the upper-casing but "NEW" does not, and
    // the first character is then the entire option.
    if (qel_wildmatch(option_text, "N,M,D,R,S,L") != RTNORM) {
        lsp_refuse(kSceneGroup, 1, "???");
        return RV_NIL;
    }
    const char option = option_text[0];
    SceneState& state = scene_state();
    const QelItem* argument = arguments->next;
    if (argument == nullptr && option == 'L') {
        const QelItem* none = state.list;
        // Steps over the list's first pair, which is not reported as a scene; with nothing after
        // it the answer is nil.
        const QelItem* scenes = none != nullptr ? none->next->next : nullptr;
        if (scenes == nullptr) {
            qel_retnil();
            return kLspReturned;
        }
        return pairlist_return_names(scenes);
    }
    if (argument == nullptr && option == 'S') {
        scene_sync_current(0);
        // Without a current scene the answer is an empty string, not nil.
        qel_retstring(state.current != nullptr ? state.current->value.string : "");
        return kLspReturned;
    }
    char name[kSceneNameLength + 1] = "";
    if (!lsp_arg_string(argument, name, sizeof name)) return RV_NIL;
    if (name[0] != '\0' && !name_valid8(name)) {
        lsp_refuse(kSceneGroup, 2, name);
        return RV_NIL;
    }
    const QelItem* rest = argument->next;
    if (option == 'N') {
        if (!scene_name_available(name, nullptr)) {
            lsp_refuse(kSceneGroup, 3, name);
            return RV_NIL;
        }
        SceneContent content;
        if (!read_view_and_lights(rest, content)) return RV_NIL;
        scene_make(scene_xdata(name, content));
        return RV_TRUE;
    }
    if (!scene_exists(name)) {
        lsp_refuse(kSceneGroup, 4, name);
        return RV_NIL;
    }
    switch (option) {
        case 'D': return scene_delete(name) == RTNORM ? RV_TRUE : RV_NIL;
        case 'L': return scene_select(name) ? answer_scene(state.data) : RV_NIL;
        case 'M': {
            if (rest == nullptr) {
                lsp_bad_args(rnd_message(kSceneGroup, 6));
                return RV_NIL;
            }
            if (!scene_select(name)) return RV_NIL;
            // Starts from the stored content, so a nil view or an omitted lights argument keeps
            // what the scene had.
            SceneContent content = content_of(state.data);
            if (!read_view_and_lights(rest, content)) return RV_NIL;
            return rewrite_current(name, content);
        }
        case 'R': return rename_scene(name, rest);
        default:  // 'S'
            if (!scene_select(name)) return RV_NIL;
            scene_sync_current(1);
            return RV_TRUE;
    }
}
