// What the render records' routines remember of the drawing and the values they applied.
#pragma once

#include <string>

#include "render/frame/rnd.h"

inline constexpr int kRememberedOptions = 4;  // renderer kinds 30, 40, 50 and 60

struct RecordState {
    HostName preferences[2] = {};
    HostName options[kRememberedOptions][2] = {};
};
RecordState& rrec_state();
// Message (61, number) with the host's error number.
void rrec_print_error(int number);

// The preference values the module applies beside those the output layer reads (pref_items.h).
struct PreferenceSettings {
    int renderer = 30;
    int destination = 20;
    int selection = 10;
    double icon_scale = 1.0;
    bool finishes = true;
    double global_finish[4] = {0.3, 0.7, 0.0, 10.0};
    double ambient = 0.3;
    bool shadows = false;
    bool skip_dialog = false;
    double ambient_colour[3] = {1.0, 1.0, 1.0};
    double smooth_angle = 45.0;
    int subsample = 1;
    bool crop_window = false;
    std::string north_system = "WCS";
    float north_angle = 0.0F;
};
PreferenceSettings& pref_settings();

// The option values of the renderers, copied from their option records.
struct ScanRayOptions {
    int antialias = 2;
    int texture_sampling = 2;
    double shadow_bias[2] = {2.0, 4.0};
    int adaptive = 0;
    double contrast = 0.03;
    int ray_depth = 3;
    double ray_threshold = 0.03;
};
struct RendererOptions {
    int shading_switches[5] = {0, 1, 1, 1, 0};
    bool phong = false;
    bool discard_back_faces = false;
    bool negative_back_normals = true;
    int renderer_switch = 1;
    double tolerances[2] = {0.0001, 0.0001};
    // The lights' attenuation coefficients (pref_light_falloff): inverse square, inverse linear.
    double inverse_square = 0.0;
    double inverse_linear = 1.0;
    ScanRayOptions scanline;
    ScanRayOptions raytrace;
};
RendererOptions& renderer_options();
