// The fourteen image writers of the file-output device. Each reads the image through a
// PixelFetch (row 0 the top row) and writes into an ImgwOutput; each checks its whole input
// before the first byte and answers WriterError::none, a refusal (nothing written), or
// WriterError::write when the sink failed (the writer stops there).
//
// Common rules: width and height 1..32767; the file depth must be one the format writes and
// the fetch of the kind that depth needs (image_output.h); palette formats need the palette.
//
//   writer      depths         order and layout (headers in the writer's own file)
//   pbm         1              text "0"/"1" or packed bits; 1 is black, so a white pixel is 0
//   pgm         8              text or one byte a pixel
//   ppm         8, 24, 32      red, green, blue; depth 8 through the palette
//   x11         1, 8           XWD version 7, one byte a pixel, big-endian header and colours
//   sun         1, 8, 24, 32   Sun raster, rows padded to 16 bits, blue green red [fourth]
//   eps         1, 8, 24, 32   hexadecimal image or colorimage, rows top first
//   fits        8              one byte a pixel, rows top first, 2880-byte blocks
//   tiff        1, 8, 24, 32   little-endian, one strip a row, none or LZW
//   iff         1, 8           ILBM bitplanes; 32 colours or more: hold-and-modify
//   fax         1              T.4 one-dimensional rows; a white pixel (1) is a white run
//   tga         8, 16, 24, 32  Targa, interleaved rows, run-length packets
//   bmp         1, 8           rows bottom up, padded to 32 bits
//   pcx         1, 8           version 5 run-length rows, 256 colours behind depth 8
//   gif         1, 8           GIF87a, LZW, interlace optional
#pragma once

#include "render/output/image_output.h"

WriterError imgw_pbm(ImgwOutput& out, bool raw, const PixelFetch& fetch);
WriterError imgw_pgm(ImgwOutput& out, bool raw, const PixelFetch& fetch);
WriterError imgw_ppm(ImgwOutput& out, bool raw, int depth, const ImagePalette& palette,
                     const PixelFetch& fetch);
// `colours` is 2 to the file depth.
WriterError imgw_x11(ImgwOutput& out, int depth, int colours, const ImagePalette& palette,
                     const PixelFetch& fetch);
WriterError imgw_sun(ImgwOutput& out, int colours, int depth, const ImagePalette& palette,
                     const PixelFetch& fetch);
// `scale`: the printed width in points, -1 fitted to the page, 0 one point a pixel.
WriterError imgw_eps(ImgwOutput& out, int depth, bool grey, bool landscape, int scale,
                     const ImagePalette& palette, const PixelFetch& fetch);
WriterError imgw_fits(ImgwOutput& out, const PixelFetch& fetch);

WriterError imgw_tiff(ImgwOutput& out, bool lzw, int depth, int colours,
                      const ImagePalette& palette, const PixelFetch& fetch);
WriterError imgw_iff(ImgwOutput& out, int depth, int colours, const ImagePalette& palette,
                     const PixelFetch& fetch);
// `reversed_bits`: bytes filled least significant bit first.
WriterError imgw_fax(ImgwOutput& out, bool reversed_bits, const PixelFetch& fetch);

// `top_first`: "UP", the first row written is the top one; `interleave` 1 two-way, 2 four-way.
WriterError imgw_tga(ImgwOutput& out, int depth, bool compressed, bool top_first, int interleave,
                     const ImagePalette& palette, const PixelFetch& fetch);
WriterError imgw_bmp(ImgwOutput& out, int depth, int colours, const ImagePalette& palette,
                     const PixelFetch& fetch);
WriterError imgw_pcx(ImgwOutput& out, int depth, const ImagePalette& palette,
                     const PixelFetch& fetch);
WriterError imgw_gif(ImgwOutput& out, bool interlaced, int depth, const ImagePalette& palette,
                     const PixelFetch& fetch);

// The check every writer starts with: size, depth among `depths`, fetch kind, and the palette
// when `needs_palette`.
WriterError imgw_check_image(const PixelFetch& fetch, int depth, std::initializer_list<int> depths,
                             bool needs_palette, const ImagePalette& palette);
