// Loading a scene: its view from the named view or the view variables into the scene view and
// the render view.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "render/data/host_variables.h"
#include "render/data/pref_records_state.h"
#include "render/data/scenes.h"
#include "render/output/rout.h"
#include "render/pipeline/render_view.h"
#include "render/pipeline/scene_lights.h"
#include "render/pipeline/shared_math.h"

namespace {

// Fills the shared scene view with a camera and copies it into the render view. The camera comes
// from the scene's named view, or from the current view variables when no view is named or the
// named one is not found. Both loaders fill the same fields and place the eye at the target plus
// the view direction. Lights are loaded between the two stages because they take the finished
// scene view, and the render view changes only once they have succeeded.
double real_group(int code, QelItem* list, double fallback) {
    const QelItem* item = gtval(code, list);
    return item != nullptr ? item->value.real : fallback;
}

void point_group(int code, QelItem* list, double point[3]) {
    const QelItem* item = gtval(code, list);
    if (item != nullptr) {
        std::memcpy(point, item->value.point, sizeof item->value.point);
    } else {
        point[0] = point[1] = point[2] = 0.0;
    }
}

// The current viewport's camera from the view variables.
void load_current_view(SceneView& view) {
    view.mode = var_short("VIEWMODE");
    double target[3];
    // Bit 1 of the mode is perspective, as apply_view reads it. A perspective camera looks at
    // TARGET itself, a parallel one at the centre of what the viewport shows.
    if ((view.mode & 1) != 0) {
        var_point("TARGET", target);
        pt_trans(target, 1, 0, 0, view.target);
    } else {
        double centre[3], display[3];
        var_point("VIEWCTR", centre);
        pt_trans(centre, 1, 2, 0, display);
        // Dropping the depth puts the centre on the display system's zero plane before it is
        // turned back into a world point.
        display[2] = 0.0;
        pt_trans(display, 2, 0, 0, view.target);
    }
    double direction[3], world_direction[3];
    var_point("VIEWDIR", direction);
    // Unlike the points above, the direction is transformed with the fourth argument set, since it
    // is an offset that the next line adds to the target.
    pt_trans(direction, 1, 0, 1, world_direction);
    xm_add(view.eye, view.target, world_direction);
    view.height = var_real("VIEWSIZE");
    double low[3], high[3];
    var_point("VSMIN", low);
    var_point("VSMAX", high);
    // Corners (0, 0) and (8, 4) give 2. Corners of equal height would divide by zero, so they
    // count as square.
    view.aspect = high[1] != low[1] ? (high[0] - low[0]) / (high[1] - low[1]) : 1.0;
    view.lens = var_real("LENSLENGTH");
    view.front = var_real("FRONTZ");
    view.back = var_real("BACKZ");
    view.twist = var_real("VIEWTWIST");
}

// The view plane's axes for a view direction, turned by minus the twist.
void view_plane_axes(const double direction[3], double twist, double x[3], double y[3]) {
    // Looking along Z, the cross product with Z vanishes and gives no X axis, so the axes are set
    // directly. Mirroring X from below keeps X × Y pointing along the direction.
    if (std::fabs(direction[0]) < 1e-12 && std::fabs(direction[1]) < 1e-12) {
        const double mirror = direction[2] < 0.0 ? -1.0 : 1.0;  // seen from below: X mirrored
        const double plain_x[3] = {mirror, 0.0, 0.0};
        std::memcpy(x, plain_x, sizeof plain_x);
        std::memcpy(y, kGeoUnitY, sizeof kGeoUnitY);
    } else {
        double across[3], up[3];
        // X is horizontal and Y completes the frame, so X × Y points along the direction. For
        // direction (0, -1, 0), X is (1, 0, 0) and Y is (0, 0, 1).
        vec_cross(kGeoUnitZ, direction, across);
        vec_normalize(across, x);
        vec_cross(direction, x, up);
        vec_normalize(up, y);
    }
    const double c = std::cos(-twist), s = std::sin(-twist);
    for (int i = 0; i < 3; ++i) {
        // Both old components are held because x[i] is overwritten before y[i] is computed. A
        // twist of 90 degrees turns X into the old -Y and Y into the old X.
        const double a = x[i], b = y[i];
        x[i] = a * c + b * s;
        y[i] = -a * s + b * c;
    }
}

// The named view's camera; false when the drawing has no such view.
bool load_named_view(SceneView& view) {
    QelItem* record = view_find(view.name);
    if (record == nullptr) return false;
    const QelItem* mode = gtval(71, record);
    view.mode = mode != nullptr ? mode->value.int16 : 0;
    double target[3], direction[3], centre[3];
    point_group(12, record, target);
    point_group(11, record, direction);
    point_group(10, record, centre);
    view.height = real_group(40, record, 1.0);
    // A record without a width takes its height, which gives an aspect of 1.
    const double width = real_group(41, record, view.height);
    view.aspect = view.height != 0.0 ? width / view.height : 1.0;
    view.lens = real_group(42, record, 50.0);
    view.front = real_group(43, record, 0.0);
    view.back = real_group(44, record, 0.0);
    view.twist = real_group(50, record, 0.0);
    // The record can go only now: the groups above are read from it, and the values needed later
    // are local copies.
    qel_freelist(record);
    std::memcpy(view.target, target, sizeof target);
    // In a parallel view the centre is an offset within the view plane, so it shifts the target
    // along the plane's axes. With axes (1, 0, 0) and (0, 1, 0), a centre of (3, 2) moves it by
    // (3, 2, 0). A perspective view leaves the centre unused.
    if ((view.mode & 1) == 0) {
        double x[3], y[3];
        view_plane_axes(direction, view.twist, x, y);
        for (int i = 0; i < 3; ++i) view.target[i] += centre[0] * x[i] + centre[1] * y[i];
    }
    // Computed after the shift, so that the eye moves with the target and the direction stays the
    // same.
    xm_add(view.eye, view.target, direction);
    return true;
}

// The scene view into the render view, with the shading values of the preferences.
void apply_view(const SceneView& scene, RenderView& view) {
    std::memcpy(view.target, scene.target, sizeof view.target);
    std::memcpy(view.eye, scene.eye, sizeof view.eye);
    view.lens = scene.lens;
    view.twist = scene.twist;
    view.perspective = (scene.mode & 1) != 0;
    view.front_clip = (scene.mode & 2) != 0;
    view.back_clip = (scene.mode & 4) != 0;
    // With front clipping on, bit 16 decides: mode 3 puts the front plane at the eye, mode 19 uses
    // the stored distance. Without clipping, only a perspective view has it at the eye.
    view.front_at_eye = view.front_clip ? (scene.mode & 16) == 0 : view.perspective;
    view.front = -scene.front;
    view.back = -scene.back;
    view.view_size = scene.height;
    view.aspect = scene.aspect;
    const RendererOptions& options = renderer_options();
    view.discard_back_faces = options.discard_back_faces;
    view.winding = options.negative_back_normals;
    view.phong = options.phong;
    const PreferenceSettings& preferences = pref_settings();
    view.smoothing_angle = preferences.smooth_angle;
    view.ambient = preferences.ambient;
    for (int i = 0; i < 3; ++i) {
        view.ambient_colour[i] = static_cast<float>(preferences.ambient_colour[i]);
    }
    view_eye_distance(view);
    view_angles(view);
    const DeviceInfo* device = rdev_current_info();
    // A positive image aspect of the current device takes precedence over the view's own.
    view_fit_window(
        view, device != nullptr && device->image_aspect > 0.0 ? device->image_aspect : view.aspect);
}

}  // namespace

