// Argument checks and results of the built-in functions.
#include "programs/calvex/cal_builtin_support.h"

#include <cstring>

#include "hostlink/qel.h"

namespace calvex {

// Carries arguments and results between the calculator and its built-in functions, which take no
// parameters and return nothing. Both travel through the shared cal_arguments(). A function first
// calls one of the checks, which reports the error itself, then reads its arguments and stores one
// result.
int argument_count() {
    return cal_arguments().count;
}

// Tests neither the index nor the kind, so one of the checks must have passed first.
Vec vector_argument(int i) {
    const CalValue& value = cal_arguments().values[i];
    return {{value.x, value.y, value.z}};
}

double scalar_argument(int i) {
    return cal_arguments().values[i].v;
}

bool one_scalar(const char* name, double& s) {
    if (argument_count() != 1) {
        cal_error(kOneArgument, name);
        return false;
    }
    if (cal_arguments().values[0].is_vector()) {
        cal_error(kRealArgument, name);
        return false;
    }
    // Written only on success; after a failure the caller's variable is unchanged.
    s = scalar_argument(0);
    return true;
}

bool one_vector(const char* name, Vec& v) {
    if (argument_count() != 1) {
        cal_error(kOneArgument, name);
        return false;
    }
    if (!cal_arguments().values[0].is_vector()) {
        cal_error(kVectorArgument, name);
        return false;
    }
    v = vector_argument(0);
    return true;
}

bool no_arguments(const char* name) {
    if (argument_count() == 0) return true;
    cal_error(kNoArguments, name);
    return false;
}

bool arguments_are(const char* kinds, const char* usage) {
    // The count is compared first, so the loop cannot read past the arguments given. "vvs" wants
    // exactly three: vector, vector, scalar.
    bool fits = static_cast<std::size_t>(argument_count()) == std::strlen(kinds);
    for (int i = 0; fits && kinds[i] != 0; ++i) {
        fits = cal_arguments().values[i].is_vector() == (kinds[i] == 'v');
    }
    if (!fits) cal_error(kUse, usage);
    return fits;
}

bool vectors_between(int least, int most, const char* usage) {
    const int count = argument_count();
    // With `least` 0 an empty argument list fits, as NOR needs.
    bool fits = count >= least && count <= most;
    for (int i = 0; fits && i < count; ++i) fits = cal_arguments().values[i].is_vector();
    if (!fits) cal_error(kUse, usage);
    return fits;
}

void result_real(double value) {
    cal_arguments().result = CalValue::real(value);
}

void result_integer(double value) {
    cal_arguments().result = CalValue::integer(value);
}

void result_vector(const Vec& v) {
    cal_arguments().result = CalValue::vector(v[0], v[1], v[2]);
}

void set_last_point(const Vec& point) {
    QelItem item{};
    item.type = RV_POINT3D;
    for (int k = 0; k < 3; ++k) item.value.point[k] = point[k];
    qel_setvar("LASTPOINT", &item);
}

bool xy_normal(const Vec& d, Vec& normal) {
    // For d = (3,4,7) the length in XY is 5 and the normal (-0.8,0.6,0); z plays no part.
    const double l = length_xy(d);
    if (l < kTiny) return false;
    normal = {{-d[1] / l, d[0] / l, 0.0}};
    return true;
}

}  // namespace calvex
