// The Encapsulated PostScript writer: the image as hexadecimal samples of `image` (1 bit or
// grey) or `colorimage` (red, green, blue), placed on a 612 x 792 point page.
//
//   scale > 0   printed width `scale` points, centred on the page
//   scale -1    fitted into 522 x 756 points, x centred on 594 and y on 792
//   scale 0     one point a pixel at the origin
// In landscape the page is turned (612 0 translate, 90 rotate) before the image is placed, and
// the bounding box is that of the turned image.
#include <algorithm>
#include <cstdio>

#include "render/output/image_writers.h"

namespace {
constexpr int kGreyPerLine = 36;    // two hexadecimal digits each
constexpr int kColourPerLine = 13;  // six digits each
constexpr char kHexDigits[] = "0123456789ABCDEF";

struct Placement {
    double x0 = 0, y0 = 0, width = 0, height = 0;
};

Placement place(int scale, int w, int h) {
    Placement p;
    if (scale > 0) {
        const double k = static_cast<double>(scale) / w;
        p.width = k * w, p.height = k * h;
        p.x0 = (612 - p.width) / 2, p.y0 = (792 - p.height) / 2;
    } else if (scale == -1) {
        const double k = std::min(522.0 / w, 756.0 / h);
        p.width = k * w, p.height = k * h;
        p.x0 = (594 - p.width) / 2, p.y0 = (792 - p.height) / 2;
    } else {
        p.width = w, p.height = h;
    }
    return p;
}

void put_hex(ImgwOutput& out, unsigned value) {
    out.put_byte(kHexDigits[value >> 4 & 0xF]);
    out.put_byte(kHexDigits[value & 0xF]);
}
}  // namespace

WriterError imgw_eps(ImgwOutput& out, int depth, bool grey, bool landscape, int scale,
                     const ImagePalette& palette, const PixelFetch& fetch) {
    const bool palette_colours = depth == 8 && !grey;
    const WriterError refused =
        imgw_check_image(fetch, depth, {1, 8, 24, 32}, palette_colours, palette);
    if (refused != WriterError::none) return refused;
    if (scale < -1) return WriterError::scale;
    if (depth == 8 && grey != (fetch.kind() == FetchKind::grey)) return WriterError::fetch;
    const int w = fetch.width(), h = fetch.height();
    const Placement p = place(scale, w, h);
    const bool one_channel = depth == 1 || grey;
    const int row_bytes = depth == 1 ? (w + 7) / 8 : one_channel ? w : 3 * w;
    int box[4] = {static_cast<int>(p.x0), static_cast<int>(p.y0), static_cast<int>(p.x0 + p.width),
                  static_cast<int>(p.y0 + p.height)};
    if (landscape) {
        // (x, y) of the turned page lands at (612 - y, x).
        const int turned[4] = {612 - box[3], box[0], 612 - box[1], box[2]};
        std::copy(turned, turned + 4, box);
    }
    out.put_text("%!PS-Adobe-2.0 EPSF-2.0\n");
    out.put_text("%%Creator: VELMORAN ORBEL PIXOUT raster file export\n");
    out.put_format("%%%%Title: %s.ps\n", out.base_name());
    out.put_text("%%Pages: 1\n");
    out.put_format("%%%%BoundingBox: %d %d %d %d\n", box[0], box[1], box[2], box[3]);
    out.put_text("%%EndComments\n%%EndProlog\n%%Page 1 1\n");
    out.put_format("/picstr %d string def\n", row_bytes);
    out.put_text("gsave\n");
    if (landscape) out.put_text("612 0 translate\n90 rotate\n");
    out.put_format("%g %g translate\n", p.x0, p.y0);
    out.put_format("%g %g scale\n", p.width, p.height);
    out.put_format("%d %d %d\n", w, h, depth == 1 ? 1 : 8);
    out.put_format("[ %d 0 0 -%d 0 %d ]\n", w, h, h);
    out.put_text("{ currentfile picstr readhexstring pop }\n");
    out.put_text(one_channel ? "image\n" : "false 3\ncolorimage\n");

    std::vector<unsigned char> bits(static_cast<std::size_t>(w + 7) / 8);
    const int per_line = one_channel ? kGreyPerLine : kColourPerLine;
    for (int row = 0; row < h && !out.failed(); ++row) {
        const int items =
            depth == 1 ? static_cast<int>(imgw_pack_bits(fetch, row, bits.data(), false)) : w;
        for (int i = 0; i < items; ++i) {
            if (depth == 1) {
                put_hex(out, bits[static_cast<std::size_t>(i)]);
            } else if (grey) {
                put_hex(out, fetch.pixel(i, row) & 0xFF);
            } else {
                const std::uint32_t value = fetch.pixel(i, row);
                if (depth == 8) {
                    put_hex(out, palette.red[value & 0xFF]);
                    put_hex(out, palette.green[value & 0xFF]);
                    put_hex(out, palette.blue[value & 0xFF]);
                } else {
                    put_hex(out, value >> 16 & 0xFF);
                    put_hex(out, value >> 8 & 0xFF);
                    put_hex(out, value & 0xFF);
                }
            }
            if ((i + 1) % per_line == 0 && i + 1 < items) out.put_byte('\n');
        }
        out.put_byte('\n');
    }
    out.put_text("\ngrestore\nshowpage\n%%Trailer\n");
    return imgw_finish(out);
}
