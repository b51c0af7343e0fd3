// The render command's phases: set-up (device, image, view, options, materials and lights),
// selection and feeding, flush, and finish.
#include "render/pipeline/render_front.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "render/data/host_variables.h"
#include "render/data/material.h"
#include "render/data/pref_items.h"
#include "render/data/pref_records_state.h"
#include "render/output/rout.h"
#include "render/pipeline/render_view.h"
#include "render/pipeline/stats.h"

namespace {
// Runs a rendering as four timed phases that share one static FrontState: set-up fills in the
// image, view, options, default material and lights, selection gathers the objects and feeds their
// polygons, flush completes the core's work, and finish releases what set-up took. A phase runs
// only while the result is still 0, except finish, which follows every set-up, failed or not.
// Results other than 0 travel unchanged to front_finish, which picks the ending message; -5001 is
// the failure that it passes over in silence.
constexpr int kFrontFailed = -5001;
constexpr int kScanRendererKind = 5;
constexpr double kDegrees = 180.0 / 3.14159265358979323846;
constexpr int kSelectWholeDrawing = 10;
constexpr char kNotRendered[] = "DIRECT,OVERHEAD,SH_SPOT,RM_SDB,RM_RCB,LUC_RENDER";
constexpr char kInvokeApplication[] = "LUC_INVOKE";

void print_message(int group, int number) {
    rnd_print(rnd_message(group, number));
}

// A right-handed point into the core's left-handed floats.
void to_core(const double* from, float* to) {
    to[0] = static_cast<float>(from[0]);
    to[1] = static_cast<float>(from[1]);
    to[2] = static_cast<float>(-from[2]);
}

double distance(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// The diagonal of the box around the drawing's extents, the eye and the target.
double scene_diagonal(const double* eye, const double* target) {
    double low[3], high[3];
    var_point("EXTMIN", low);
    var_point("EXTMAX", high);
    for (int i = 0; i < 3; ++i) {
        // Both extent corners enter the minimum and the maximum, so the box comes out ordered even
        // if the drawing's corners are not. The eye and target widen it.
        const double a = std::min({low[i], high[i], eye[i], target[i]});
        const double b = std::max({low[i], high[i], eye[i], target[i]});
        low[i] = a;
        high[i] = b;
    }
    return distance(low, high);
}

void unit(double* v) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector is left as it is, for instance when a light stands on its own target.
    if (length > 0.0) {
        for (int i = 0; i < 3; ++i) v[i] /= length;
    }
}

// Changes the caller's eye and target. The eye's own distance is dropped and only its direction
// from the target kept, since a parallel view has no natural distance: the eye is put 2d from the
// target, and the field angle is then chosen so that the view size fits at that distance.
void parallel_view(const RenderView& rv, double* eye, double* target, ScanView& view) {
    double d = scene_diagonal(eye, target);
    double toward_eye[3] = {eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]};
    unit(toward_eye);
    const double f = -rv.front;
    if (rv.front_clip) {
        if (f >= 0.0) {
            for (int i = 0; i < 3; ++i) target[i] -= 2.0 * f * toward_eye[i];
            d = f;
        } else {
            d = -f;
        }
    }
    for (int i = 0; i < 3; ++i) eye[i] = target[i] + 2.0 * d * toward_eye[i];
    view.hither = 0.0F;
    const double back = -rv.back;
    // The diagonal is measured again here because the eye, and perhaps the target, have moved
    // since d was taken.
    const double yon = !rv.back_clip ? 4.0 * scene_diagonal(eye, target)
                       : (rv.front_clip && f >= 0.0) ? back - f
                                                     : d + back;
    view.yon = static_cast<float>(yon);
    // With a view size of 10 and d = 5 the eye is 10 away and half is 0.5, which gives about 53.1
    // degrees; an aspect of 0.5 narrows this to a tangent of 0.25, about 28.1 degrees.
    const double half = rv.view_size * 0.5 / (2.0 * d);
    view.field_angle = static_cast<float>(
        2.0 * std::atan(rv.aspect <= 1.0 ? rv.aspect * half : half) * kDegrees);
}

