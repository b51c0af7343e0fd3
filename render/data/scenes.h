// Scenes: render records of kind 2 that name a view and the lights to render with. Counting from
// the -3 item: 4 the scene name, 5 the named view (empty: the current view), 7 the light mode (0
// the lights whose handles (1005) follow, 1 every light, 2 none: one distant light from the
// viewer). The module keeps (name, handle) pairs whose first is the none-entry ("", "") and the
// scenes after it in name order, a current entry and the current scene's data list.
#pragma once

#include <cstddef>

#include "render/frame/rnd.h"

inline constexpr std::size_t kSceneNameLength = 8;
inline constexpr int kSceneListedLights = 0;
inline constexpr int kSceneAllLights = 1;
inline constexpr int kSceneNoLights = 2;

struct SceneState {
    QelItem* list = nullptr;     // the none-entry, then (name, handle) pairs
    QelItem* current = nullptr;  // a name item of the list
    QelItem* data = nullptr;     // the current scene's data list, or the empty scene data (owned)
};
SceneState& scene_state();

// The scene of `name` current (the empty name: the none-entry): 1, or 0 after (85,3), (85,4) or
// (85,5), the pair dropped for the last two.
int scene_select(const char* name);
QelItem* scene_new_empty();  // the none-entry current with the empty scene data
// A scene record made from `xdata` (its -3 item on, freed; null: the empty scene data); its pair
// inserted and current, and answered. Fatal (85,2) when the host refuses it.
QelItem* scene_make(QelItem* xdata);
int scene_delete(const char* name);  // RTNORM, or RTFAULT after (85,3)
// 1 when no pair but `skip` carries `name` (the none-entry carries the empty name).
int scene_name_available(const char* name, const QelItem* skip);
// Mode 0: the scene named by preference item 9 current (RTFAULT after (85,1), item 9 cleared);
// mode 1: the current scene's name into item 9.
int scene_sync_current(int mode);
// The list built from the drawing's scene records (the none-entry first), the preferences'
// scene current.
void scene_list_build();
// The extended data of a scene record: the light mode and the handles of its listed lights.
int scene_light_mode(const QelItem* data);
const char* scene_view_name(const QelItem* data);

int lsp_scene(QelItem* arguments);  // the LISP form of scene (its own issue replaces it)
int scenedlg_run();
