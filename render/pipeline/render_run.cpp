// The render run of dispatch code 1004 after the display gate: the statistics' total time, the
// scene loaded into the renderer, the rendering by the preferences' renderer kind, and the
// report of the statistics.
#include "render/data/pref_setters.h"
#include "render/data/render_config.h"
#include "render/output/device_layer.h"
#include "render/pipeline/render_front.h"
#include "render/pipeline/render_view.h"
#include "render/pipeline/stats.h"

namespace {
// Carries one render command from its optional file name to the finished statistics report. The
// statistics list is the shared state: rnd_render_run empties it and starts the total timer, then
// rnd_render_scene adds its item to the same list, so the clearing has to come first. The status
// of the scene load is kept through the run and returned at the end.
constexpr int kRendererItem = 5;
constexpr int kSceneItem = 9;
constexpr int kScanLineRenderer = 30;
constexpr int kSceneKey = 1;
constexpr int kTotalKey = 2;

void print_with(int group, int number, const char* text) {
    qel_printf(rnd_message(group, number), text);
    qel_printf("\n");
}

// Without a current device the report gets a 0 by 0 display image of 24 bits. Otherwise the depth
// follows from the pixel size, so 3 bytes per pixel give 24 bits.
StatsImage report_image() {
    StatsImage image{0, 0, true, 24, 24};
    const DeviceInfo* info = rdev_current_info();
    if (info == nullptr) return image;
    image.width = info->width;
    image.height = info->height;
    image.display = rdev_current_side() == DeviceSide::display;
    image.bits_per_pixel = 8 * rdev_pixel_bytes(info->flags);
    image.depth = image.bits_per_pixel;
    return image;
}
}  // namespace

int rnd_render_scene(const char* name) {
    StatsState& stats = stats_state();
    if (rset_load_scene(name) != RTNORM) {
        print_with(88, 18, name);
        return RTFAULT;
    }
    // An empty name is a valid choice, so the report shows a message text in its place instead of
    // a blank item.
    if (name[0] == '\0') {
        rnd_print(rnd_message(88, 19));
        stats_add_item(&stats.items, rnd_message(88, 77), kSceneKey, "%s", rnd_message(88, 78));
    } else {
        print_with(88, 20, name);
        stats_add_item(&stats.items, rnd_message(88, 77), kSceneKey, "%s", name);
    }
    return RTNORM;
}

int rnd_render_run(QelItem* arguments) {
    // The name is checked before any state changes, so a rejected one returns with the earlier
    // statistics still in place.
    if (rnd_flags().lisp_mode && arguments != nullptr) {
        char name[kRenderFileNameSize] = {};
        const int checked = rfile_name_check(arguments, name);
        if (checked != RTNORM) return checked;
        rdev_preset_file_name(name);
    }
    StatsState& stats = stats_state();
    stats_free_list(&stats.items);
    stats.overall = stats_add_timer(&stats.items, "Total Time:", kTotalKey);
    PrefValue renderer, scene;
    pref_get(kRendererItem, &renderer);
    pref_get(kSceneItem, &scene);
    const int status = rnd_render_scene(scene.text.c_str());
    // A zero from fout_setup ends the run before the rendering flag is raised, and the caller gets
    // the scene's status.
    if (rdev_file_output_selected() && fout_setup() == 0) {
        rnd_print(rnd_message(51, 25));
        return status;
    }
    stats_timer_start();
    FrontState& front = front_state();
    front.rendering = true;
    if (renderer.int16 == kScanLineRenderer) {
        feed_render();
    } else {
        rnd_print(rnd_message(88, 11));
    }
    front.rendering = false;
    stats_stop_timer(stats.overall);
    stats_set_total();
    stats_build_report(report_image());
    return status;
}

void rcmd_unload_reset() {
    rcfg_clear_loaded();
    rnd_user_break_reset();
    FrontState& front = front_state();
    // Zeroing both words after the release keeps a second call from releasing the same selection
    // again.
    if (front.remembered[0] != 0) qel_ssrelease(front.remembered);
    front.remembered[0] = front.remembered[1] = 0;
}
