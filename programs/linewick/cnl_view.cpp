// The view box, the set-up tests and the rubber band.
#include "programs/linewick/cnl_view.h"

#include <cmath>

#include "hostlink/qel.h"
#include "programs/linewick/cnl_coordinates.h"
#include "programs/linewick/support.h"

namespace {

// A point variable in world coordinates (from the UCS); zero when it cannot be read.
void world_point_variable(const char* name, double* out) {
    QelItem value{};
    sup_set_point(out, 0, 0, 0);
    if (qel_getvar(name, &value) != RTNORM) return;
    if (value.type != RV_POINT3D && value.type != RV_POINT2D) return;
    cnl_ucs_to_wcs(value.value.point, 0, out);
}

bool point_variable(const char* name, double* out) {
    QelItem value{};
    if (qel_getvar(name, &value) != RTNORM) return false;
    if (value.type != RV_POINT3D && value.type != RV_POINT2D) return false;
    sup_copy_point(value.value.point, out);
    return true;
}

// A direction long enough in XY for the clipping.
bool clippable(const double* d) {
    return d[0] * d[0] + d[1] * d[1] >= kSupTolerance;
}

bool strictly_inside(const CnlViewBox& box, const double* p) {
    return box.min[0] - kSupTolerance < p[0] && p[0] < box.max[0] + kSupTolerance &&
           box.min[1] - kSupTolerance < p[1] && p[1] < box.max[1] + kSupTolerance;
}

}  // namespace

int cnl_is_plan_view() {
    double direction[3];
    if (!point_variable("VIEWDIR", direction)) return 0;
    if (!sup_normalize(direction, direction)) return 0;
    return std::fabs(direction[0]) < kSupTolerance && std::fabs(direction[1]) < kSupTolerance;
}

int cnl_is_world_plane_ucs() {
    QelItem world{};
    if (qel_getvar("WORLDUCS", &world) == RTNORM && world.type == RV_SHORT &&
        world.value.int16 == 1) {
        return 1;
    }
    for (const char* name : {"UCSORG", "UCSXDIR", "UCSYDIR"}) {
        double value[3];
        if (!point_variable(name, value) || std::fabs(value[2]) >= kSupTolerance) return 0;
    }
    return 1;
}

void cnl_update_view_box() {
    double corner_max[3];
    double corner_min[3];
    double centre[3];
    world_point_variable("VSMAX", corner_max);
    world_point_variable("VSMIN", corner_min);
    world_point_variable("VIEWCTR", centre);
    CnlViewBox& box = cnl_state().view_box;
    if (!cnl_is_plan_view()) {
        const double r = qel_distance(centre, corner_max);
        for (int i = 0; i < 3; ++i) {
            box.max[i] = centre[i] + r;
            box.min[i] = centre[i] - r;
        }
        return;
    }
    for (int i = 0; i < 2; ++i) {
        box.max[i] = std::fmax(corner_min[i], corner_max[i]);
        box.min[i] = std::fmin(corner_min[i], corner_max[i]);
    }
}

int cnl_clip_line(const CnlViewBox& box, const double* p, const double* d, double* a, double* b) {
    if (!clippable(d)) return 0;
    const double xmin = box.min[0];
    const double xmax = box.max[0];
    const double ymin = box.min[1];
    const double ymax = box.max[1];
    // The points of the line at a given x, and at a given y.
    const auto at_x = [&](double x, double* out) {
        sup_set_point(out, x, p[1] + (x - p[0]) * (d[1] / d[0]), p[2]);
    };
    const auto at_y = [&](double y, double* out) {
        sup_set_point(out, p[0] + (y - p[1]) * (d[0] / d[1]), y, p[2]);
    };
    if (std::fabs(d[1]) < kSupTolerance) {
        at_x(xmin, a);
        at_x(xmax, b);
    } else if (std::fabs(d[0]) < kSupTolerance) {
        at_y(ymin, a);
        at_y(ymax, b);
    } else {
        // A falling line enters at the top and leaves at the bottom; a rising one the reverse.
        const bool falling = d[1] / d[0] <= 0.0;
        at_y(falling ? ymax : ymin, a);
        if (a[0] < xmin) at_x(xmin, a);
        at_y(falling ? ymin : ymax, b);
        if (b[0] > xmax) at_x(xmax, b);
    }
    return strictly_inside(box, a) && strictly_inside(box, b) ? 1 : 0;
}

int cnl_clip_ucs_line(const double* p, const double* d, double* a, double* b) {
    double world_p[3];
    double world_d[3];
    cnl_ucs_to_wcs(p, 0, world_p);
    cnl_ucs_to_wcs(d, 1, world_d);
    if (!clippable(world_d)) return -1;
    return cnl_clip_line(cnl_state().view_box, world_p, world_d, a, b);
}

int cnl_draw_band(const double* p, const double* d) {
    if (sup_is_tiny(d)) {
        qel_retquiet();
        return 0;
    }
    double a[3];
    double b[3];
    // Drawn also when the line misses the box, so that drawing it again takes it off.
    if (cnl_clip_ucs_line(p, d, a, b) < 0) return 0;
    QelItem* vectors = qel_buildlist(RV_SHORT, 256, RV_POINT3D, a, RV_POINT3D, b, 0);
    SupMatrix identity;
    sup_identity(identity);
    qel_grvecs(vectors, identity);
    qel_freelist(vectors);
    return 1;
}
