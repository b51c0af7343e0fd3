// The tables behind ZD_Cos, ZD_SinCos, ZD_ACos and ZT_Vector3D::normalize, and ZD_Sqrt.
//
// The tables hold values rounded to five decimal places, made once on first use:
//   sine, cosine   sin and cos of i whole degrees, i = 0 to 360, then one 0 each
//   arc cosine     entry i = arccos((250 - i) / 250) in degrees, i = 0 to 500
//   1 / sqrt       base[i] = 1 / sqrt(1 + i / 128), i = 0 to 256, then 0; step[i] =
//                  base[i + 1] - base[i], step[256] = step[255], step[257] = 0
#include "graphics/trig.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/geometry.h"

namespace {

float five_places(double value) {
    return static_cast<float>(std::round(value * 1e5) / 1e5);
}

struct Tables {
    Tables() {
        for (int i = 0; i <= 360; ++i) {
            const double radians = i * std::numbers::pi / 180.0;
            sine[i] = five_places(std::sin(radians));
            cosine[i] = five_places(std::cos(radians));
        }
        for (int i = 0; i <= 500; ++i) {
            arc_cosine[i] = five_places(std::acos((250 - i) / 250.0) * 180.0 / std::numbers::pi);
        }
        for (int i = 0; i <= 256; ++i) base[i] = five_places(1.0 / std::sqrt(1.0 + i / 128.0));
        for (int i = 0; i < 256; ++i) step[i] = five_places(double(base[i + 1]) - base[i]);
        step[256] = step[255];
    }

    float sine[362] = {};
    float cosine[362] = {};
    float arc_cosine[501] = {};
    float base[258] = {};
    float step[258] = {};
};

const Tables& tables() {
    static const Tables made;
    return made;
}

}  // namespace

void ZD_SinCos(float x, float* sine, float* cosine) {
    if (x > 10000000.0f || x < -10000000.0f || std::isnan(x)) {
        *sine = 0.0f;
        *cosine = 1.0f;
        return;
    }
    const float turns = std::trunc(x * 0.0027777778f);
    if (x < 0.0f) {
        x = x - 360.0f * turns + 360.0f;
    } else if (x >= 360.0f) {
        x = x - 360.0f * turns;
    }
    // Float rounding of the turns can land a hair outside [0, 360]; fold it back.
    if (x < 0.0f) x += 360.0f;
    const int i = std::min(static_cast<int>(x), 360);
    const float f = x - static_cast<float>(i);
    const Tables& t = tables();
    if (f > 0.0f) {
        const float d = f * 0.017453292f;
        *cosine = t.cosine[i] - t.sine[i] * d;
        *sine = t.sine[i] + t.cosine[i] * d;
    } else {
        *cosine = t.cosine[i];
        *sine = t.sine[i];
    }
}

float ZD_Cos(float x) {
    float sine, cosine;
    ZD_SinCos(x, &sine, &cosine);
    return cosine;
}

float ZD_ACos(float x) {
    if (x >= -1.0f && x <= 1.0f) {
        const float a = 250.0f - 250.0f * x;
        const int i = std::clamp(static_cast<int>(a), 0, 500);
        const float f = a - static_cast<float>(i);
        const float* table = tables().arc_cosine;
        if (f > 0.0f && i < 500) return table[i] + (table[i + 1] - table[i]) * f;
        return table[i];
    }
    if (x > 1.0f && x < 1.0001f) return 0.0f;
    if (x < -1.0f && x > -1.0001f) return 180.0f;
    return 0.0f;
}

float ZD_Sqrt(float x) {
    if (x < 0.0f) return 0.0f;  // -0 compares equal to 0, so it passes as zero
    return std::sqrt(x);
}

void ZT_Vector3D::normalize() {
    const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    float* largest;
    if (az < ay) {
        largest = ay < ax ? &x : &y;
    } else {
        largest = az < ax ? &x : &z;
    }
    if (*largest == 0.0f) return;
    const float inverse = 1.0f / std::fabs(*largest);
    x *= inverse;
    y *= inverse;
    z *= inverse;
    const auto square_unless_largest = [largest](float& c) { return &c == largest ? 0.0f : c * c; };
    const float others =
        square_unless_largest(x) + square_unless_largest(y) + square_unless_largest(z);
    const float t = 128.0f * std::clamp(others, 0.0f, 2.0f);
    const int i = std::min(static_cast<int>(t), 256);
    const Tables& tab = tables();
    const float factor = tab.base[i] + (t - static_cast<float>(i)) * tab.step[i];
    x *= factor;
    y *= factor;
    z *= factor;
}