SceneView& scene_view() {
    static SceneView view;
    return view;
}

// Returns RTFAULT when the scene cannot be selected, has no data or its lights fail to load. A
// missing named view is not a failure.
int rset_load_scene(const char* name) {
    rset_free_tables();
    if (!scene_select(name != nullptr ? name : "")) return RTFAULT;
    QelItem* data = scene_state().data;
    if (data == nullptr) {
        char text[kRndSharedTextSize];
        std::snprintf(text, sizeof text, rnd_message(91, 1), name);
        rnd_print(text);
        return RTFAULT;
    }
    SceneView& view = scene_view();
    // Clears what the previous scene left, since the view object lives on between loads.
    view = SceneView{};
    std::snprintf(view.name, sizeof view.name, "%s", scene_view_name(data));
    if (view.name[0] != '\0' && !load_named_view(view)) {
        char text[kRndSharedTextSize];
        std::snprintf(text, sizeof text, rnd_message(91, 3), view.name);
        rnd_print(text);
        // Emptying the name sends control into the fallback below, so the rendering goes on with
        // the current view.
        view.name[0] = '\0';
    }
    if (view.name[0] == '\0') load_current_view(view);
    if (scene_lights_load(data, view) != RTNORM) {
        // The scene's data is released on this exit too, as on success.
        rb_release(&scene_state().data);
        return RTFAULT;
    }
    std::snprintf(scene_light_table().scene, kSceneTableNameSize, "%s",
                  name != nullptr ? name : "");
    apply_view(view, render_view());
    rb_release(&scene_state().data);
    return RTNORM;
}
