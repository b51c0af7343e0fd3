// One value of the calculator: a 3-D vector, a real or an integer.
#pragma once

inline constexpr int kCalVector = 0;
inline constexpr int kCalReal = 1;
inline constexpr int kCalInteger = 2;  // held as a whole-numbered double in v

struct CalValue {
    int kind = kCalReal;  // kCalVector, kCalReal or kCalInteger
    double x = 0.0;       // the components of a vector
    double y = 0.0;
    double z = 0.0;
    double v = 0.0;  // the value of a real or an integer

    static CalValue vector(double x, double y, double z) { return {kCalVector, x, y, z, 0.0}; }
    static CalValue real(double v) { return {kCalReal, 0.0, 0.0, 0.0, v}; }
    static CalValue integer(double v) { return {kCalInteger, 0.0, 0.0, 0.0, v}; }

    bool is_vector() const { return kind == kCalVector; }
    bool is_scalar() const { return kind != kCalVector; }
};
