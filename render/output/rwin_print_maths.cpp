/*
 * Brightens colours for printing and computes where an image lies in the print preview, on the
 * joined pages and on one page. Colours go through HSV, where the value byte is replaced from a
 * shared table that rwin_gamma_init must fill first. Geometry runs from a preview box, changed by
 * dragging, to surface units and then to a source and destination part for each page. Apart from
 * the table, results depend only on what the caller passes.
 */
#include "render/output/rwin_print_maths.h"

#include <algorithm>
#include <cmath>

namespace {

// All zero until rwin_gamma_init has run; until then each brightened colour comes out black.
unsigned char g_gamma[256];
constexpr int kSmallestSide = 16;  // twice the handle size

std::uint32_t kind_of(std::uint32_t colour) {
    return colour >> 24;
}

// The colour's red-green-blue part with its value byte taken through the table.
std::uint32_t brightened_rgb(std::uint32_t colour) {
    const std::uint32_t hsv = rwin_rgb_to_hsv(colour & 0xFFFFFF);
    // Only the value byte changes, so a grey stays grey: value 128 becomes 190.
    const std::uint32_t value = static_cast<std::uint32_t>(rwin_gamma_entry(
        static_cast<int>(hsv >> 24)));
    return rwin_hsv_to_rgb((hsv & 0xFFFFFF) | (value << 24));
}

void brighten_entry(RwinPaletteEntry& entry) {
    const std::uint32_t rgb = brightened_rgb(entry.red | (entry.green << 8) |
                                             (static_cast<std::uint32_t>(entry.blue) << 16));
    entry = {static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(rgb >> 8),
             static_cast<std::uint8_t>(rgb >> 16), 0};
}

}  // namespace

void rwin_gamma_init() {
    double x = 1.0;
    for (int i = 0; i < 256; ++i) {
        const double entry = std::ceil(255.0 * std::log10(x));
        // The repeated additions can leave the last x slightly above 10, where the ceiling is 256;
        // without the clamp the cast would wrap that to 0. Entry 1 is 3.84 rounded up to 4.
        g_gamma[i] = static_cast<unsigned char>(std::clamp(entry, 0.0, 255.0));
        x += 9.0 / 255.0;
    }
}

int rwin_gamma_entry(int value) {
    return g_gamma[value & 0xFF];
}

std::uint32_t rwin_rgb_to_hsv(std::uint32_t colour) {
    const float red = static_cast<float>(colour & 0xFF) / 255.0f;
    const float green = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    const float blue = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    const float largest = std::max({red, green, blue});
    const float smallest = std::min({red, green, blue});
    const float saturation = largest == 0.0f ? 0.0f : (largest - smallest) / largest;
    int hue = -1;
    // A nonzero saturation means the spread is not zero either. Greys skip the division and keep
    // hue -1.
    if (saturation != 0.0f) {
        const float spread = largest - smallest;
        const float rc = (largest - red) / spread, gc = (largest - green) / spread,
                    bc = (largest - blue) / spread;
        // The largest component picks the base angle, the other two the offset from it. Red 255
        // with blue 128 gives 0.498 - 1 = -0.502, or -30.1 degrees, which wraps to 329.9 and is
        // cut to 329.
        float h = red == largest ? bc - gc : green == largest ? 2.0f + rc - bc : 4.0f + gc - rc;
        h *= 60.0f;
        if (h < 0.0f) h += 360.0f;
        hue = static_cast<int>(h);
    }
    const auto value_byte = static_cast<std::uint32_t>(largest * 255.0f);
    const auto saturation_byte = static_cast<std::uint32_t>(saturation * 255.0f);
    // The unsigned 16-bit cast stops hue -1 from sign-extending over the saturation and value
    // bytes.
    return (value_byte << 24) | (saturation_byte << 16) |
           static_cast<std::uint16_t>(static_cast<std::int16_t>(hue));
}

