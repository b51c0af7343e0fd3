// Reading picked entities' data into UCS geometry.
#include "programs/linewick/cnl_picked.h"

#include <cmath>
#include <numbers>

#include "hostlink/apu_support.h"
#include "programs/linewick/cnl_coordinates.h"
#include "programs/linewick/cnl_messages.h"

namespace {

// Message `number` of module 33 and a quiet result.
void report_pick_fault(int number) {
    cnl_print(kCnlModuleLayers, number);
    qel_retquiet();
}

std::string type_of(const QelItem* data) {
    const char* type = apu::group_string(data, 0);
    return type != nullptr ? type : "";
}

// Reads the point and bulge of a VERTEX's data: 1, 0 for another type.
int vertex_of(const QelItem* data, double* point, double* bulge) {
    if (type_of(data) != "VERTEX") return 0;
    apu::group_point(data, 10, point);
    // A vertex without group 42 leaves bulge unchanged, so callers set it to 0 beforehand.
    if (const auto value = apu::group_real(data, 42)) *bulge = *value;
    return 1;
}

// Through the block references, then from world into the UCS.
void world_to_ucs_through(const double* p, const SupAxes axes, double* out) {
    // The axes lead from block to world coordinates and so come before the step into the UCS,
    // which converts out in place.
    sup_apply_axes(p, axes, 0, out);
    cnl_wcs_to_ucs(out, 0, out);
}

// Through the block references, then from the entity system of n into the UCS.
void entity_to_ucs_through(const double* p, const SupAxes axes, const double* n, double* out) {
    double normal[3];
    // The conversion gets a copy, so n stays the same for callers that convert several points with
    // it.
    sup_copy_point(n, normal);
    sup_apply_axes(p, axes, 0, out);
    cnl_ecs_to_ucs(out, normal, 0, out);
}

}  // namespace

// Callers preset n to (0, 0, 1), because entity data may omit group 210 when the extrusion is the
// default one.
int cnl_classify_entity(const std::int32_t* entity, double* p, double* q, double* n) {
    const apu::OwnedList data(qel_entget(entity));
    if (!data) return kCnlOther;
    const std::string type = type_of(data.get());
    const QelItem* list = data.get();
    if (type == "LINE") {
        apu::group_point(list, 10, p);
        apu::group_point(list, 11, q);
        return kCnlLine;
    }
    if (type == "ARC" || type == "CIRCLE") {
        apu::group_point(list, 10, p);
        // q is not a point here: it packs the radius and, for an arc, the start and end angles in
        // radians.
        if (const auto radius = apu::group_real(list, 40)) q[0] = *radius;
        if (type == "ARC") {
            if (const auto start = apu::group_real(list, 50)) q[1] = *start;
            if (const auto end = apu::group_real(list, 51)) q[2] = *end;
        } else {
            q[1] = q[2] = 0.0;
        }
        apu::group_point(list, 210, n);
        return type == "ARC" ? kCnlArc : kCnlCircle;
    }
    if (type == "VERTEX") {
        apu::group_point(list, 10, p);
        if (const auto bulge = apu::group_real(list, 42)) q[0] = *bulge;
        q[1] = q[2] = 0.0;
        std::int32_t header[2];
        // The vertex's own data does not decide between 2-D and 3-D; that takes the flags of its
        // header, which has to be found first.
        if (!cnl_polyline_header(entity, header)) return kCnlLooseVertex;
        return cnl_pline_kind(header, n);
    }
    return kCnlOther;
}

int cnl_pline_kind(const std::int32_t* header, double* n) {
    const apu::OwnedList data(qel_entget(header));
    if (!data) {
        report_pick_fault(36);
        return kCnlOther;
    }
    if (type_of(data.get()) != "POLYLINE") {
        report_pick_fault(37);
        return kCnlOther;
    }
    // Absent flags count as 0, an open 2-D polyline.
    const int flags = apu::group_int(data.get(), 70).value_or(0);
    apu::group_point(data.get(), 210, n);
    // The flags are compared whole, not bit by bit: 1 means closed and 8 a 3-D polyline. A further
    // bit rules the polyline out, so a closed spline-fit one with 1 + 4 = 5 gives kCnlOther. n has
    // been written by then in any case.
    if (flags == 0 || flags == 1) return kCnlVertex2d;
    if (flags == 8 || flags == 9) return kCnlVertex3d;
    return kCnlOther;
}

