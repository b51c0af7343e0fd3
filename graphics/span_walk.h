// The stepping machinery shared by the span producers (span lines, polytriangles): rounding of
// device coordinates, 16.16 edge walks, the integer error-term depth walk and the batch that
// hands spans to a rasteriser 64 rows at a time. No floating point per row.
#pragma once

#include <cmath>
#include <cstdint>

#include "graphics/spans.h"

namespace span_detail {

// The nearest integer, ties to even, kept within the 16.16 range -32768..32767 (NaN: 0), so
// that the fixed-point arithmetic below cannot overflow whatever a caller passes.
inline int round_coordinate(float value) {
    if (!(value == value)) return 0;
    const float rounded = std::nearbyint(value);
    if (rounded < -32768.0f) return -32768;
    if (rounded > 32767.0f) return 32767;
    return static_cast<int>(rounded);
}

// The nearest integer depth, ties to even, kept within 32 bits (NaN: 0).
inline std::int64_t round_depth(float value) {
    if (!(value == value)) return 0;
    const double rounded = std::nearbyint(static_cast<double>(value));
    if (rounded < -2147483648.0) return INT32_MIN;
    if (rounded > 2147483647.0) return INT32_MAX;
    return static_cast<std::int64_t>(rounded);
}

// A 16.16 value stepping from start + 0.5 by delta / rows per row (the whole delta when rows is
// 1 or less). 65536 x delta is a multiple of 8, so the arithmetic shift that divides by 2, 4 and
// 8 and the truncating division agree; one division serves all row counts.
struct Fixed_Walk {
    Fixed_Walk(int start, int delta, int rows)
        : value(static_cast<std::int64_t>(start) * 65536 + 32768),
          step(rows > 1 ? static_cast<std::int64_t>(delta) * 65536 / rows
                        : static_cast<std::int64_t>(delta) * 65536) {}

    void advance() { value += step; }
    std::int32_t fixed() const { return static_cast<std::int32_t>(value); }
    int whole() const { return static_cast<int>(value >> 16); }

    std::int64_t value;
    std::int64_t step;
};

// The depth from z0 to z1 over `rows` rows (1 when 0) by an integer error term: the step is
// q = dz / rows (truncated) while the error is negative, else q + 1 (q - 1 for a falling depth);
// after `rows` steps the depth is exactly z1.
struct Depth_Walk {
    Depth_Walk(std::int64_t z0, std::int64_t z1, int rows) : z(z0) {
        const std::int64_t n = rows > 0 ? rows : 1;
        const std::int64_t dz = z1 - z0;
        small = dz / n;
        large = small + (dz < 0 ? -1 : 1);
        const std::int64_t remainder = dz % n;
        twice_remainder = 2 * (remainder < 0 ? -remainder : remainder);
        twice_rows = 2 * n;
        error = twice_remainder - n;
    }

    void advance() {
        if (error < 0) {
            z += small;
            error += twice_remainder;
        } else {
            z += large;
            error += twice_remainder - twice_rows;
        }
    }
    std::int32_t depth() const { return static_cast<std::int32_t>(z); }

    std::int64_t z, small, large, twice_remainder, twice_rows, error;
};

// A vertex of a span producer: rounded position and depth, and its colour (Gouraud spans).
struct Span_Vertex {
    int x, y;
    std::int64_t z;
    ZT_RGB32 colour;
};

// An edge from its lower vertex up over `rows` rows (the whole delta in one step when rows is
// 1 or less): x, depth and, for Gouraud spans, the colour channels, each stepped per row.
template <bool Gouraud>
struct Edge_Walk {
    Edge_Walk(const Span_Vertex& low, const Span_Vertex& high, int rows)
        : x(low.x, high.x - low.x, rows),
          z(low.z, high.z, rows),
          red(low.colour.red, high.colour.red - low.colour.red, rows),
          green(low.colour.green, high.colour.green - low.colour.green, rows),
          blue(low.colour.blue, high.colour.blue - low.colour.blue, rows) {}

    void advance() {
        x.advance();
        z.advance();
        if constexpr (Gouraud) {
            red.advance();
            green.advance();
            blue.advance();
        }
    }
    void store(ZT_Span_Edge& edge) const {
        edge.x = x.fixed();
        edge.z = z.depth();
        if constexpr (Gouraud) {
            edge.red = red.fixed();
            edge.green = green.fixed();
            edge.blue = blue.fixed();
        }
    }

    Fixed_Walk x;
    Depth_Walk z;
    Fixed_Walk red, green, blue;
};

// The span producers' vertex: rounded, its depth biased.
inline Span_Vertex span_vertex(const ZT_Point3D& p, std::int64_t depth_bias,
                               const ZT_RGB32& colour) {
    return {round_coordinate(p.x), round_coordinate(p.y), round_depth(p.z) + depth_bias, colour};
}

// Spans of consecutive rows from `first_row` up, drawn through the rasteriser whenever 64 are
// gathered and once more, for the rest, by flush.
class Span_Batch {
  public:
    Span_Batch(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
               const ZT_Span_Rendition* span_rendition, ZT_Span_Rasterizer rasterize, int first_row)
        : renderer_(renderer),
          rendition_(rendition),
          span_rendition_(span_rendition),
          rasterize_(rasterize),
          first_row_(first_row) {}
    Span_Batch(const Span_Batch&) = delete;
    Span_Batch& operator=(const Span_Batch&) = delete;

    // The span of the next row, to be filled in.
    ZT_Span& next() {
        if (count_ == kBatch) {
            flush();
        }
        return spans_[count_++];
    }
    void flush() {
        if (count_ > 0)
            rasterize_(renderer_, rendition_, span_rendition_, spans_, count_, first_row_);
        first_row_ += count_;
        count_ = 0;
    }

  private:
    static constexpr int kBatch = 64;

    const ZT_Renderer* renderer_;
    const ZT_Rendition* rendition_;
    const ZT_Span_Rendition* span_rendition_;
    ZT_Span_Rasterizer rasterize_;
    int first_row_;
    int count_ = 0;
    ZT_Span spans_[kBatch];
};

}  // namespace span_detail
