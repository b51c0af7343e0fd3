// A device and a renderer for tests: they record the calls of their virtual operations and of
// the drawing entries they set, and give renditions something to be built for.
#pragma once

#include <string>
#include <vector>

#include "graphics/zt.h"

namespace zt_test {

// What one image entry call received.
struct ImageCall {
    int entry;
    const ZT_Renderer* user_data;
    ZT_Point3D top_left, bottom_right;
    int row_bytes;
    const void* first_pixel;
    int line_index;  // the line colour index of the rendition the routine received
};

// What one polyline, dot, polytriangle or text entry call received, and of the rendition it
// received: the line colour index, line pattern and background mode and the hard clip (and
// a text call's text).
struct DrawingCall {
    int entry;
    std::vector<ZT_Point3D> points;
    int line_index;
    int line_pattern;
    int line_background;
    ZT_Int_Rectangle hard_clip;
    std::string text;
};

// Calls of start, update_area, device_options_changed, begin_drawing and end_drawing, in order
// ("start", "update 0 639 0 479", "options changed", ...), the image entry calls and the
// polyline and dot entry calls.
struct Recording {
    std::vector<std::string> calls;
    std::vector<ImageCall> images;
    std::vector<DrawingCall> drawings;
};

// Sets entries 23 (DC Polyline), 44 and 45 (the image entries) to recording routines; after
// record_drawing also entries 10 and 26 (2D and DC Polytriangle), 11 (2D Polyline), 19 (2D
// Dot), 39 (DC Dot) and 41 (DC Text), so a test sees what a caller hands to them rather than
// what the standard routines make of it.
class RecordingDevice : public ZT_Device {
  public:
    explicit RecordingDevice(Recording& recording);

    void start() override;
    void update_area(const ZT_Int_Rectangle& area) override;
    void device_options_changed() override;
    void begin_drawing() override;
    void end_drawing() override;
    void record_drawing();

    Recording& recording;
};

// A renderer below a parent that records start and update_area.
class RecordingRenderer : public ZT_Renderer {
  public:
    RecordingRenderer(ZT_Renderer& parent, Recording& recording);

    void start() override;
    void update_area(const ZT_Int_Rectangle& area) override;

    Recording& recording;
};

// The DC polyline routine the recording device sets; it records the call.
void record_polyline(const ZT_Renderer*, const ZT_Rendition*, int, const ZT_Point3D*);

// A device of the given window, established.
void establish_window(ZT_Device& device, int x, int y, int width, int height);

}  // namespace zt_test
