/*
 * Reads a host system variable through qel_getvar and gives it as an int, a real or a point; a
 * failed read or a value of another type yields zeros.
 */
#include "render/data/host_variables.h"

#include <cstring>

#include "render/frame/rnd.h"

namespace {

QelItem read_variable(const char* name) {
    QelItem value{};
    if (qel_getvar(name, &value) != RTNORM) value = QelItem{};
    return value;
}

}  // namespace

int var_short(const char* name) {
    // Short and long integers are both accepted; a variable holding a real gives 0 here, not its
    // rounded value.
    const QelItem value = read_variable(name);
    return value.type == RV_SHORT  ? value.value.int16
           : value.type == RV_LONG ? value.value.int32
                                   : 0;
}

double var_real(const char* name) {
    const QelItem value = read_variable(name);
    return value.type == RV_REAL ? value.value.real : 0.0;
}

void var_point(const char* name, double point[3]) {
    const QelItem value = read_variable(name);
    if (value.type == RV_POINT3D || value.type == RV_POINT2D) {
        std::memcpy(point, value.value.point, sizeof value.value.point);
    } else {
        point[0] = point[1] = point[2] = 0.0;
    }
}
