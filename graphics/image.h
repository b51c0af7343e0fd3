// ZT_Image: a counted block of pixel rows in one of four formats, with two row tables so that
// routines address rows in memory order (rows, top first) or by device y (y_rows, bottom
// first: y_rows[y] == rows[height - 1 - y]).
//
//   format  pixel                      bytes  drawn by action entry
//   1       palette index (8 bits)     1      44 DC Index8 Image
//   2       ZT_RGB32                   4      45 DC RGB32 Image
//   3       two-byte pixel             2      46
//   4       four-byte pixel            4      47
#pragma once

#include <cstdint>

#include "graphics/counted.h"
#include "graphics/geometry.h"

class ZT_Image : public ZT_Counted {
  public:
    enum Format : std::int32_t {
        FORMAT_INDEX8 = 1,
        FORMAT_RGB32 = 2,
        FORMAT_16 = 3,
        FORMAT_32 = 4,
    };

    // `row_bytes` 0 means width x bytes per pixel rounded up to a multiple of 8. With pixels
    // and `use_in_place` non-zero the image uses the caller's pixels (which must outlive it);
    // otherwise it owns a new block of row_bytes x height bytes, copied from the given pixels
    // or left uninitialised. A format outside 1 to 4, a size below 1 or a block that cannot be
    // allocated leave an image of no pixels (pixels null, height 0).
    ZT_Image(const ZT_Point3D& origin, int width, int height, Format format, int row_bytes,
             void* pixels, int use_in_place);
    ZT_Image(const ZT_Image&) = delete;
    ZT_Image& operator=(const ZT_Image&) = delete;
    ~ZT_Image() override;

    static int bytes_per_pixel_of(Format format);  // 0 outside 1 to 4

    ZT_Point3D origin;  // device position of the top-left pixel
    std::uint8_t* pixels = nullptr;
    std::uint8_t** rows = nullptr;    // memory row i, top first
    std::uint8_t** y_rows = nullptr;  // by device y from the bottom
    std::int32_t width;
    std::int32_t height;
    std::int32_t row_bytes;
    Format format;
    std::int8_t bytes_per_pixel;
    std::int32_t pixels_borrowed = 0;  // non-zero: pixels belong to the caller

  private:
    void drop_pixels();
};
