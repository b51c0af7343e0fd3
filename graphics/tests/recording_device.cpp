// The recording test device and renderer.
#include "graphics/tests/recording_device.h"

namespace zt_test {
namespace {

// Writes the edges in the order left, right, bottom, top, so {0, 639, 0, 479} becomes "update 0
// 639 0 479". The device and the child renderer both build their entry from this text, and tests
// compare it literally.
std::string area_text(const ZT_Int_Rectangle& a) {
    return "update " + std::to_string(a.left) + " " + std::to_string(a.right) + " " +
           std::to_string(a.bottom) + " " + std::to_string(a.top);
}

// The entry number is a template argument because a routine isn't told which entry called it; each
// instantiation carries its own. Pixel only fits the pointer type to the entry, as the record
// keeps a const void*.
template <int Entry, class Pixel>
void record_image(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                  const ZT_Point3D* top_left, const ZT_Point3D* bottom_right, int row_bytes,
                  const Pixel* pixels) {
    // The cast needs the renderer's device to be a RecordingDevice. Recording through a const
    // pointer compiles because recording is a reference member.
    const auto* device = static_cast<const RecordingDevice*>(renderer->device);
    // The corners are copied, but of the pixels just the address is kept, so a test may read
    // through first_pixel only while the caller's buffer lives. The values follow the field order
    // of ImageCall.
    device->recording.images.push_back({Entry, renderer, *top_left, *bottom_right, row_bytes,
                                        pixels, rendition->line().color.index});
}

// The common end of the polyline, dot, polytriangle and text routines. The points are copied into
// the record, so it outlives the caller's array; a count of 0 gives an empty list.
void record_drawing_call(const ZT_Renderer* renderer, const ZT_Rendition* rendition, int entry,
                         int count, const ZT_Point3D* points) {
    const auto* device = static_cast<const RecordingDevice*>(renderer->device);
    // The last field, the text, starts empty; record_text fills it in afterwards.
    device->recording.drawings.push_back({entry,
                                          {points, points + count},
                                          rendition->line().color.index,
                                          rendition->line().pattern,
                                          rendition->line().background_mode,
                                          rendition->transform().hard_clip,
                                          {}});
}

// A dot is stored as a list of one point, so a single record type serves dots and polylines alike.
template <int Entry>
void record_dot(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                const ZT_Point3D* point) {
    record_drawing_call(renderer, rendition, Entry, 1, point);
}

// Unpacks the object into count and points, which gives a 2D call the same form of record as a DC
// call.
void record_2d_polyline(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                        const ZT_Polyline* polyline) {
    record_drawing_call(renderer, rendition, ZT_ACTION_2D_POLYLINE, polyline->count,
                        polyline->points);
}

void record_2d_polytriangle(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                            const ZT_Polytriangle* strip) {
    record_drawing_call(renderer, rendition, ZT_ACTION_2D_POLYTRIANGLE, strip->count,
                        strip->points);
}

void record_dc_polytriangle(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                            int count, const ZT_Point3D* points) {
    record_drawing_call(renderer, rendition, ZT_ACTION_DC_POLYTRIANGLE, count, points);
}

void record_text(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                 const ZT_Point3D* point, const ZT_String* text) {
    // The record must be pushed first, since the text below is written into the newest one.
    record_drawing_call(renderer, rendition, ZT_ACTION_DC_TEXT, 1, point);
    const auto* device = static_cast<const RecordingDevice*>(renderer->device);
    // Copies by length, so the text needs no terminating zero and may contain one.
    device->recording.drawings.back().text.assign(text->text, text->length);
}

}  // namespace

void record_polyline(const ZT_Renderer* renderer, const ZT_Rendition* rendition, int count,
                     const ZT_Point3D* points) {
    record_drawing_call(renderer, rendition, ZT_ACTION_DC_POLYLINE, count, points);
}

// Keeps a reference, so the Recording must outlive the device. The entries not set here keep their
// routines until record_drawing is called. The window extent includes both ends: 0 to 1023 by 0 to
// 767 is 1024 by 768 pixels.
RecordingDevice::RecordingDevice(Recording& recording_) : recording(recording_) {
    actions[ZT_ACTION_DC_POLYLINE].set<ZT_ACTION_DC_POLYLINE>(this, &record_polyline);
    actions[ZT_ACTION_DC_INDEX8_IMAGE].set<ZT_ACTION_DC_INDEX8_IMAGE>(
        this, &record_image<ZT_ACTION_DC_INDEX8_IMAGE, std::uint8_t>);
    actions[ZT_ACTION_DC_RGB32_IMAGE].set<ZT_ACTION_DC_RGB32_IMAGE>(
        this, &record_image<ZT_ACTION_DC_RGB32_IMAGE, ZT_RGB32>);
    // The screen the device stands for.
    physical.set_window_extent({0, 1023, 0, 767});
    physical.set_buffer_depth(16);
}

// Must be called before the drawing a test wants to see at these entries. Nothing here puts the
// earlier routines back.
void RecordingDevice::record_drawing() {
    actions[ZT_ACTION_2D_POLYLINE].set<ZT_ACTION_2D_POLYLINE>(this, &record_2d_polyline);
    actions[ZT_ACTION_2D_DOT].set<ZT_ACTION_2D_DOT>(this, &record_dot<ZT_ACTION_2D_DOT>);
    actions[ZT_ACTION_DC_DOT].set<ZT_ACTION_DC_DOT>(this, &record_dot<ZT_ACTION_DC_DOT>);
    actions[ZT_ACTION_2D_POLYTRIANGLE].set<ZT_ACTION_2D_POLYTRIANGLE>(this,
                                                                      &record_2d_polytriangle);
    actions[ZT_ACTION_DC_POLYTRIANGLE].set<ZT_ACTION_DC_POLYTRIANGLE>(this,
                                                                      &record_dc_polytriangle);
    actions[ZT_ACTION_DC_TEXT].set<ZT_ACTION_DC_TEXT>(this, &record_text);
}

void RecordingDevice::start() {
    recording.calls.push_back("start");
}

void RecordingDevice::update_area(const ZT_Int_Rectangle& area) {
    recording.calls.push_back(area_text(area));
}

void RecordingDevice::device_options_changed() {
    recording.calls.push_back("options changed");
}

void RecordingDevice::begin_drawing() {
    recording.calls.push_back("begin");
}

void RecordingDevice::end_drawing() {
    recording.calls.push_back("end");
}

// Given the same Recording as its parent's device, it adds to the same list, so a test can check
// the order of calls between the two. The "child" prefix tells them apart.
RecordingRenderer::RecordingRenderer(ZT_Renderer& parent, Recording& recording_)
    : ZT_Renderer(parent), recording(recording_) {}

void RecordingRenderer::start() {
    recording.calls.push_back("child start");
}

void RecordingRenderer::update_area(const ZT_Int_Rectangle& area) {
    recording.calls.push_back("child " + area_text(area));
}

// The origin and size are written to the requested options first, so that they are in place when
// establish runs.
void establish_window(ZT_Device& device, int x, int y, int width, int height) {
    device.requested.set_window_origin({x, y});
    device.requested.set_window_size({width, height});
    device.establish();
}

}  // namespace zt_test
