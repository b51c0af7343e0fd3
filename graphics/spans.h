// Spans: the bottom layer of the standard drawing routines. A span is one row of pixels between
// two edges; a batch of spans covers consecutive rows. The three rasterisers turn a batch into
// one-row images drawn through the renderer's DC image entries (44 DC Index8 Image, 45 DC RGB32
// Image), by the entry rule of graphics/action_call.h.
//
// 16.16 fixed point: a 32-bit signed integer whose high 16 bits (arithmetic shift) are the
// integer part. Device coordinates and colour channels carried as 16.16 lie within
// -32768..32767.
#pragma once

#include <cstdint>

#include "graphics/counted.h"
#include "graphics/rendition.h"

class ZT_Renderer;

// What Gouraud spans read besides their edges.
class ZT_Shading_Parameters : public ZT_Counted {
  public:
    float opacity = 1.0f;  // 0 to 1; the alpha byte of Gouraud pixels is trunc(opacity x 255.99)
};

// One end of a span.
struct ZT_Span_Edge {
    std::int32_t x;                 // 16.16; its integer part is a pixel column
    std::int32_t z;                 // depth
    std::int32_t red, green, blue;  // 16.16, integer parts 0 to 255 (Gouraud spans only)
};

// The pixels left.x <= column < right.x (integer parts) of one row; nothing when right.x is not
// greater than left.x. Span i of a batch lies on row first_row + i.
struct ZT_Span {
    ZT_Span_Edge left, right;
};

// The drawing state of a batch.
struct ZT_Span_Rendition {
    const ZT_Shading_Parameters* shading = nullptr;  // Gouraud spans; null draws them opaque
    ZT_Rendition_Color color;                        // drawn by flat spans
    ZT_Rendition_Color contrast_color;  // face contrast (or line) colour, for renderers only
    std::int32_t pattern = 0;           // face pattern (0 for lines), for renderers only
};

using ZT_Span_Rasterizer = void (*)(const ZT_Renderer*, const ZT_Rendition*,
                                    const ZT_Span_Rendition*, const ZT_Span* spans, int count,
                                    int first_row);

// Each span of n pixels becomes an image from (left.x, row, left.z) to (right.x - 1, row,
// right.z) with row bytes 0. A span wider than the rasteriser's row buffer (2048 pixels) is
// drawn as several images of at most 2048 pixels side by side, their end depths interpolated.
//
// 8-bit images of the low byte of `color.index`, through entry 44.
void ZD_Rasterize_DC_Spans_C08_U(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                 const ZT_Span_Rendition* span_rendition, const ZT_Span* spans,
                                 int count, int first_row);
// ZT_RGB32 images of `color.color`, through entry 45.
void ZD_Rasterize_DC_Spans_C24_C(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                 const ZT_Span_Rendition* span_rendition, const ZT_Span* spans,
                                 int count, int first_row);
// ZT_RGB32 images running from the left edge's colour to the right edge's, through entry 45:
// per channel an accumulator starts at channel x 65536 + 32768 and steps by the difference x
// 65536 / n; each pixel takes the integer parts, alpha from the shading's opacity.
//   4 pixels, red 0 to 255: red 0, 64, 128, 191
void ZD_Rasterize_DC_Spans_C24_G(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                 const ZT_Span_Rendition* span_rendition, const ZT_Span* spans,
                                 int count, int first_row);

// Span lines: a thin solid segment from ends[0] to ends[1] scan-converted into spans (ends
// rounded to the nearest integers, ties to even). The end with the larger y (of a horizontal
// line, the one with the larger x) is not drawn, so joined segments meet without overlap:
//   (0, 0)-(10, 2): row 0 columns 0-4, row 1 columns 5-9;  (3, 0)-(3, 4): rows 0-3 at column 3;
//   (10, 5)-(20, 5) and (20, 5)-(10, 5): columns 10-19 of row 5;  a point to itself: nothing.
// A line rendition with a pattern or a weight above 1 hands the segment to the standard DC
// polyline routine of the same kind instead (graphics/dc_polylines.h).
//
// In the line colour, through ZD_Rasterize_DC_Spans_C24_C.
void ZD_Span_DC_Line(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                     const ZT_Point3D* ends);
// In the given colour.
void ZD_Span_DC_Colorized_Line(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                               const ZT_Point3D* ends, const ZT_RGB32* colour);
// colours[0] at ends[0] running to colours[1] at ends[1], through ZD_Rasterize_DC_Spans_C24_G.
void ZD_Span_DC_Gouraud_Line(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                             const ZT_Point3D* ends, const ZT_RGB32* colours);
