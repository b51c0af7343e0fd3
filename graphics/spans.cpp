// The three span rasterisers.
#include "graphics/spans.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "graphics/action_call.h"
#include "graphics/renderer.h"

namespace {

constexpr int kRowPixels = 2048;  // the row buffer; wider spans are drawn piece by piece

// The depth at pixel k of a span of n pixels, linear from left.z (k = 0) to right.z (n - 1).
float depth_at(const ZT_Span& span, int k, int n) {
    if (k == 0 || n <= 1) return static_cast<float>(span.left.z);
    if (k == n - 1) return static_cast<float>(span.right.z);
    const std::int64_t dz = static_cast<std::int64_t>(span.right.z) - span.left.z;
    return static_cast<float>(span.left.z + dz * k / (n - 1));
}

// Draws every span of the batch as one-row images through entry `Entry`, the pixels of each
// piece written by fill(pixels, count) (which carries on from piece to piece of one span);
// begin(span, n) prepares the fill of a span of n pixels.
template <int Entry, class Pixel, class Begin, class Fill>
void rasterize(const ZT_Renderer* renderer, const ZT_Rendition* rendition, const ZT_Span* spans,
               int count, int first_row, Begin&& begin, Fill&& fill) {
    Pixel row[kRowPixels];
    const ZT_Action_Entry& entry = renderer->actions[Entry];
    for (int i = 0; i < count; ++i) {
        const ZT_Span& span = spans[i];
        const int left = span.left.x >> 16, right = span.right.x >> 16;
        const int n = right - left;
        if (n <= 0) continue;
        begin(span, n);
        const auto y = static_cast<float>(first_row + i);
        for (int from = left; from < right; from += kRowPixels) {
            const int to = std::min(right, from + kRowPixels);
            fill(row, to - from);
            const ZT_Point3D p1(static_cast<float>(from), y, depth_at(span, from - left, n));
            const ZT_Point3D p2(static_cast<float>(to - 1), y, depth_at(span, to - 1 - left, n));
            ZD_Draw<Entry>(entry, *rendition, &p1, &p2, 0, static_cast<const Pixel*>(row));
        }
    }
}

// One value in every pixel; the buffer is filled only as far as no earlier span filled it.
template <int Entry, class Pixel>
void rasterize_flat(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                    const ZT_Span* spans, int count, int first_row, Pixel value) {
    int filled = 0;
    rasterize<Entry, Pixel>(
        renderer, rendition, spans, count, first_row, [](const ZT_Span&, int) {},
        [&](Pixel* pixels, int n) {
            if (n > filled) {
                std::fill(pixels + filled, pixels + n, value);
                filled = n;
            }
        });
}

// The four bytes of a ZT_RGB32 (blue, green, red, alpha from the lowest address) as the word
// that holds them in memory.
constexpr std::uint32_t pixel_word(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                                   std::uint32_t alpha) {
    if constexpr (std::endian::native == std::endian::little) {
        return alpha << 24 | red << 16 | green << 8 | blue;
    } else {
        return blue << 24 | green << 16 | red << 8 | alpha;
    }
}

// A colour channel running across a span: 16.16 from the left edge's integer part + 0.5.
struct Channel {
    void begin(std::int32_t left, std::int32_t right, int n) {
        const std::int64_t from = left >> 16, to = right >> 16;
        value = static_cast<std::int32_t>(from * 65536 + 32768);
        step = static_cast<std::int32_t>(n > 1 ? (to - from) * 65536 / n : 0);
    }

    // 16.16 values of channels 0 to 255 stay within 32 bits on the way across a span; other
    // channels wrap, keeping their low 8 bits as the pixels take them.
    std::int32_t value = 0, step = 0;
};

}  // namespace

void ZD_Rasterize_DC_Spans_C08_U(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                 const ZT_Span_Rendition* span_rendition, const ZT_Span* spans,
                                 int count, int first_row) {
    rasterize_flat<ZT_ACTION_DC_INDEX8_IMAGE>(
        renderer, rendition, spans, count, first_row,
        static_cast<std::uint8_t>(span_rendition->color.index & 0xFF));
}

void ZD_Rasterize_DC_Spans_C24_C(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                 const ZT_Span_Rendition* span_rendition, const ZT_Span* spans,
                                 int count, int first_row) {
    rasterize_flat<ZT_ACTION_DC_RGB32_IMAGE>(renderer, rendition, spans, count, first_row,
                                             span_rendition->color.color);
}

void ZD_Rasterize_DC_Spans_C24_G(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                 const ZT_Span_Rendition* span_rendition, const ZT_Span* spans,
                                 int count, int first_row) {
    const float opacity =
        span_rendition->shading != nullptr ? span_rendition->shading->opacity : 1.0f;
    const float clamped = opacity >= 0.0f ? std::min(opacity, 1.0f) : 0.0f;  // NaN: 0
    const auto alpha = static_cast<std::uint32_t>(clamped * 255.99f);
    Channel red, green, blue;
    rasterize<ZT_ACTION_DC_RGB32_IMAGE, ZT_RGB32>(
        renderer, rendition, spans, count, first_row,
        [&](const ZT_Span& span, int n) {
            red.begin(span.left.red, span.right.red, n);
            green.begin(span.left.green, span.right.green, n);
            blue.begin(span.left.blue, span.right.blue, n);
        },
        [&](ZT_RGB32* pixels, int n) {
            std::uint32_t r = static_cast<std::uint32_t>(red.value);
            std::uint32_t g = static_cast<std::uint32_t>(green.value);
            std::uint32_t b = static_cast<std::uint32_t>(blue.value);
            const auto dr = static_cast<std::uint32_t>(red.step);
            const auto dg = static_cast<std::uint32_t>(green.step);
            const auto db = static_cast<std::uint32_t>(blue.step);
            for (int i = 0; i < n; ++i) {
                // The integer parts' low bytes, stored as one word in the pixel's byte order.
                const std::uint32_t word =
                    pixel_word(r >> 16 & 0xFF, g >> 16 & 0xFF, b >> 16 & 0xFF, alpha);
                std::memcpy(pixels + i, &word, sizeof word);
                r += dr;
                g += dg;
                b += db;
            }
            red.value = static_cast<std::int32_t>(r);
            green.value = static_cast<std::int32_t>(g);
            blue.value = static_cast<std::int32_t>(b);
        });
}
