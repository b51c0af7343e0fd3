// Polynomial forms in screen coordinates for Phong shading. A form is
//   f(u, v) = a u^2 + b u v + c v^2 + d u + e v + f
// with u, v the pixel offsets from the triangle's first pixel centre and 2.30 coefficients
// (a linear form has a = b = c = 0). It is set from the polynomial at the first pixel of a run of
// pixels and then stepped pixel by pixel with forward differences in 64-bit integers (first
// differences, and second ones for quadratic forms), so no error builds up along a span. The
// arithmetic wraps rather than overflows: a form that leaves 64 bits (only a degenerate
// triangle's could) gives a wrong value, never undefined behaviour.
#pragma once

#include <cstdint>

namespace scan {

struct QuadForm {
    std::int32_t a, b, c, d, e, f;
};

// A form stepping along one row: its value at the current pixel and the difference to the next.
struct FormWalk {
    std::int64_t value;
    std::int64_t first;
};

// Sets the walk afresh at pixel (u, v).
inline void form_at(const QuadForm& q, std::int64_t u, std::int64_t v, FormWalk& walk) {
    using W = std::uint64_t;
    const W uu = static_cast<W>(u), vv = static_cast<W>(v);
    const W a = static_cast<W>(std::int64_t{q.a}), b = static_cast<W>(std::int64_t{q.b}),
            c = static_cast<W>(std::int64_t{q.c}), d = static_cast<W>(std::int64_t{q.d}),
            e = static_cast<W>(std::int64_t{q.e}), f = static_cast<W>(std::int64_t{q.f});
    walk.value = static_cast<std::int64_t>((a * uu + b * vv + d) * uu + (c * vv + e) * vv + f);
    walk.first = static_cast<std::int64_t>(a * (2 * uu + 1) + b * vv + d);
}

// Moves the walk to the next pixel of the row.
inline void form_step(const QuadForm& q, FormWalk& walk) {
    using W = std::uint64_t;
    walk.value = static_cast<std::int64_t>(static_cast<W>(walk.value) + static_cast<W>(walk.first));
    walk.first = static_cast<std::int64_t>(static_cast<W>(walk.first) +
                                           2 * static_cast<W>(std::int64_t{q.a}));
}

// The per-triangle forms of one light (only those its kind and the Phong variant need are set).
struct PhongLightForms {
    QuadForm normal_dot_light;  // N . L
    QuadForm light_squared;     // |L|^2 of the scaled light vector (point and spot)
    QuadForm light_dot_view;    // L . V
    QuadForm spot_dot_light;    // S . L (spot)
    float inv_scale;            // 1 / q: q scales the light vector into the unit ball
    float threshold;            // the reflection cosine below which the highlight is skipped
    float constant[3];          // variant 0, distant light: its contribution, the same everywhere
    FormWalk walk[4];           // the four forms above at the current pixel, in their order
};

}  // namespace scan
