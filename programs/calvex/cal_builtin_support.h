// What the built-in functions share: the checks of their arguments (each reports the error the
// function's family reports and gives false), their results, and small vector helpers.
#pragma once

#include <cmath>

#include "programs/calvex/cal_language.h"

namespace calvex {

inline constexpr double kTiny = 1e-10;
inline constexpr double kDegree = 0.017453292519943295;
inline constexpr double kRadian = 57.29577951308232;

struct Vec {
    double p[3] = {0.0, 0.0, 0.0};

    double& operator[](int i) { return p[i]; }
    double operator[](int i) const { return p[i]; }
};

inline Vec operator+(const Vec& a, const Vec& b) {
    return {{a[0] + b[0], a[1] + b[1], a[2] + b[2]}};
}
inline Vec operator-(const Vec& a, const Vec& b) {
    return {{a[0] - b[0], a[1] - b[1], a[2] - b[2]}};
}
inline Vec operator*(double s, const Vec& a) {
    return {{s * a[0], s * a[1], s * a[2]}};
}
inline double dot(const Vec& a, const Vec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline double length(const Vec& a) {
    return std::sqrt(dot(a, a));
}
inline double length_xy(const Vec& a) {
    return std::hypot(a[0], a[1]);
}

// The number of arguments and the i-th as a vector or a scalar.
int argument_count();
Vec vector_argument(int i);
double scalar_argument(int i);

// One scalar: a count other than 1 is error 4, a vector error 12 (named `name`).
bool one_scalar(const char* name, double& s);
// One vector: error 4, a scalar error 11.
bool one_vector(const char* name, Vec& v);
// No arguments: error 25.
bool no_arguments(const char* name);
// Exactly `kinds` ('v' vector, 's' scalar), else error 26 with `usage`.
bool arguments_are(const char* kinds, const char* usage);
// All vectors, from `least` to `most` of them, else error 26 with `usage`.
bool vectors_between(int least, int most, const char* usage);

void result_real(double value);
void result_integer(double value);
void result_vector(const Vec& v);

// Sets the host's LASTPOINT to the point.
void set_last_point(const Vec& point);

// The unit vector of (-d.y, d.x, 0), the XY normal turned +90 degrees; false when d is zero in XY.
bool xy_normal(const Vec& d, Vec& normal);

}  // namespace calvex
