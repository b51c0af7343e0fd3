// The small value types of geometry: points, vectors, planes, vertex parameters, and the
// integer and float rectangles of device windows. Plain structures, copied by value.
// Device coordinates are pixels, x to the right, y upward.
#pragma once

#include <cstdint>

struct ZT_Point3D {
    ZT_Point3D() = default;  // not initialised
    constexpr ZT_Point3D(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    float x, y, z;
};

struct ZT_Vector3D {
    ZT_Vector3D() = default;  // not initialised
    constexpr ZT_Vector3D(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    // Scales to unit length (to about five decimal places) through a table of 1 / sqrt; the
    // zero vector stays unchanged, and a vector along an axis comes out exact: (0, 0, -3)
    // becomes (0, 0, -1).
    void normalize();

    float x, y, z;
};

// The plane a x + b y + c z + d = 0.
struct ZT_Plane {
    float a, b, c, d;
};

// Per-vertex parameters (texture or other), three floats.
struct ZT_Parameter {
    float u, v, w;
};

// A position, or a width and a height, in pixels.
struct ZT_Int_XY {
    std::int32_t x, y;
};

// Bounds in the order left, right, bottom, top; all inclusive pixels.
struct ZT_Int_Rectangle {
    std::int32_t left, right, bottom, top;

    friend bool operator==(const ZT_Int_Rectangle&, const ZT_Int_Rectangle&) = default;
};

// Each bound of `r` clamped into `bounds`: left and right into [bounds.left, bounds.right],
// bottom and top into [bounds.bottom, bounds.top]. A value below the lower bound becomes the
// lower bound, otherwise one above the upper bound the upper bound. A rectangle inside stays;
// one partly outside is cut; one wholly outside collapses onto the nearest edge.
//   {-10, 19, 40, 69} into {0, 99, 0, 49}  ->  {0, 19, 40, 49}
constexpr ZT_Int_Rectangle ZD_Clamp_Rectangle(const ZT_Int_Rectangle& r,
                                              const ZT_Int_Rectangle& bounds) {
    const auto clamp = [](std::int32_t value, std::int32_t low, std::int32_t high) {
        if (value < low) return low;
        return value > high ? high : value;
    };
    return {clamp(r.left, bounds.left, bounds.right), clamp(r.right, bounds.left, bounds.right),
            clamp(r.bottom, bounds.bottom, bounds.top), clamp(r.top, bounds.bottom, bounds.top)};
}

struct ZT_Float_Rectangle {
    float left, right, bottom, top;

    friend bool operator==(const ZT_Float_Rectangle&, const ZT_Float_Rectangle&) = default;
};