void perspective_view(const RenderView& rv, const double* eye, const double* target,
                      ScanView& view) {
    const double d = scene_diagonal(eye, target);
    const double l = distance(eye, target);
    const double f = -rv.front;
    double hither = d * 0.01;
    // The front plane lies l + f from the eye: l = 100 and a front of 20 give 80. A plane at the
    // eye would give 0, so 1% of l is added: a front of 100 gives 101 - 100 = 1.
    if (rv.front_clip) hither = (rv.front_at_eye || l + f < 0.0001) ? l * 1.01 + f : l + f;
    view.hither = static_cast<float>(hither);
    // The diagonal's box contains the eye, so no part of the extents is farther away than d, and
    // 3d without back clipping leaves them all in range. With clipping, l = 100 and a back of -30
    // give 130.
    view.yon = static_cast<float>(rv.back_clip ? l - rv.back : d * 3.0);
    const double width = rv.window_right - rv.window_left;
    const double height = std::fabs(rv.window_bottom - rv.window_top);
    const double lens = rv.lens_scaled > 0.0 ? rv.lens_scaled : rv.lens;
    // The field angle spans the shorter side of the window: 36 by 24 with a lens of 50 gives half
    // = 12 and an angle of about 27 degrees.
    const double half = (height > 0.0 && width / height <= 1.0 ? width : height) * 0.5;
    view.field_angle = static_cast<float>(2.0 * std::atan(half / lens) * kDegrees);
}

void build_view(ScanView& view) {
    const RenderView& rv = render_view();
    view = ScanView{};
    view.kind = rv.perspective ? 2 : 1;
    double eye[3], target[3];
    // Copies, because parallel_view moves both points and the render view must keep its own.
    std::memcpy(eye, rv.eye, sizeof eye);
    std::memcpy(target, rv.target, sizeof target);
    if (rv.perspective) {
        perspective_view(rv, eye, target, view);
    } else {
        parallel_view(rv, eye, target, view);
    }
    to_core(eye, view.eye);
    to_core(target, view.target);
    // The second column of the view matrix is the up direction. It goes through the same z
    // mirroring as the points, or the image would be tilted against them.
    const double up[3] = {rv.matrix[0][1], rv.matrix[1][1], rv.matrix[2][1]};
    to_core(up, view.up);
}

int add_scene_lights() {
    const RenderView& rv = render_view();
    ScanLight ambient{};
    ambient.kind = SCAN_LIGHT_AMBIENT;
    std::memcpy(ambient.colour, rv.ambient_colour, sizeof ambient.colour);
    ambient.intensity = static_cast<float>(rv.ambient);
    if (scan_add_light(&ambient) != 0) return -1;
    const SceneLightTable& table = scene_light_table();
    // A scene without lights is a failure even though the ambient light has already been added.
    if (table.lights == nullptr || table.count <= 0) return -1;
    for (int n = 0; n < table.count; ++n) {
        const SceneLightRec& record = table.lights[n];
        ScanLight light{};
        // Points from the target towards the light, not along the beam.
        double direction[3] = {record.position[0] - record.target[0],
                               record.position[1] - record.target[1],
                               record.position[2] - record.target[2]};
        unit(direction);
        to_core(direction, light.direction);
        to_core(record.position, light.position);
        if (std::strcmp(record.kind, "DIRECTED") == 0) {
            light.kind = SCAN_LIGHT_DISTANT;
        } else if (std::strcmp(record.kind, "SPOT") == 0) {
            light.kind = SCAN_LIGHT_SPOT;
            // The record holds half angles and the core gets full ones: a cone angle of 30 with a
            // delta of 5 gives a hotspot of 50 and a falloff of 60.
            light.hotspot = static_cast<float>(2.0 * (record.cone_angle - record.cone_delta));
            light.falloff = static_cast<float>(2.0 * record.cone_angle);
        } else {
            light.kind = SCAN_LIGHT_POINT;
        }
        // Bits 7 and 8 of the flags hold the attenuation: 0x80 gives 1 and 0x100 gives 2, while
        // both bits together are treated as none.
        const int attenuation = (record.flags >> 7) & 3;
        light.attenuation = attenuation == 1 || attenuation == 2 ? attenuation : 0;
        std::memcpy(light.colour, record.colour, sizeof light.colour);
        light.intensity = static_cast<float>(record.intensity);
        if (scan_add_light(&light) != 0) return -1;
    }
    return 0;
}

