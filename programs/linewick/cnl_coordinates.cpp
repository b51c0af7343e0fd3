// Coordinate conversions through the host: world is a short 0, the UCS a short 1 and an entity
// system the 3-D point of its normal.
#include "programs/linewick/cnl_coordinates.h"

#include "hostlink/qel.h"
#include "programs/linewick/support.h"

namespace {

// Converts points and vectors between the world, the UCS and an entity system by describing both
// systems as items and handing the pair to qel_transform. The public functions only choose which
// two items to pass and in which direction. convert makes the call for them and gives the host's
// status back.
QelItem system_item(int code) {
    QelItem item{};
    item.type = RV_SHORT;
    item.value.int16 = static_cast<std::int16_t>(code);
    return item;
}

// Works on the caller's own array, so the public functions that use it cannot take a const normal.
QelItem extrusion_item(double* normal) {
    sup_normalize(normal, normal);
    QelItem item{};
    item.type = RV_POINT3D;
    sup_copy_point(normal, item.value.point);
    return item;
}

int convert(const double* p, const QelItem& from, const QelItem& to, int displacement,
            double* out) {
    // The host writes to a local first, so out may be the same array as p and keeps its old
    // contents when the transformation fails.
    double converted[3];
    const int status = qel_transform(p, &from, &to, displacement, converted);
    if (status == RTNORM) sup_copy_point(converted, out);
    return status;
}

constexpr int kWorldSystem = 0;
constexpr int kUcsSystem = 1;

}  // namespace

int cnl_wcs_to_ucs(const double* p, int displacement, double* out) {
    return convert(p, system_item(kWorldSystem), system_item(kUcsSystem), displacement, out);
}

int cnl_ucs_to_wcs(const double* p, int displacement, double* out) {
    return convert(p, system_item(kUcsSystem), system_item(kWorldSystem), displacement, out);
}

int cnl_wcs_to_ecs(const double* p, double* normal, int displacement, double* out) {
    return convert(p, system_item(kWorldSystem), extrusion_item(normal), displacement, out);
}

int cnl_ecs_to_wcs(const double* p, double* normal, int displacement, double* out) {
    return convert(p, extrusion_item(normal), system_item(kWorldSystem), displacement, out);
}

int cnl_ecs_to_ucs(const double* p, double* normal, int displacement, double* out) {
    return convert(p, extrusion_item(normal), system_item(kUcsSystem), displacement, out);
}