int cnl_polyline_header(const std::int32_t* entity, std::int32_t* header) {
    const apu::OwnedList data(qel_entget(entity));
    if (!data) {
        report_pick_fault(38);
        return 0;
    }
    const std::string type = type_of(data.get());
    if (type == "POLYLINE") {
        header[0] = entity[0];
        header[1] = entity[1];
        return 1;
    }
    if (type != "VERTEX") return 0;
    std::int32_t current[2] = {entity[0], entity[1]};
    std::int32_t next[2];
    // Walks forward over the remaining vertices to the SEQEND, whose group -2 names the header.
    // The cost grows with the number of vertices after the given one.
    while (qel_nextentity(current, next) == RTNORM) {
        const apu::OwnedList following(qel_entget(next));
        if (!following) return 0;
        if (type_of(following.get()) == "SEQEND") {
            return apu::group_name(following.get(), -2, header) ? 1 : 0;
        }
        current[0] = next[0];
        current[1] = next[1];
    }
    return 0;
}

// A header works as a starting point too, since the entity that follows it is its first vertex.
int cnl_next_vertex(const std::int32_t* entity, double* point, double* bulge) {
    const apu::OwnedList data(qel_entget(entity));
    if (!data) {
        report_pick_fault(40);
        return 0;
    }
    const std::string type = type_of(data.get());
    if (type != "VERTEX" && type != "POLYLINE") return 0;
    std::int32_t next[2] = {0, 0};
    qel_nextentity(entity, next);
    const apu::OwnedList following(qel_entget(next));
    if (!following) {
        report_pick_fault(41);
        return 0;
    }
    if (type_of(following.get()) != "SEQEND") return vertex_of(following.get(), point, bulge);
    // After the last vertex comes the first one again.
    std::int32_t header[2];
    std::int32_t first[2];
    // In a polyline with vertices A, B and C, asking after C meets the SEQEND, goes from there to
    // the header and on to A. This yields the closing segment from C to A.
    if (!apu::group_name(following.get(), -2, header) || qel_nextentity(header, first) != RTNORM) {
        return 0;
    }
    const apu::OwnedList first_data(qel_entget(first));
    return first_data ? vertex_of(first_data.get(), point, bulge) : 0;
}

int cnl_entity_type(const std::int32_t* entity, std::string& type) {
    const apu::OwnedList data(qel_entget(entity));
    if (!data) {
        report_pick_fault(39);
        return 0;
    }
    type = type_of(data.get());
    return 1;
}

int cnl_outer_insert(const QelItem* containers, std::int32_t* insert) {
    if (containers == nullptr) return 0;
    // The list runs from the innermost container outwards, so its last item is the outermost one.
    // Only that item is tested for being an INSERT.
    const QelItem* last = containers;
    while (last->next != nullptr) last = last->next;
    std::string type;
    if (!cnl_entity_type(last->value.name, type) || type != "INSERT") return 0;
    insert[0] = last->value.name[0];
    insert[1] = last->value.name[1];
    return 1;
}