int image_setup(FrontState& state, const DeviceInfo& device) {
    const RenderView& rv = render_view();
    state.subsample = std::clamp(pref_settings().subsample, 1, 8);
    ScanImage& image = state.image;
    image = ScanImage{};
    // Division rounds down, so 800 device columns at a factor of 3 make 266 image columns; the
    // lower bound keeps at least one pixel on a tiny device.
    image.width = static_cast<std::uint16_t>(std::max(device.width / state.subsample, 1));
    image.height = static_cast<std::uint16_t>(std::max(device.height / state.subsample, 1));
    const double window = (rv.window_right - rv.window_left) /
                          std::fabs(rv.window_bottom - rv.window_top);
    const double screen = static_cast<double>(device.width) / device.height;
    // A window of 2:1 on a 4:3 screen gives 1.5. The finite test catches a window of zero height,
    // and a file device always gets square pixels.
    image.pixel_aspect = rdev_current_side() == DeviceSide::file || !std::isfinite(window)
                             ? 1.0F
                             : static_cast<float>(window / screen);
    image.window_right = static_cast<std::uint16_t>(image.width - 1);
    image.window_bottom = static_cast<std::uint16_t>(image.height - 1);
    state.row = static_cast<std::uint32_t*>(rnd_alloc(sizeof(std::uint32_t) * image.width));
    // The core gets the address of the pointer in the static state, not the buffer itself, so
    // state.row must stay in place until front_finish has ended the core.
    image.row_buffer = &state.row;
    return state.row != nullptr ? 0 : -1;
}

// The core's abort question is always answered with no; a user break is noticed between rows
// instead, where front_put_row returns -1.
int answer_no_abort() {
    return 0;
}

int setup_phase(FrontState& state) {
    state.polygons = 0;
    stats_state().polygons = stats_state().triangles = 0;
    const int prepared = front_prepare(kScanRendererKind);
    if (prepared != 0) return prepared;
    const DeviceInfo* device = rdev_current_info();
    // image_setup divides by the device height, so empty devices must be turned away first.
    if (device == nullptr || device->width <= 0 || device->height <= 0) return -1;
    // front_open_rows fills the first row from state.background through state.row, so the
    // background and image_setup must both be done before the core can call it.
    state.background = front_background_pixel(*device);
    if (image_setup(state, *device) != 0) return -1;
    build_view(state.view);
    const RenderView& rv = render_view();
    // 1 is without smooth shading, 2 smooth and 3 Phong; feed_polygon passes vertex normals on
    // from 2 upwards.
    state.options.shading = !rv.smooth_shading ? 1 : rv.phong ? 3 : 2;
    state.options.culling = rv.discard_back_faces ? 2 : 1;
    state.options.word = 1;
    scan_set_output(front_open_rows, front_put_row, front_close_rows);
    scan_set_abort(answer_no_abort);
    const int begun = scan_begin(&state.view, &state.image, &state.options);
    if (begun != 0) return begun;
    state.default_material = front_register_material(nullptr, nullptr);
    // Polygons that arrive before any new-material flag are drawn with this handle, so it must be
    // set before feeding starts.
    state.material = state.default_material;
    if (state.default_material == nullptr) return -1;
    return add_scene_lights();
}

// The selection of the preferences into `set`: 0, or -5001.
int select_objects(FrontState& state, HostName* set) {
    // An empty selection kept by selection_phase is still owned here and is released when the next
    // one begins.
    if (state.remembered[0] != 0) {
        qel_ssrelease(state.remembered);
        state.remembered[0] = state.remembered[1] = 0;
    }
    if (pref_settings().selection == kSelectWholeDrawing) {
        QelItem* filter = nullptr;
        layer_filter_usable(&filter);
        const int status = qel_ssget("_X", nullptr, nullptr, filter, set);
        qel_freelist(filter);
        return status == RTNORM ? 0 : kFrontFailed;
    }
    QelItem viewport{};
    // The user may change the current viewport while picking, so it is saved before the prompt and
    // put back whatever the outcome.
    qel_getvar("CVPORT", &viewport);
    int status = RTFAULT;
    // Objects picked before the command are tried first; the RTFAULT start value makes the
    // interactive prompt run when PICKFIRST is off or nothing was picked.
    if (var_short("PICKFIRST") == 1) status = qel_ssget("_I", nullptr, nullptr, nullptr, set);
    if (status != RTNORM) {
        rst_set(4);
        status = qel_ssget(nullptr, nullptr, nullptr, nullptr, set);
        rst_begin();
    }
    qel_setvar("CVPORT", &viewport);
    return status == RTNORM ? 0 : kFrontFailed;
}

// Lights, finishes and render records are never rendered as geometry.
void drop_render_blocks(const HostName* set) {
    HostName blocks[2] = {};
    if (blk_select_inserts(kNotRendered, blocks) == 0) return;
    std::int32_t count = 0;
    qel_sscount(blocks, &count);
    // Counting up is fine here because the entities leave `set`, not the list being walked.
    for (std::int32_t n = 0; n < count; ++n) {
        HostName entity[2] = {};
        if (qel_ssentity(blocks, n, entity) == RTNORM) qel_ssremove(entity, set);
    }
    qel_ssrelease(blocks);
}

