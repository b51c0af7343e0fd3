// The built-in functions on scalars and coordinates: trigonometry in degrees, logarithms and
// powers, components of vectors, rounding, and conversion between the UCS and the world.
#include <cmath>

#include "hostlink/apu.h"
#include "programs/calvex/cal_builtin_functions.h"
#include "programs/calvex/cal_builtin_support.h"

namespace calvex {
namespace {

// One scalar in, a real out.
template <typename F>
void scalar(const char* name, F f) {
    // f runs only when one_scalar has delivered a number; otherwise no result is set here.
    double s = 0.0;
    if (one_scalar(name, s)) result_real(f(s));
}

// ASIN and ACOS: arguments a little beyond 1 in magnitude are taken as +-1.
template <typename F>
void arc(const char* name, F f) {
    double s = 0.0;
    if (!one_scalar(name, s)) return;
    // Magnitudes above 1.1 are refused, while the band from 1 to 1.1 is tolerated: ASIN(1.05)
    // gives 90, ASIN(1.2) is an error.
    if (std::fabs(s) > 1.1) {
        cal_error(kArcRange);
        return;
    }
    // The clamp must come before f, since std::asin and std::acos have no real value beyond 1 and
    // would return NaN.
    if (std::fabs(s) > 1.0) s = s > 0 ? 1.0 : -1.0;
    result_real(f(s) * kRadian);
}

void logarithm(const char* name, double (*f)(double)) {
    double s = 0.0;
    if (!one_scalar(name, s)) return;
    // Zero is refused along with negative numbers, because its logarithm would be minus infinity.
    if (s <= 0.0) {
        cal_error(kPositiveArgument, name);
        return;
    }
    result_real(f(s));
}

// XOF, YOF, ZOF: a vector keeps component `k`, a scalar becomes it.
void keep_component(const char* name, int k) {
    if (argument_count() != 1) {
        cal_error(kOneArgument, name);
        return;
    }
    const CalValue& value = cal_arguments().values[0];
    Vec v;
    // Only component `k` is written; the other two stay as Vec's default construction leaves them.
    // The kind of the argument decides the source: Yof takes y from a vector but puts a plain 5
    // itself into y.
    v[k] = value.is_vector() ? vector_argument(0)[k] : value.v;
    result_vector(v);
}

void component(const char* name, int k) {
    Vec v;
    if (one_vector(name, v)) result_real(v[k]);
}

void drop_component(const char* name, int k) {
    Vec v;
    if (!one_vector(name, v)) return;
    // Clearing one coordinate projects the vector onto a coordinate plane: XYof of (1,2,3) is
    // (1,2,0).
    v[k] = 0.0;
    result_vector(v);
}

// The caller decides the range, so ROUND can test its rounded value. The limits used are those of
// a 16-bit integer, the size in which an integer is later stored in a symbol.
void whole(double value, bool in_range) {
    if (in_range) {
        result_integer(value);
    } else {
        cal_error(kRoundRange);
    }
}

void convert(const char* name, int (*f)(const double*, double*)) {
    Vec v;
    if (!one_vector(name, v)) return;
    Vec out;
    // A conversion the host refuses ends the evaluation silently, and `out` is used only after
    // success.
    if (f(v.p, out.p) != RTNORM) {
        cal_error(0);
        return;
    }
    result_vector(out);
}

}  // namespace

void fn_sin() {
    // The standard function expects radians, so the degrees are converted before the call; ATAN
    // converts its result instead.
    scalar("SIN", [](double s) { return std::sin(s * kDegree); });
}

void fn_cos() {
    scalar("COS", [](double s) { return std::cos(s * kDegree); });
}

void fn_tang() {
    double s = 0.0;
    if (!one_scalar("TANG", s)) return;
    // Odd multiples of 90 degrees are the poles, and fmod folds them all onto 90: 270 leaves 90,
    // and the difference is 0. The test is needed because std::tan of the rounded radian value
    // returns a huge finite number, which the overflow check would let through.
    if (std::fabs(std::fmod(std::fabs(s), 180.0) - 90.0) < kTiny) {
        cal_error(kTangentPole);
        return;
    }
    result_real(std::tan(s * kDegree));
}

void fn_asin() {
    arc("ASIN", [](double s) { return std::asin(s); });
}

void fn_acos() {
    arc("ACOS", [](double s) { return std::acos(s); });
}

void fn_atan() {
    scalar("ATAN", [](double s) { return std::atan(s) * kRadian; });
}

void fn_abs() {
    if (argument_count() != 1) {
        cal_error(kOneArgument, "ABS");
        return;
    }
    const CalValue& value = cal_arguments().values[0];
    // For a vector the result is its length, so ABS of (3,4,0) is 5.
    result_real(value.is_vector() ? length(vector_argument(0)) : std::fabs(value.v));
}

void fn_ln() {
    logarithm("LN", [](double s) { return std::log(s); });
}

void fn_log() {
    logarithm("LOG", [](double s) { return std::log10(s); });
}

void fn_exp() {
    scalar("EXP", [](double s) { return std::exp(s); });
}

void fn_exp10() {
    scalar("EXP10", [](double s) { return std::pow(10.0, s); });
}

void fn_sqr() {
    scalar("SQR", [](double s) { return s * s; });
}

void fn_sqrt() {
    double s = 0.0;
    if (!one_scalar("SQRT", s)) return;
    // A value just below zero, down to -kTiny, counts as rounding noise and gives 0 instead of an
    // error.
    if (s < -kTiny) {
        cal_error(kNegativeRoot);
        return;
    }
    // fmax lifts the tolerated negative values to 0, since std::sqrt would return NaN for them and
    // set errno.
    result_real(std::sqrt(std::fmax(s, 0.0)));
}

void fn_xof() {
    keep_component("Xof", 0);
}

void fn_yof() {
    keep_component("Yof", 1);
}

void fn_zof() {
    keep_component("Zof", 2);
}

void fn_rxof() {
    component("rXof", 0);
}

void fn_ryof() {
    component("rYof", 1);
}

void fn_rzof() {
    component("rZof", 2);
}

void fn_xyof() {
    drop_component("XYof", 2);
}

void fn_yzof() {
    drop_component("YZof", 0);
}

void fn_xzof() {
    drop_component("XZof", 1);
}

void fn_r2d() {
    scalar("R2D", [](double s) { return s * kRadian; });
}

void fn_d2r() {
    scalar("D2R", [](double s) { return s * kDegree; });
}

void fn_round() {
    double s = 0.0;
    if (!one_scalar("ROUND", s)) return;
    // Halves go upward, not away from zero: 2.5 becomes 3 and -2.5 becomes -2.
    const double rounded = std::floor(s + 0.5);
    // The range is tested after rounding, so 32767.4 passes as 32767 while 32767.5 becomes 32768
    // and is refused.
    whole(rounded, rounded >= -32768.0 && rounded <= 32767.0);
}

void fn_trunc() {
    double s = 0.0;
    if (!one_scalar("TRUNC", s)) return;
    // Cuts toward zero, so -2.7 gives -2, where ROUND gives -3.
    whole(std::trunc(s), s <= 32767.0 && s >= -32768.0);
}

void fn_u2w() {
    convert("U2W", apu_ucs_to_wcs);
}

void fn_w2u() {
    convert("W2U", apu_wcs_to_ucs);
}

}  // namespace calvex