// a and b are written only when the result is 1. LINE ends and 3-D vertices are taken as world
// points, while 2-D vertices lie in the entity system of n and take the other conversion.
int cnl_picked_segment(const std::int32_t* entity, const SupAxes axes, double* a, double* b) {
    double p[3] = {0, 0, 0};
    double q[3] = {0, 0, 0};
    double n[3] = {0, 0, 1};
    const int kind = cnl_classify_entity(entity, p, q, n);
    double next[3] = {0, 0, 0};
    double bulge = 0.0;
    switch (kind) {
        case kCnlLine:
            world_to_ucs_through(p, axes, a);
            world_to_ucs_through(q, axes, b);
            return 1;
        case kCnlVertex3d:
            if (!cnl_next_vertex(entity, next, &bulge)) return 0;
            world_to_ucs_through(p, axes, a);
            world_to_ucs_through(next, axes, b);
            return 1;
        case kCnlVertex2d:
            // A segment's shape is given by the bulge of its start vertex, here q[0]; the bulge
            // read with the next vertex belongs to the segment after it. A curved segment is
            // refused here and left to cnl_picked_arc.
            if (!cnl_next_vertex(entity, next, &bulge) || std::fabs(q[0]) > kSupTolerance) {
                return 0;
            }
            entity_to_ucs_through(p, axes, n, a);
            entity_to_ucs_through(next, axes, n, b);
            return 1;
        default:
            return 0;
    }
}

int cnl_picked_arc(const std::int32_t* entity, const SupAxes axes, double* s, double* m, double* e,
                   double* normal) {
    // The lengths of the first two axes are the block's X and Y scales. Scales of 2 and 3 would
    // turn a circle into an ellipse, so they give kCnlOther, and normal is not written in that
    // case.
    const double s1 = sup_length(axes[0]);
    const double s2 = sup_length(axes[1]);
    if (std::fabs(s1 - s2) >= kSupTolerance) return kCnlOther;
    double p[3] = {0, 0, 0};
    double q[3] = {0, 0, 0};
    double n[3] = {0, 0, 1};
    const int kind = cnl_classify_entity(entity, p, q, n);
    // The normal goes through both steps as a direction (flag 1). It is set even if the entity
    // then proves to be no arc.
    sup_apply_axes(n, axes, 1, normal);
    cnl_wcs_to_ucs(normal, 1, normal);
    if (kind == kCnlCircle) {
        entity_to_ucs_through(p, axes, n, s);
        // The radius is a length that no point conversion scales, so the block's scale is applied
        // by hand: 5 at scale 2 gives 10.
        m[0] = std::fabs(q[0]) * s1;
        return kCnlCircle;
    }
    if (kind == kCnlArc) {
        const double r = std::fabs(q[0]);
        const double a1 = sup_angle_0_2pi(q[1]);
        double a2 = sup_angle_0_2pi(q[2]);
        // An arc across the zero angle needs its end raised by a full turn. From 350 to 10 degrees
        // the end becomes 370 and the middle 360, on the arc; without this the middle would be
        // 180, on the opposite side.
        if (a2 < a1) a2 += 2.0 * std::numbers::pi;
        const double angles[3] = {a1, a1 + (a2 - a1) / 2.0, a2};
        double* outputs[3] = {s, m, e};
        for (int i = 0; i < 3; ++i) {
            // The radius stays unscaled here, because the block axes scale the finished points.
            const double on_arc[3] = {p[0] + r * std::cos(angles[i]),
                                      p[1] + r * std::sin(angles[i]), p[2]};
            entity_to_ucs_through(on_arc, axes, n, outputs[i]);
        }
        return kCnlArc;
    }
    if (kind == kCnlVertex2d) {
        double end[3] = {0, 0, 0};
        double bulge = 0.0;
        // A bulge near 0 means a straight segment, which has no circle; cnl_picked_segment takes
        // those.
        if (!cnl_next_vertex(entity, end, &bulge) || std::fabs(q[0]) < kSupTolerance) {
            return kCnlOther;
        }
        double middle[3];
        // The middle point is computed before any conversion, while both ends and the bulge still
        // refer to the polyline's own system.
        if (!sup_bulge_point(p, end, q[0], middle)) return kCnlOther;
        entity_to_ucs_through(p, axes, n, s);
        entity_to_ucs_through(middle, axes, n, m);
        entity_to_ucs_through(end, axes, n, e);
        return kCnlVertex2d;
    }
    return kCnlOther;
}
