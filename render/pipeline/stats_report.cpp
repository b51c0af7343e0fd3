// The report a rendering leaves: its settings as items of the list, and the fixed lines of the
// statistics dialog.
#include <cstdio>

#include "render/data/render_records.h"
#include "render/pipeline/render_view.h"
#include "render/pipeline/stats.h"

namespace {

// The renderer kind's message of group 92, kinds 0 to 9.
constexpr int kKindMessages[10] = {5, 6, 7, 33, 9, 33, 29, 30, 31, 32};

const char* text(int number) {
    return rnd_message(92, number);
}

const char* kind_name(int kind) {
    // A kind outside the table is shown under the name of kind 0.
    return text(kind >= 0 && kind < 10 ? kKindMessages[kind] : kKindMessages[0]);
}

// A preference that cannot be read counts as 0, so switches read through this appear as off.
int pref_int(int item) {
    PrefValue value;
    return pref_get(item, &value) == RTNORM ? value.int16 : 0;
}

double pref_real(int item) {
    PrefValue value;
    return pref_get(item, &value) == RTNORM ? value.real : 0.0;
}

const char* on_off(bool on) {
    return text(on ? 53 : 54);
}

int depth_message(const StatsImage& image) {
    if (image.display) {
        switch (image.bits_per_pixel) {
            case 1: return 44;
            case 8: return 37;
            case 16: return 45;
            case 24: return 38;
            default: return 39;
        }
    }
    // A depth other than 8 or 24 gets the same message as the display's default case.
    return image.depth == 8 ? 37 : image.depth == 24 ? 38 : 39;
}

int palette_message(int mode) {
    return mode == 10 ? 41 : mode == 20 ? 42 : 43;
}

}  // namespace

// Records the rendering's settings in the shared list. The keys decide where each line lands among
// the timers already there, and items of equal key stay in the order of these calls, so the width
// comes before the height.
void stats_build_report(const StatsImage& image) {
    StatsState& state = stats_state();
    StatsItem** list = &state.items;
    const RenderView& view = render_view();
    stats_add_item(list, text(34), 0, "%s", kind_name(state.renderer_kind));
    stats_add_item(list, text(35), 4, "%ld", state.polygons);
    stats_add_item(list, text(36), 4, "%ld", state.triangles);
    stats_add_item(list, text(46), 5, "%d", image.width);
    stats_add_item(list, text(47), 5, "%d", image.height);
    stats_add_item(list, text(48), 7, "%s", text(depth_message(image)));
    // The palette line is left out for the host display.
    if (!image.display) stats_add_item(list, text(40), 8, "%s", text(palette_message(pref_int(12))));
    stats_add_item(list, text(49), 9, "%d:1", pref_int(26));
    const bool smooth = pref_int(7) != 0;
    stats_add_item(list, text(50), 9, "%s", on_off(smooth));
    if (smooth) stats_add_item(list, text(51), 9, "%.2f", pref_real(25));
    stats_add_item(list, text(52), 9, "%s", on_off(pref_int(14) != 0));
    if (pref_int(5) == 30) stats_add_item(list, text(55), 9, "%s", text(view.phong ? 57 : 56));
    stats_add_item(list, text(64), 9, "%s", on_off(view.discard_back_faces != 0));
    stats_add_item(list, text(65), 9, "%s", text(view.winding ? 66 : 67));
    // Items with no label and no text become blank lines. They are added last so that each one
    // closes its key's group: the one of key 4 follows both the polygon and the triangle count.
    for (int key : {1, 2, 3, 4, 8}) stats_add_item(list, "", key, nullptr);
    // Saving comes last so that the file holds every item, the blank lines included.
    if (state.save) stats_save_list(state.save_name, state.items);
}

// Rewrites the first six fixed lines from the shared state and leaves the others untouched. Each
// is cut to 59 characters.
void stats_lines() {
    StatsState& state = stats_state();
    PrefValue scene;
    // An unreadable or empty scene name is replaced by a message text.
    const bool has_scene = pref_get(9, &scene) == RTNORM && !scene.text.empty();
    auto* lines = state.lines;
    std::snprintf(lines[0], kStatsLineSize, "%-26s\t%s ", text(12),
                  has_scene ? scene.text.c_str() : text(5));
    std::snprintf(lines[1], kStatsLineSize, "%s\t%s ", text(4), kind_name(state.renderer_kind));
    // Hours are not folded into days here, so 90061 seconds read as 25:01:01.
    const long hours = state.total_seconds / 3600, minutes = state.total_seconds / 60 % 60,
               seconds = state.total_seconds % 60;
    std::snprintf(lines[2], kStatsLineSize, "%-26s\t%ld:%s%ld:%s%ld", text(13), hours,
                  minutes < 10 ? "0" : "", minutes, seconds < 10 ? "0" : "", seconds);
    std::snprintf(lines[3], kStatsLineSize, " ");
    std::snprintf(lines[4], kStatsLineSize, "%-28s\t%ld ", text(14), state.polygons);
    std::snprintf(lines[5], kStatsLineSize, "%-28s\t%ld ", text(15), state.triangles);
}
