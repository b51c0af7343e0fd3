// Lights in the drawing: references of the blocks "DIRECT" (distant), "OVERHEAD" (point) and
// "SH_SPOT" (spot), whose extended data of "LUC_RENDER" holds the light's values. Counting from
// the -3 item: 4 the name, 5 the target (world), 6 the intensity, 7 the colour, 9 the flag word
// (bits 7-8 the attenuation), 10 the shadow map size, 11-13 the spot's cone angle, cone delta
// and beam; after the last "}" the handles (1005) of the entities linked to the light. The
// reference is the light's icon: at the light's position, its Y axis towards the target (a point
// light keeps the world axes), scaled by the icon scale; its attribute SNAME shows the name.
//
// The module keeps the lights as (name, handle) pairs sorted by name, a current light and that
// light's data list, and the position and target being edited with their copies as the light was
// made current.
#pragma once

#include <cstddef>

#include "render/frame/rnd.h"

inline constexpr std::size_t kLightNameLength = 8;
inline constexpr int kLightFlagWord = 672;  // light-data version 1, bit 5, no attenuation
inline constexpr char kLightBlocks[] = "DIRECT,OVERHEAD,SH_SPOT";

struct LightState {
    QelItem* list = nullptr;     // (name, handle) pairs
    QelItem* current = nullptr;  // a name item of the list, or null
    QelItem* data = nullptr;     // the current light's data list with its extended data (owned)
    char kind = 0;               // the block name's first letter: 'D', 'O' or 'S'
    double position[3] = {};
    double target[3] = {};
    double position_copy[3] = {};
    double target_copy[3] = {};
    double default_intensity = 1.0;  // for new lights
    QelItem* saved_limcheck = nullptr;
};
LightState& light_state();

// The current light by name: 1 when it became current, else 0 after message (50,5), (50,1) or
// (50,6) (alerted with `alert`; in LISP mode a missing name's (50,5) goes to the shared text).
int light_select(const char* name, bool alert);
int light_delete_current();                                // RTNORM, or RTFAULT after (50,7)
int light_list_remove(const char* handle);                 // RTNORM
int light_list_add(const char* name, const char* handle);  // RTNORM
// 1 when no light but the one of `handle` carries `name`.
int light_name_available(const char* name, const char* handle);
void light_release_data();  // the cached data list
void light_list_free();     // the list, the current light and its data

// A new light's extended data named `name`, at the current view's target and eye (also the edited
// points), into `list` and answered.
QelItem* light_place(QelItem** list, const char* name);
// Makes the reference of a new light of `block` carrying `xdata` (freed): RTNORM, or RTFAULT.
int light_insert(const char* block, QelItem* xdata);
// Writes the edited points and the cached data list back into the current light's reference,
// with `sync` 1 also its SNAME attribute: RTNORM.
int light_write_attrs(int sync);
void light_get_points();  // the current light's position and target into the edited points
void light_sync_sname(QelItem* data);
int light_orient_icon(const HostName* reference);  // RTNORM
// `point` of the entity's coordinate system in world coordinates.
void ref_point_to_world(const HostName* entity, const double* point, double* world);

// The default intensity of new lights for the attenuation mode, from the drawing's extents.
// The light references of `set` brought to light-data version 1 (render-data initialisation).
void light_convert(const HostName* set);
void light_default_intensity(int mode);
void limcheck_off();
void limcheck_restore();
int value_in_0_4096(int value);

// The LISP form and the dialog of lights (their own issues replace the placeholders).
int lsp_light(QelItem* arguments);
int lightdlg_run();
