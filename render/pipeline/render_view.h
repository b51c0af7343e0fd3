// The render view and the scene set-up: the camera of the scene to be rendered (its named view,
// or the current viewport's view variables), the viewing matrix and view window derived from
// it, and the scene light table filled from the drawing's lights.
//
// The viewing matrix takes row vectors (a point p maps to p·M, the last row the translation): it
// moves the point of the projection plane at the lens distance in front of the eye to the origin
// and turns the line of sight onto -Z, then applies the twist about Z.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/frame/rnd.h"

struct RenderView {
    double target[3] = {0.0, 0.0, 0.0};
    double eye[3] = {-1.0, -1.0, -1.0};
    int perspective = 0;
    int smooth_shading = 0;
    int front_clip = 0;
    int back_clip = 0;
    int front_at_eye = 0;
    double lens = 50.0;            // millimetres
    double frame_diagonal = 42.0;  // millimetres
    double lens_scaled = 0.0;      // lens ÷ scale
    double front = -1e36;          // the front and back clipping offsets, negated
    double back = 1e36;
    double window_left = -1e36, window_right = 1e36, window_top = -1e36, window_bottom = 1e36;
    double sight[3] = {};          // target − eye, components below 1e-6 as 0
    double angle_xy = 0.0;         // degrees
    double angle_elevation = 0.0;  // degrees
    double twist = 0.0;            // radians
    double eye_distance = 0.0;     // minus the length of the line of sight
    double perspective_eye[3] = {};
    double scale = 25.4;  // millimetres per drawing unit
    int discard_back_faces = 0;
    int winding = 1;
    double view_size = 1.0;  // the view's height
    double aspect = 1.3;     // width ÷ height
    std::int16_t phong = 0;
    double smoothing_angle = 45.0;
    double ambient = 0.0;
    float ambient_colour[3] = {1.0F, 1.0F, 1.0F};
    double matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    double projection[3] = {};  // parallel: unit(transformed eye − transformed target)
};
RenderView& render_view();  // the library's one record
void render_view_reset();   // back to the defaults (at load)

// The camera of a scene as it was loaded: view mode bits 1 perspective, 2 front clipping, 4 back
// clipping, 16 front plane not at the eye.
struct SceneView {
    char name[9] = {};  // empty for the current view
    double target[3] = {};
    double eye[3] = {};
    double lens = 50.0;
    double front = 0.0;
    double back = 0.0;
    double twist = 0.0;
    int mode = 0;
    double height = 1.0;
    double aspect = 1.0;
};
SceneView& scene_view();

inline constexpr std::size_t kSceneLightNameSize = 9;
struct SceneLightRec {
    char name[kSceneLightNameSize] = {};
    char kind[9] = {};  // "DIRECTED" distant, "" point, "SPOT" spot, "Parallel" only initialised
    double target[3] = {};
    double position[3] = {};
    double intensity = 1.0;
    float colour[3] = {1.0F, 1.0F, 1.0F};
    double cone_angle = 10.0;
    double cone_delta = 0.0;
    double beam = 0.0;
    float value16 = 0.0F;
    int flags = 672;           // bits 7-8: 0 none, 1 inverse distance, 2 inverse square
    HostName objects[2] = {};  // the selection of the light's linked entities, or null
};
inline constexpr std::size_t kSceneTableNameSize = 12;  // 11 characters
struct SceneLightTable {
    SceneLightRec* lights = nullptr;  // the host heap
    std::int16_t* order = nullptr;    // 0 … count − 1
    char scene[kSceneTableNameSize] = {};
    std::int16_t count = 0;
};
SceneLightTable& scene_light_table();

// Loads the scene `name` (empty for none): its view into the render view, its lights into the
// table. RTNORM, or RTFAULT after a message of group 91.
int rset_load_scene(const char* name);
// void rset_free_tables() (rnd.h): the light records and the index record.

// Checks the camera and builds the viewing matrix: 1, or 0 after alerting the first message of
// group 94.
int view_setup(RenderView& view);
// The view window for an output device of aspect `device_aspect` (width ÷ height).
void view_fit_window(RenderView& view, double device_aspect);
void view_eye_distance(RenderView& view);  // the line of sight and the eye distance
void view_angles(RenderView& view);        // the direction angles from the line of sight

// The crop window's corners (user coordinates) in pixels of an image of `width` × `height` for a
// view of `aspect`: left, top, right, bottom into `pixels`; recorded as two statistics items.
struct CropWindow {
    double corners[2][3];
};
void crop_to_pixels(const CropWindow& crop, const RenderView& view, int width, int height,
                    double aspect, int pixels[4]);
