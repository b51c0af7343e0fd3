// A recording device that keeps copies of the pixels its image entries receive, for tests of
// the routines that end in those entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/tests/recording_device.h"

namespace zt_test {

// One image entry call, with its area's pixels copied row by row from the top (palette indexes
// for entry 44, whole ZT_RGB32 words for entry 45).
struct CapturedImage {
    int entry;
    ZT_Point3D top_left, bottom_right;
    int row_bytes;
    int width, height;
    std::vector<std::uint32_t> pixels;
    int depth_enabled;  // of the rendition the routine received
    int line_index;     // likewise
};

// The call's corners as "left top right bottom", e.g. "4 20 10 5".
std::string corners(const CapturedImage& image);

class CaptureDevice : public RecordingDevice {
  public:
    explicit CaptureDevice(Recording& recording);

    std::vector<CapturedImage> images;
};

}  // namespace zt_test