std::uint32_t rwin_hsv_to_rgb(std::uint32_t hsv) {
    const float v = static_cast<float>(hsv >> 24) / 255.0f;
    const float s = static_cast<float>((hsv >> 16) & 0xFF) / 255.0f;
    int hue = static_cast<std::int16_t>(hsv & 0xFFFF);
    if (hue == 360) hue = 0;
    float red = v, green = v, blue = v;
    if (s != 0.0f) {
        const float h = static_cast<float>(hue) / 60.0f;
        // Hue 329 gives sector 5 and fraction 0.483, so with full value and saturation blue is
        // 131. floor puts a hue of -1 in sector -1 and so in the default, where a plain cast would
        // make it sector 0.
        const int i = static_cast<int>(std::floor(h));
        const float f = h - static_cast<float>(i);
        const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
        switch (i) {
            case 0: red = v, green = t, blue = p; break;
            case 1: red = q, green = v, blue = p; break;
            case 2: red = p, green = v, blue = t; break;
            case 3: red = p, green = q, blue = v; break;
            case 4: red = t, green = p, blue = v; break;
            case 5: red = v, green = p, blue = q; break;
            default: red = green = blue = 0; break;
        }
    }
    const auto byte = [](float component) {
        return static_cast<std::uint32_t>(component * 255.0f) & 0xFF;
    };
    return byte(red) | (byte(green) << 8) | (byte(blue) << 16);
}

void rwin_brighten_colour(std::uint32_t* colour, RwinPalette& palette) {
    const std::uint32_t kind = kind_of(*colour);
    // For kind 1 the index in *colour stays and the palette changes instead; kinds above 2 leave
    // both alone.
    if (kind == 0 || kind == 2) {
        *colour = (kind << 24) | brightened_rgb(*colour);
    } else if (kind == 1) {
        brighten_entry(palette.entries[*colour & 0xFF]);
    }
}

RwinPalette rwin_brighten_palette(const RwinPalette& palette) {
    RwinPalette copy = palette;
    copy.version = 0x300;
    copy.count = 256;
    for (RwinPaletteEntry& entry : copy.entries) brighten_entry(entry);
    return copy;
}

int rwin_print_tiles_limit(int page_side) {
    // Keeps the whole surface side within a signed 16-bit coordinate: a page side of 3000 allows
    // 10 pages, 30000 units.
    return page_side > 0 ? 32767 / page_side : 1;
}

void rwin_preview_fit(int columns, int rows, int page_width, int page_height, int area_width,
                      int area_height, int& width, int& height) {
    const long long surface_width = static_cast<long long>(columns) * page_width;
    const long long surface_height = static_cast<long long>(rows) * page_height;
    // Full width is tried first. A 4000 x 3000 surface in a 200 x 100 area would be 150 high, so
    // the height becomes 100 and the width 133. Neither columns nor page_width may be 0.
    width = area_width;
    height = static_cast<int>(surface_height * area_width / surface_width);
    if (area_height < height) {
        height = area_height;
        width = static_cast<int>(surface_width * area_height / surface_height);
    }
}

RwinBox rwin_preview_image(int area_width, int area_height, int image_width, int image_height) {
    // Dropping the signs gives negative image extents a positive box too; image_width must not be
    // 0.
    const long long w = std::abs(image_width), h = std::abs(image_height);
    RwinBox box{0, 0, area_width, static_cast<int>(area_width * h / w)};
    if (box.bottom > area_height) {
        box.bottom = area_height;
        box.right = static_cast<int>(w * area_height / h);
    }
    return box;
}