// The selected objects with invoke data, fed through the direct path: 0, or -5001.
int feed_invoke_objects(const HostName* set) {
    QelItem* filter = qel_buildlist(-3, 1001, kInvokeApplication, RTEMPTY);
    if (filter == nullptr) {
        print_message(64, 5);
        return kFrontFailed;
    }
    HostName invoke[2] = {};
    // The filter searches the whole drawing for objects with this application's extended data; the
    // loop below then cuts the result down to the user's selection.
    const int status = qel_ssget("_X", nullptr, nullptr, filter, invoke);
    qel_freelist(filter);
    if (status != RTNORM) return 0;
    std::int32_t count = 0;
    qel_sscount(invoke, &count);
    // Goes from the end down, because removing an entity from the set being walked would shift the
    // later ones and an upward loop would skip some.
    for (std::int32_t n = count - 1; n >= 0; --n) {
        HostName entity[2] = {};
        if (qel_ssentity(invoke, n, entity) == RTNORM && qel_ssmember(entity, set) != RTNORM) {
            qel_ssremove(entity, invoke);
        }
    }
    qel_sscount(invoke, &count);
    const int fed = count > 0 ? geom_direct(invoke, set) : 0;
    qel_ssrelease(invoke);
    return fed < 0 ? kFrontFailed : 0;
}

int selection_phase(FrontState& state) {
    // Must precede feed_invoke_objects, which can already send polygons.
    geom_set_polygon_callback(feed_polygon);
    HostName set[2] = {};
    if (select_objects(state, set) != 0) return kFrontFailed;
    drop_render_blocks(set);
    if (feed_invoke_objects(set) != 0) {
        qel_ssrelease(set);
        return kFrontFailed;
    }
    // Counted only now, after the render blocks have been taken out and the direct path has run.
    std::int32_t count = 0;
    qel_sscount(set, &count);
    if (count == 0 && state.polygons == 0) {
        // Ownership of the empty set passes to the state, so this path alone does not release it.
        state.remembered[0] = set[0];
        state.remembered[1] = set[1];
        print_message(20, 3);
        return kFrontFailed;
    }
    int walked = 0;
    if (count > 0) {
        CacheInput* file = nullptr;
        char name[kCacheNameSize] = {};
        std::uint64_t first = 0;
        const int opened = fcache_open(set, kCacheOpenMode, &file, name,
                                       render_view().smooth_shading, &first);
        // A cache that cannot be opened counts as 1, the walk's failure value. A walk result of 2
        // ends the phase as a success without the check for polygons, and an empty selection whose
        // invoke objects gave polygons keeps 0.
        walked = opened == RTNORM ? geom_walk(file, 0, first) : 1;
        fcache_close();
    }
    qel_ssrelease(set);
    if (walked == 1) return kFrontFailed;
    if (walked == 2) return 0;
    if (state.polygons == 0) {
        print_message(20, 3);
        return kFrontFailed;
    }
    return 0;
}

// Runs one phase under its timed statistics item.
template <typename Phase>
int timed_phase(int label, Phase phase) {
    StatsState& stats = stats_state();
    // The timer is kept in the shared statistics while the phase runs so that
    // front_ask_output_file can stop and restart it from inside the set-up phase.
    stats.phase = stats_add_timer(&stats.items, rnd_message(20, label), kStatsPhaseKey);
    const int result = phase();
    if (stats.phase != nullptr) stats_stop_timer(stats.phase);
    stats.phase = nullptr;
    return result;
}

}  // namespace

int front_ask_output_file() {
    StatsState& stats = stats_state();
    stats_stop_timer(stats.overall);
    stats_stop_timer(stats.phase);
    char name[kDeviceFileNameSize] = {};
    const bool named = rdev_ask_file_name(name) != 0;
    if (named && name[0] != '\0') {
        stats_add_item(&stats.items, rnd_message(64, 25), kStatsImageKey, "%s", name);
    }
    const std::time_t now = std::time(nullptr);
    // Starting both timers again from now keeps the wait for the user's answer out of the measured
    // time, also when the name was refused.
    for (StatsItem* timer : {stats.overall, stats.phase}) {
        if (timer != nullptr) timer->started = now;
    }
    return named ? 0 : kFrontFailed;
}

