// The render command's front end: it times the phases of a rendering, prepares the output
// device, turns the render view and the scene lights into the scan-line core's records, selects
// the objects, has the geometry stage feed their polygons into the core, and writes the image
// through the device rows.
#pragma once

#include <cstdint>

#include "render/data/material.h"
#include "render/output/rout.h"
#include "render/pipeline/geometry_stage.h"
#include "render/pipeline/scan.h"

// The front end's module state, one rendering at a time.
struct FrontState {
    long polygons = 0;
    ScanMaterialHandle material = nullptr;  // the current one
    ScanMaterialHandle default_material = nullptr;
    ScanView view{};
    ScanImage image{};
    ScanOptions options{};
    std::uint32_t background = 0;  // red, green, blue bytes and a 0 mark byte
    std::uint32_t* row = nullptr;  // one pixel per image column
    int subsample = 1;
    int spinner = 0;               // 0..3 into "|/-\\"
    bool rendering = false;        // the render-busy flag
    HostName remembered[2] = {};   // the empty selection of the last rendering
    // The material preview's dialog and image tile while feed_render_sample runs.
    QelDialog preview_dialog = 0;
    const char* preview_tile = nullptr;
};
FrontState& front_state();

// The render command (dispatch code 1004 with the scan-line renderer): reports by messages.
void feed_render();
// The geometry stage's polygon callback: the core's result (0, or -1 to stop).
int feed_polygon(const GeomPolygon* polygon, const GeomNormals* normals);
// The polygon vertex that goes to the core at position `k` of `n`: in order (a strip of more
// than four as n-1, 0, n-2, 1, …) with the winding flag clear, reversed (strips 0, n-1, 1,
// n-2, …) with it set.
int feed_source_vertex(int k, int n, bool reversed);
// Renders the sample sphere with `material` into the image tile `tile` of `dialog`, with its
// progress in the dialog's tile "error".
void feed_render_sample(const Material* material, QelDialog dialog, const char* tile);

// The core's record of a material with the object colour `colour` (null: none); the default when
// `material` is null or has none.
ScanMaterialHandle front_register_material(const Material* material, const double* colour);
// The device's background as a row pixel: red, green, blue bytes and a 0 mark byte.
std::uint32_t front_background_pixel(const DeviceInfo& device);
// The finish of a rendering: the core ended, the row buffer freed, the break state cleared and
// the ending message of `result`.
void front_finish(FrontState& state, int result);
// A hard-copy device asks for its output file with the timers stopped: 0, or -5001 when it was
// refused. The name given is recorded among the statistics, labelled (64,25).
int front_ask_output_file();
// Prepares a rendering of renderer kind `kind`: 0, or -5001 after its message.
int front_prepare(int kind);
// The next spinner character.
char front_spin();

// A row of pixels (red, green, blue and a mark from the low byte) as the devices take them:
// blue, green, red and a 0 byte each.
void front_device_order(const std::uint32_t* row, int width, unsigned char* pixels);
// The device path's output callbacks (render_device_rows.cpp).
int front_open_rows(ScanImage* image);
int front_put_row(ScanImage* image, int row, int height);
int front_close_rows(ScanImage* image);
