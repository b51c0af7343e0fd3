// Images and their row tables.
#include "graphics/image.h"

#include <cstdlib>
#include <cstring>
#include <new>

// The 0 for an unknown format is what makes the constructor reject it.
int ZT_Image::bytes_per_pixel_of(Format format) {
    switch (format) {
        case FORMAT_INDEX8:
            return 1;
        case FORMAT_16:
            return 2;
        case FORMAT_RGB32:
        case FORMAT_32:
            return 4;
    }
    return 0;
}

ZT_Image::ZT_Image(const ZT_Point3D& origin_, int width_, int height_, Format format_,
                   int row_bytes_, void* pixels_, int use_in_place)
    : origin(origin_),
      width(width_),
      height(height_),
      row_bytes(row_bytes_),
      format(format_),
      bytes_per_pixel(static_cast<std::int8_t>(bytes_per_pixel_of(format_))) {
    // The pointers are still null here, and height 0 keeps loops over the rows from touching them.
    if (bytes_per_pixel == 0 || width < 1 || height < 1) {
        height = 0;
        return;
    }
    // Five two-byte pixels take 10 bytes, and (10 + 7) / 8 * 8 gives 16.
    if (row_bytes == 0) row_bytes = (width * bytes_per_pixel + 7) / 8 * 8;
    const std::size_t size = static_cast<std::size_t>(row_bytes) * static_cast<std::size_t>(height);
    if (pixels_ != nullptr && use_in_place != 0) {
        pixels = static_cast<std::uint8_t*>(pixels_);
        pixels_borrowed = use_in_place;
    } else {
        pixels = static_cast<std::uint8_t*>(std::malloc(size));
        // The source must have the same row_bytes, padding included, because the block is copied
        // whole.
        if (pixels != nullptr && pixels_ != nullptr) std::memcpy(pixels, pixels_, size);
    }
    rows = new (std::nothrow) std::uint8_t*[height];
    y_rows = new (std::nothrow) std::uint8_t*[height];
    // Any one failure discards the other allocations too, so an image has either both tables and
    // pixels or none of them.
    if (pixels == nullptr || rows == nullptr || y_rows == nullptr) {
        drop_pixels();
        return;
    }
    for (int i = 0; i < height; ++i) {
        rows[i] = pixels + static_cast<std::ptrdiff_t>(i) * row_bytes;
        y_rows[height - 1 - i] = rows[i];
    }
}

ZT_Image::~ZT_Image() {
    drop_pixels();
}

void ZT_Image::drop_pixels() {
    // free matches the malloc in the constructor; borrowed pixels are left to their owner.
    if (pixels_borrowed == 0) std::free(pixels);
    delete[] rows;
    delete[] y_rows;
    pixels = nullptr;
    rows = y_rows = nullptr;
    height = 0;
}