ScanMaterialHandle front_register_material(const Material* material, const double* colour) {
    // Negative components stand for no object colour, so the shader record can always be given
    // three values.
    static constexpr double kNoColour[3] = {-1.0, -1.0, -1.0};
    if (colour == nullptr) colour = kNoColour;
    SurfaceRecord record{};
    if (material == nullptr ||
        mat_shader_record(material, colour[0], colour[1], colour[2], &record) != 0) {
        mat_shader_default(&record);
    }
    ScanMaterial core{};
    std::memcpy(core.ambient, record.ambient, sizeof core.ambient);
    std::memcpy(core.diffuse, record.diffuse, sizeof core.diffuse);
    std::memcpy(core.specular, record.specular, sizeof core.specular);
    core.roughness = record.roughness;
    return scan_add_material(&core);
}

void front_finish(FrontState& state, int result) {
    // The core holds the address of the row pointer, so it is ended before the buffer is freed.
    scan_end();
    rnd_free_ptr(reinterpret_cast<void**>(&state.row));
    state.image.row_buffer = nullptr;
    if (rnd_user_break() != 0) {
        print_message(20, 2);
        // A break makes the rows return -1, which would otherwise also print the general failure
        // message.
        result = 0;
    }
    // Cleared only after the test above, so the next command does not start as if interrupted.
    rnd_user_break_reset();
    if (result == -2) {
        print_message(51, 25);
    } else if (result != 0 && result != kFrontFailed) {
        print_message(20, 7);
    }
}
std::uint32_t front_background_pixel(const DeviceInfo& device) {
    int index = 0, red = 0, green = 0, blue = 0;
    rdev_get_background(&index, &red, &green, &blue);
    // Device levels are stretched to 0..255 and cut to whole numbers: with a maximum of 63, level
    // 32 becomes 129. A maximum of 0 leaves the levels unscaled.
    const double scale = device.max_value > 0 ? 255.0 / device.max_value : 1.0;
    auto byte = [scale](int c) {
        return static_cast<std::uint32_t>(std::clamp(static_cast<int>(scale * c), 0, 255));
    };
    return byte(red) | byte(green) << 8 | byte(blue) << 16;
}

FrontState& front_state() {
    static FrontState state;
    return state;
}

char front_spin() {
    static constexpr char kSpinner[] = "|/-\\";
    FrontState& state = front_state();
    // Steps before reading, so a fresh state starts with the second character. The polygon spinner
    // and the row progress share this position.
    state.spinner = (state.spinner + 1) % 4;
    return kSpinner[state.spinner];
}

int front_prepare(int kind) {
    const DeviceInfo* device = rdev_current_info();
    RenderView& rv = render_view();
    // Set before view_setup and read by later phases for the shading option and the cache, so the
    // preference is sampled once per rendering.
    rv.smooth_shading = pref_short(7) != 0 ? 1 : 0;
    const bool no_depth = device == nullptr || (device->flags & 0x700) == 0;
    if (rv.smooth_shading && no_depth) {
        rnd_alert(rnd_message(64, 24));
        return kFrontFailed;
    }
    if (scene_light_table().lights == nullptr) {
        print_message(64, 22);
        return kFrontFailed;
    }
    // Drops a stale break before view_setup, after which a set flag means the user interrupted
    // this rendering.
    rnd_user_break_reset();
    front_state().polygons = 0;
    stats_state().renderer_kind = kind;
    if (device != nullptr && (device->flags & 0x40) != 0) rdev_query_size();
    // view_setup reports failure with 0, unlike the phases. The break flag is left set, so that
    // front_finish can still announce it.
    if (view_setup(rv) == 0 || rnd_user_break() != 0) return kFrontFailed;
    return kind == 2 || kind == 3 || (kind >= 5 && kind <= 7) ? front_ask_output_file() : 0;
}

void feed_render() {
    const DeviceInfo* device = rdev_current_info();
    if (device == nullptr || (device->flags & 0x700) == 0) {
        rnd_alert(rnd_message(20, 4));
        return;
    }
    FrontState& state = front_state();
    int result = timed_phase(9, [&state] { return setup_phase(state); });
    if (result == 0) result = timed_phase(10, [&state] { return selection_phase(state); });
    if (result == 0) {
        result = timed_phase(11, [] { return scan_flush(); });
        stats_timer_start();
    }
    // Also runs after a failed set-up or selection, since the row buffer and the core may already
    // be in use by then.
    timed_phase(12, [&state, result] {
        front_finish(state, result);
        return 0;
    });
}