void rwin_drag(RwinDrag& drag, int handle, int x, int y, int width, int height, int grip_x,
               int grip_y) {
    RwinBox& b = drag.box;
    const int aw = drag.aspect_width, ah = drag.aspect_height;
    // Reads the box by reference, so call it only after left or right has moved.
    const auto height_for = [&] { return (b.right - b.left) * ah / aw; };
    // A corner keeps the proportion, so its narrowest width leaves the height at 16 too.
    const int corner_side = std::max(kSmallestSide, (kSmallestSide * aw + ah - 1) / ah);
    switch (handle) {
        case 0:
            // Corners follow x alone. The outer max stops left where the height would push top
            // above 0, and it wins over the smallest width. From box (0, 0, 100, 50) with
            // proportion 2 : 1, x = 30 gives left 30, height 35 and top 15.
            b.left = std::max(b.right - b.bottom * aw / ah,
                              std::min(b.right - corner_side, std::max(x, 0)));
            b.top = b.bottom - height_for();
            break;
        case 1: b.top = std::min(b.bottom - kSmallestSide, std::max(y, 0)); break;
        case 2:
            b.right = std::min(b.left + b.bottom * aw / ah,
                               std::max(b.left + corner_side, std::min(x, width)));
            b.top = b.bottom - height_for();
            break;
        case 3: b.right = std::max(b.left + kSmallestSide, std::min(x, width)); break;
        case 4:
            b.right = std::min(b.left + (height - b.top) * aw / ah,
                               std::max(b.left + corner_side, std::min(x, width)));
            b.bottom = b.top + height_for();
            break;
        case 5: b.bottom = std::max(b.top + kSmallestSide, std::min(y, height)); break;
        case 6:
            b.left = std::max(b.right - (height - b.top) * aw / ah,
                              std::min(b.right - corner_side, std::max(x, 0)));
            b.bottom = b.top + height_for();
            break;
        case 7: b.left = std::min(b.right - kSmallestSide, std::max(x, 0)); break;
        case 8: {
            // The size is saved first, because width() and height() change as soon as left and top
            // move.
            const int w = b.width(), h = b.height();
            b.left = std::min(std::max(x - grip_x, 0), width - w);
            b.top = std::min(std::max(y - grip_y, 0), height - h);
            b.right = b.left + w;
            b.bottom = b.top + h;
            break;
        }
        default: return;
    }
    if (handle % 2 == 1 && handle < 8) {
        // Later corner drags divide by both of these; the dragged side is at least 16 here.
        drag.aspect_width = b.width();
        drag.aspect_height = b.height();
    }
}

int rwin_print_scroll(int position, int low, int high, int code, int thumb) {
    switch (code) {
        case rwin_scroll_code::kLineUp: return std::max(low, position - 1);
        case rwin_scroll_code::kLineDown: return std::min(high, position + 1);
        case rwin_scroll_code::kPageUp:
            // Goes to the multiple of 10 at or below position - 10, so 25 gives 10. Division
            // truncates towards zero: 7 gives -3 / 10 = 0, and the extra 10 makes that -10 before
            // low applies.
            return std::max(low, (position - 10) / 10 * 10 - ((position - 10) % 10 < 0 ? 10 : 0));
        case rwin_scroll_code::kPageDown: return std::min(high, (position / 10 + 1) * 10);
        case rwin_scroll_code::kThumbPosition:
        case rwin_scroll_code::kThumbTrack: return std::clamp(thumb, low, high);
        default: return position;
    }
}

RwinBox rwin_surface_rect(const RwinBox& preview, int columns, int rows, int page_width,
                          int page_height, int area_width, int area_height) {
    const long long across = static_cast<long long>(columns) * page_width;
    const long long down = static_cast<long long>(rows) * page_height;
    // Each edge is scaled by itself, so one on the page area's border lands exactly on the
    // surface's border. Neither area side may be 0.
    return {static_cast<int>(across * preview.left / area_width),
            static_cast<int>(down * preview.top / area_height),
            static_cast<int>(across * preview.right / area_width),
            static_cast<int>(down * preview.bottom / area_height)};
}

bool rwin_print_tile(int column, int row, int page_width, int page_height, const RwinBox& image,
                     int image_width, int image_height, RwinTile& tile) {
    const RwinBox page{column * page_width, row * page_height, (column + 1) * page_width,
                       (row + 1) * page_height};
    const RwinBox part{std::max(page.left, image.left), std::max(page.top, image.top),
                       std::min(page.right, image.right), std::min(page.bottom, image.bottom)};
    // Without overlap the tile is left untouched and no division is reached.
    if (part.width() <= 0 || part.height() <= 0 || image.width() <= 0 || image.height() <= 0) {
        return false;
    }
    const long long w = image_width, h = image_height;
    // With pages 1000 wide, column 1, an image from 500 to 2500 and image_width 400, the visible
    // part starts at 500 x 400 / 2000 = 100 in the source and is 200 wide.
    tile.source_x = static_cast<int>(std::max(0, part.left - image.left) * w / image.width());
    tile.source_y = static_cast<int>(std::max(0, part.top - image.top) * h / image.height());
    tile.source_width = static_cast<int>(part.width() * w / image.width());
    tile.source_height = static_cast<int>(part.height() * h / image.height());
    tile.destination = {part.left - page.left, part.top - page.top, part.right - page.left,
                        part.bottom - page.top};
    return true;
}
