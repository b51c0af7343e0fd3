// The preference setters: each sets the module's value and, with `write`, the preference item.
#include "render/data/pref_setters.h"

#include "render/data/pref_items.h"
#include "render/data/pref_records_state.h"
#include "render/data/render_config.h"
#include "render/output/rout.h"

namespace {

// With `write` false only the module's own value changes and the stored preference item keeps what
// it had.
void write_short(bool write, int item, int value) {
    if (write) pref_set(item, pref_short_value(value));
}

// The depth bits of the current device's flags; 0 stands both for no device and for a device
// without depth bits, so callers test one value.
std::uint16_t current_depth() {
    const DeviceInfo* info = rdev_current_info();
    return info != nullptr ? static_cast<std::uint16_t>(info->flags & kDepthMask) : 0;
}

// Sends the render state again after the viewport-rendering flag changed.
void set_viewport_rendering(bool on) {
    // An unchanged flag returns here, so the render state is sent again only on a real switch.
    if (rst_state().viewport_rendering == on) return;
    rst_state().viewport_rendering = on;
    rst_begin();
    rst_set(4);
}

}  // namespace

void pref_set_renderer(int index, bool write) {
    // An index outside 0 to 4 changes and writes nothing. Index 2 gives 30 + 10 * 2 = 50.
    if (index < 0 || index > 4) return;
    pref_settings().renderer = 30 + 10 * index;
    write_short(write, 5, pref_settings().renderer);
}

int pref_set_dest(int choice, bool write) {
    // Both spellings of a side end as 0, 1 or 2: choice 30 gives 30 / 10 - 2 = 1, the same as
    // choice 1. Values 3 to 19 stay as they are and are refused by the next test.
    const int side = choice >= 20 ? choice / 10 - 2 : choice;
    if (side < 0 || side > 2) return 0;
    // With fewer than two usable sides there is nothing to switch. A call during a LISP render
    // gets a message and 0; any other gets 1, with setting and item left untouched.
    if (!rcfg_destination_choice()) {
        if (rnd_dispatch_state().lisp_render) {
            rnd_print(rnd_message(61, 25));
            return 0;
        }
        return 1;
    }
    const DeviceSide sides[] = {DeviceSide::display, DeviceSide::hardcopy, DeviceSide::file};
    // The null device in a slot marks a side that cannot be used. It is refused before anything is
    // selected, with message 27, 28 or 29 for side 0, 1 or 2.
    if (rdev_slot_entry(sides[side]) == nulldev_request) {
        rnd_print(rnd_message(61, 27 + side));
        return 0;
    }
    if (side == 0) rdev_select_display();
    if (side == 1) rdev_select_hardcopy();
    if (side == 2) rdev_select_file();
    pref_settings().destination = 20 + 10 * side;
    write_short(write, 6, pref_settings().destination);
    return 1;
}

void pref_toggle(int which, int value, bool write) {
    // Indexed by `which`, so the order must match the cases below.
    constexpr int kItems[] = {7, 8, 11, 14, 22, 23, 27};
    if (which < 0 || which > 6) return;
    PreferenceSettings& s = pref_settings();
    const std::uint16_t depth = current_depth();
    switch (which) {
        case 0:
            if (depth != 0) pref_set_short(7, value);
            break;
        case 1:
            // The value is taken only at these four depths. At another depth the module keeps its
            // old value, while the item is still written below when `write` is set.
            if (depth == kDepth1 || depth == kDepth8 || depth == kDepth24 || depth == kDepth32) {
                pref_set_short(8, value);
            }
            break;
        case 3: s.finishes = value != 0; break;
        case 4: s.shadows = value != 0; break;
        case 5: s.skip_dialog = value != 0; break;
        case 6: s.crop_window = value != 0; break;
        default: break;  // RMAN is carried only
    }
    write_short(write, kItems[which], value);
}

void pref_set_select(int choice, bool write) {
    pref_settings().selection = choice == 1 ? 20 : 10;
    write_short(write, 10, pref_settings().selection);
}

void pref_set_acmap(int choice, bool write) {
    if (choice < 0 || choice > 2) return;
    // Colour-map modes apply only to the host display path at 8-bit depth; otherwise neither the
    // module's value nor the item changes.
    if (!rdev_host_path() || current_depth() != kDepth8) return;
    // Choice 0 leaves the viewport-rendering flag as it stands; only 1 and 2 force it.
    if (choice == 1) set_viewport_rendering(true);
    if (choice == 2) set_viewport_rendering(false);
    pref_set_short(12, 10 * (choice + 1));
    write_short(write, 12, 10 * (choice + 1));
}

void pref_set_icon_scale(double scale, bool write) {
    pref_settings().icon_scale = scale;
    if (write) pref_set(13, pref_real_value(scale));
}

void pref_set_smooth_angle(double angle, bool write) {
    pref_settings().smooth_angle = angle;
    if (write) pref_set(25, pref_real_value(angle));
}

void pref_set_subsample(int factor, bool write) {
    // A factor outside 1 to 8 becomes 1, and the item gets that corrected value: 9 is stored and
    // written as 1.
    pref_settings().subsample = factor >= 1 && factor <= 8 ? factor : 1;
    write_short(write, 26, pref_settings().subsample);
}

int pref_light_falloff(int mode, bool write) {
    constexpr double kEpsilon = 1e-6;
    RendererOptions& options = renderer_options();
    // The query tests the inverse square first, so it wins when both coefficients are set. The
    // defaults 0.0 and 1.0 answer '1'. With `write`, the answer found is also written to item 21.
    if (mode == -1) {
        mode = options.inverse_square > kEpsilon   ? '2'
               : options.inverse_linear > kEpsilon ? '1'
                                                   : '0';
    } else if (mode == '0' || mode == '1' || mode == '2') {
        // At most one coefficient is 1.0 after this; mode '0' clears both. The modes are character
        // codes, so the integer 0 does not match and ends in the -1 branch.
        options.inverse_linear = mode == '1' ? 1.0 : 0.0;
        options.inverse_square = mode == '2' ? 1.0 : 0.0;
    } else {
        return -1;
    }
    write_short(write, 21, mode);
    return mode;
}
