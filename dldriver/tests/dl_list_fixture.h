// What the display-list tests share: a graphics object over the recording device (every
// polyline and dot call recorded), lists made on it, and drawables made from point lists.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "dldriver/dl_drawable_list.h"
#include "graphics/tests/recording_device.h"

inline void PrintTo(const DL_Point& p, std::ostream* out) {
    *out << "(" << p.x << ", " << p.y << ")";
}

namespace dl_test {

using Points = std::vector<DL_Point>;

// Screen {0, 0, 50, 50} over the window {0, 0, 220, 220}: x = 169 maps to exactly 38.5.
inline constexpr DL_Extent kScreen{0, 0, 50, 50};
inline constexpr DL_Extent kWindow{0, 0, 220, 220};

// Colour c has palette index c + 18, so a recorded line index names the colour drawn.
inline int index_of(int colour) {
    return colour + 18;
}

class ListTest : public ::testing::Test {
  protected:
    ListTest();

    // A list of `index` (with its twin) on kScreen and kWindow.
    std::unique_ptr<DL_Drawable_List> make_list(int index = 0);
    // The points of every recorded call, one vector per call.
    std::vector<Points> drawn() const;

    zt_test::Recording recording;
    zt_test::RecordingDevice device{recording};
    DL_Graphics graphics;
};

DL_Drawable* polyline(int colour, const Points& points);
// Stores a polyline of the points in the list.
void add(DL_Drawable_List& list, int colour, const Points& points);
Points points_of(const DL_Drawable& drawable);
// The points of each piece of a chain, in chain order.
std::vector<Points> chain_points(const DL_List_Element* first);
// The drawables of the list's leaves, depth first.
std::vector<const DL_Drawable*> leaves(const DL_Region_Node& node);

}  // namespace dl_test
