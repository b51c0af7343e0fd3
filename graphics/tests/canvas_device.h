// A device for tests of the standard drawing routines: its image entries (44, 45) paint what
// they receive into a grid of pixels that counts the writes to each pixel, and any entry can be
// made to log its calls (and pass them on to the routine it held, or not).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/zt.h"

namespace zt_test {

// One logged entry call: points given by address (count of them for point arrays, one for
// dots, centre and radii for ellipses), the first colour (all of them for the Gouraud entries
// 25 and 28), and the scalar arguments in order (counts, flags, bounds, angles).
struct EntryCall {
    int entry;
    std::vector<ZT_Point3D> points;
    std::vector<ZT_RGB32> colours;
    std::vector<double> values;
};

struct CanvasPixel {
    std::uint32_t colour = 0;  // ZT_RGB32 word (entry 45) or palette index (entry 44)
    int writes = 0;
    float depth = 0.0f;  // of the image's left end
};

// The window {0, width - 1, 0, height - 1}, established, buffer depth 16.
class CanvasDevice : public ZT_Device {
  public:
    CanvasDevice(int width, int height);

    void start() override {}
    void update_area(const ZT_Int_Rectangle&) override {}
    void device_options_changed() override {}
    void begin_drawing() override {}
    void end_drawing() override {}

    // Entry `Index` logs its calls into `calls`, then calls its former routine when `forward`.
    template <int Index>
    void log(bool forward);

    const CanvasPixel& at(int x, int y) const { return pixels[y * width + x]; }
    // "x,y" of every pixel written, row by row from the bottom.
    std::vector<std::string> covered() const;
    // The calls of one entry.
    std::vector<EntryCall> calls_of(int entry) const;

    int width, height;
    std::vector<CanvasPixel> pixels;
    int outside_writes = 0;  // pixels written outside the grid
    std::vector<EntryCall> calls;
    ZT_Action_Entry former[ZT_ACTION_COUNT];
    bool forwards[ZT_ACTION_COUNT] = {};
};

// The grid of the pixels written (1 once, 2 or more as "2"), for readable failures.
std::string picture(const CanvasDevice& canvas);

// ---- Logging ---------------------------------------------------------------------------------

// `count` is the last count seen (1 before any); colours are read one per point when
// `per_point`, else one.
void record_argument(EntryCall& call, int& count, bool per_point, int value);
void record_argument(EntryCall& call, int& count, bool per_point, float value);
void record_argument(EntryCall& call, int& count, bool per_point, const ZT_Point3D* points);
void record_argument(EntryCall& call, int& count, bool per_point, const ZT_RGB32* colours);
template <class T>
void record_argument(EntryCall&, int&, bool, const T*) {}

template <int Index, class Routine>
struct Logger;
template <int Index, class... Arguments>
struct Logger<Index, void (*)(const ZT_Renderer*, const ZT_Rendition*, Arguments...)> {
    static void routine(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                        Arguments... arguments) {
        auto& canvas =
            const_cast<CanvasDevice&>(static_cast<const CanvasDevice&>(*renderer->device));
        EntryCall call{Index, {}, {}, {}};
        int count = 1;
        constexpr bool per_point =
            Index == ZT_ACTION_DC_GOURAUD_POLYLINE || Index == ZT_ACTION_DC_GOURAUD_POLYTRIANGLE;
        (record_argument(call, count, per_point, arguments), ...);
        canvas.calls.push_back(std::move(call));
        if (canvas.forwards[Index]) {
            const ZT_Action_Entry& former = canvas.former[Index];
            former.routine<Index>()(former.user_data, rendition, arguments...);
        }
    }
};

template <int Index>
void CanvasDevice::log(bool forward) {
    former[Index] = actions[Index];
    forwards[Index] = forward;
    actions[Index].set<Index>(this, &Logger<Index, ZT_Action_Routine<Index>>::routine);
}

}  // namespace zt_test
