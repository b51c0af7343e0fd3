// The default intensity of new lights, the shadow map size check and the command light.
#include <cmath>

#include "render/data/host_variables.h"
#include "render/data/lights.h"
#include "render/data/pref_records_state.h"
#include "render/data/pref_setters.h"
#include "render/data/scenes.h"
#include "render/pipeline/shared_math.h"

// The mode is a character, '0' to '2', not a number.
void light_default_intensity(int mode) {
    constexpr double kEpsilon = 1e-6;
    double low[3], high[3];
    var_point("EXTMIN", low);
    var_point("EXTMAX", high);
    // An empty drawing (EXTMIN beyond EXTMAX) gives every mode the intensity 1.
    const double half =
        low[0] > high[0] || xm_dist(low, high) / 2.0 < kEpsilon ? 1.0 : xm_dist(low, high) / 2.0;
    double& intensity = light_state().default_intensity;
    switch (mode) {
        case '0':
            intensity = 1.0;
            break;
        case '1':
            intensity = half;
            break;
        case '2':
            intensity = half * half;
            break;
        // An unknown mode is reported and treated like '0'.
        default:
            rnd_print(rnd_message(50, 11));
            intensity = 1.0;
            break;
    }
}

// Both ends are allowed: 0 and 4096 give 1, -1 and 4097 give 0.
int value_in_0_4096(int value) {
    return value >= 0 && value <= 4096 ? 1 : 0;
}

int cmd_light(QelItem* arguments) {
    if (is_paper_space(0)) return rnd_flags().lisp_mode ? RV_NIL : RTNORM;
    scene_sync_current(0);
    QelItem* preferences = nullptr;
    if (pref_find(&preferences) == RTNORM) {
        const QelItem* rman = rrec_item(preferences, 11);
        const QelItem* icon = rrec_item(preferences, 13);
        const QelItem* ambient = rrec_item(preferences, 20);
        // The item's type is checked before its value is read, as the value is a union; a missing
        // item or one of another type leaves the setting as it was.
        if (rman != nullptr && rman->type == 1070) pref_toggle(2, rman->value.int16, false);
        if (icon != nullptr && icon->type == 1040) pref_set_icon_scale(icon->value.real, false);
        if (ambient != nullptr && ambient->type == 1040)
            pref_settings().ambient = ambient->value.real;
    }
    qel_freelist(preferences);
    // Released before and after the run, so the command neither starts with the data of an earlier
    // light nor leaves its own behind.
    light_release_data();
    const int result = rnd_flags().lisp_mode ? lsp_light(arguments) : lightdlg_run();
    light_release_data();
    return result;
}
