// The geometry utilities that ask the host: coordinate systems, polyline segments, and the picks
// of geometry, snapped points and radii with their retry loops.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "hostlink/apu.h"
#include "hostlink/apu_support.h"
#include "msgfile/xmf.h"

namespace {

using apu::kTiny;

// Below this a segment counts as straight, which also keeps 1 / bulge in apu_vertex_segment from
// growing huge.
constexpr double kStraightBulge = 1e-7;
// This value shares a bit with kNotPlainFlags, so a polyline without group 70 is treated as not
// plain.
constexpr int kPlainPolylineFlagsDefault = 8;
constexpr int kNotPlainFlags = 0x58;

enum GeometryText : int {
    kTextPickLineOrArc = 1,
    kTextPickArc = 2,
    kTextPickFailed = 3,
    kTextWrongEntity = 4,
    kTextNotPlainPolyline = 5,
    kTextZeroLine = 6,
    kTextNoPoint = 7,
    kTextNoSnap = 8,
    kTextRadiusPickFailed = 9,
    kTextNonUniformBlock = 10,
    kTextNoRadiusEntity = 11,
    kTextRadiusNotPlain = 12,
    kTextStraightSegment = 13,
};

// A false result means the message could not be given; the pick loops then return RTFAULT instead
// of asking again.
bool complain(int number) {
    return apu::print_message(kApuGeometryModule, number);
}

// These two statuses go straight back to the caller; after other failed picks the loops complain
// and ask again.
bool ends_pick(int status) {
    return status == RTCANCEL || status == RTREJECT;
}

// Here 0 stands for world coordinates, 1 for the current UCS and 2 for the display, as the callers
// below use them.
int transform(const double* point, int from, int to, double* result) {
    QelItem source{};
    source.type = RV_SHORT;
    source.value.int16 = static_cast<std::int16_t>(from);
    QelItem target{};
    target.type = RV_SHORT;
    target.value.int16 = static_cast<std::int16_t>(to);
    return qel_transform(point, &source, &target, 0, result);
}

// The entity's data and its type (group 0); an empty type when it cannot be read.
struct EntityData {
    apu::OwnedList data;
    // A view of text found through data, not a copy, so it must not be used after data is gone.
    std::string_view type;

    explicit EntityData(const std::int32_t* entity) : data(qel_entget(entity)) {
        if (const char* text = apu::group_string(data.get(), 0)) type = text;
    }
};

void add(const double* a, const double* b, double* result) {
    for (int k = 0; k < 3; ++k) result[k] = a[k] + b[k];
}

void copy_point(const double* from, double* to) {
    std::memcpy(to, from, 3 * sizeof(double));
}

// p2, p3, p4 = p1 plus the unit vectors along X, Y and Z.
void unit_points(const double* p1, double* p2, double* p3, double* p4) {
    const double units[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    add(p1, units[0], p2);
    add(p1, units[1], p3);
    add(p1, units[2], p4);
}

}  // namespace

int apu_ucs_to_wcs(const double* point, double* result) {
    return transform(point, 1, 0, result);
}

int apu_wcs_to_ucs(const double* point, double* result) {
    return transform(point, 0, 1, result);
}

// Just X and Y count, so depth along the view plays no part. A failed conversion gives -1, which
// no real distance can be.
double apu_display_distance(const double* a, const double* b) {
    double da[3];
    double db[3];
    if (transform(a, 1, 2, da) != RTNORM || transform(b, 1, 2, db) != RTNORM) return -1.0;
    return std::hypot(da[0] - db[0], da[1] - db[1]);
}

// A top-level entity is converted by the host from its name. A nested one goes by hand from the
// entity's frame to block coordinates, then to world and then to the UCS. The order matters,
// because the normal is given in block coordinates. block_matrix and normal are read in the nested
// case alone.
int apu_entity_point_to_ucs(const double* point, const std::int32_t* entity, int nested,
                            const double (*block_matrix)[3], const double* normal, double* result) {
    if (!nested) {
        QelItem source{};
        source.type = RV_ENTITY;
        std::memcpy(source.value.name, entity, sizeof source.value.name);
        QelItem ucs{};
        ucs.type = RV_SHORT;
        ucs.value.int16 = 1;
        return qel_transform(point, &source, &ucs, 0, result);
    }
    double world[3];
    copy_point(point, world);
    // A zero normal marks points that need no entity frame, such as those of a LINE.
    if (std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]) > kTiny) {
        double frame[4][3];
        apu_arbitrary_axis(normal, frame);
        apu_transform_point(frame, world, world);
    }
    apu_transform_point(block_matrix, world, world);
    return apu_wcs_to_ucs(world, result);
}

// Walks forward from the vertex to the SEQEND, whose group -2 names the polyline. The walk does
// not check that it passes vertices, so the caller must start from a vertex of a polyline.
int apu_vertex_owner(const std::int32_t* vertex, std::int32_t* polyline) {
    std::int32_t current[2] = {vertex[0], vertex[1]};
    std::int32_t next[2];
    while (qel_nextentity(current, next) == RTNORM) {
        EntityData entity(next);
        if (entity.type == "SEQEND") {
            return apu::group_name(entity.data.get(), -2, polyline) ? RTNORM : RTFAULT;
        }
        // An empty type means the entity could not be read, and the walk stops.
        if (entity.type.empty()) return RTFAULT;
        std::memcpy(current, next, sizeof current);
    }
    return RTFAULT;
}

// Returns 1 for a plain polyline, 0 for another kind and -1 when it cannot be read. The normal is
// filled in for 0 as well as for 1.
int apu_pline_normal(const std::int32_t* vertex, double* normal) {
    std::int32_t polyline[2];
    if (apu_vertex_owner(vertex, polyline) != RTNORM) return -1;
    const apu::OwnedList data(qel_entget(polyline));
    if (!data) return -1;
    const double zero[3] = {0, 0, 0};
    // Zero is set first for a polyline without group 210; apu_entity_point_to_ucs then skips the
    // entity frame.
    copy_point(zero, normal);
    apu::group_point(data.get(), 210, normal);
    const int flags = apu::group_int(data.get(), 70).value_or(kPlainPolylineFlagsDefault);
    return (flags & kNotPlainFlags) == 0 ? 1 : 0;
}

// Describes the segment that starts at the vertex, in the polyline's own coordinates. RTREJECT
// means the polyline is not plain and RTFAULT that data is missing. A radius of 0 marks a straight
// segment, with its midpoint as the center.
int apu_vertex_segment(const std::int32_t* vertex, const QelItem* vertex_data, double* start,
                       double* end, double* center, double* radius, double* normal) {
    const int plain = apu_pline_normal(vertex, normal);
    if (plain < 0) return RTFAULT;
    if (plain == 0) return RTREJECT;
    if (!apu::group_point(vertex_data, 10, start)) return RTFAULT;
    // A vertex without group 42 counts as straight.
    const double bulge = apu::group_real(vertex_data, 42).value_or(0.0);
    std::int32_t next[2];
    if (qel_nextentity(vertex, next) != RTNORM) return RTFAULT;
    EntityData following(next);
    if (following.type == "SEQEND") {
        // The last vertex closes to the first: the one after the polyline.
        std::int32_t polyline[2];
        if (!apu::group_name(following.data.get(), -2, polyline) ||
            qel_nextentity(polyline, next) != RTNORM) {
            return RTFAULT;
        }
        following = EntityData(next);
    }
    if (following.type != "VERTEX" || !apu::group_point(following.data.get(), 10, end)) {
        return RTFAULT;
    }
    if (std::fabs(bulge) < kStraightBulge) {
        *radius = 0.0;
        for (int k = 0; k < 3; ++k) center[k] = (start[k] + end[k]) / 2.0;
        return RTNORM;
    }
    const double chord = std::sqrt((end[0] - start[0]) * (end[0] - start[0]) +
                                   (end[1] - start[1]) * (end[1] - start[1]) +
                                   (end[2] - start[2]) * (end[2] - start[2]));
    *radius = std::fabs((bulge + 1.0 / bulge) * chord / 4.0);
    // o moves the center off the chord's midpoint, at right angles to the chord, and its sign
    // follows the bulge. From (0, 0) to (2, 0) with bulge 0.41421, the radius is 2.82843 * 2 / 4 =
    // 1.41421 and o is 0.5, so the center is (1, 1). With bulge 1, o is 0 and the center is the
    // midpoint (1, 0).
    const double o = -(bulge - 1.0 / bulge) / 4.0;
    center[0] = (start[1] - end[1]) * o + (start[0] + end[0]) / 2.0;
    center[1] = (end[0] - start[0]) * o + (start[1] + end[1]) / 2.0;
    center[2] = (start[2] + end[2]) / 2.0;
    return RTNORM;
}

// Gives four UCS points. For a line or straight segment with line_allowed, p2 and p3 equal p1 and
// p4 is the other end. Otherwise p2, p3 and p4 lie one unit from p1 along the entity's axes, so p1
// to p4 follows its normal. The points are also written during attempts that are then refused, so
// they count on RTNORM alone.
int apu_pick_geometry(const char* prompt, int line_allowed, double* p1, double* p2, double* p3,
                      double* p4) {
    const char* asked =
        prompt != nullptr
            ? prompt
            : xmf_get_message(kApuGeometryModule, line_allowed ? kTextPickLineOrArc : kTextPickArc,
                              nullptr);
    const std::string prompt_text = asked != nullptr ? asked : "";
    for (;;) {
        std::int32_t entity[2];
        double picked[3];
        double matrix[4][3];
        QelItem* containers = nullptr;
        const int status = qel_picknested(prompt_text.c_str(), entity, picked, matrix, &containers);
        if (ends_pick(status)) return status;
        if (status != RTNORM) {
            if (!complain(kTextPickFailed)) return RTFAULT;
            continue;
        }
        // Whether there were containers has to be noted before the list is freed.
        const bool nested = containers != nullptr;
        qel_freelist(containers);
        EntityData data(entity);
        double normal[3] = {0, 0, 0};
        int problem = 0;
        // Without line_allowed a LINE falls through to the wrong-entity message.
        if (data.type == "LINE" && line_allowed) {
            apu::group_point(data.data.get(), 10, p1);
            apu::group_point(data.data.get(), 11, p4);
            copy_point(p1, p2);
            copy_point(p1, p3);
            const double d[3] = {p4[0] - p1[0], p4[1] - p1[1], p4[2] - p1[2]};
            // A line without length gives no direction from p1 to p4.
            if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) < kTiny) {
                problem = kTextZeroLine;
            }
        } else if (data.type == "CIRCLE" || data.type == "ARC") {
            apu::group_point(data.data.get(), 10, p1);
            apu::group_point(data.data.get(), 210, normal);
            unit_points(p1, p2, p3, p4);
        } else if (data.type == "VERTEX") {
            double start[3];
            double end[3];
            double center[3];
            double radius = 0.0;
            const int segment =
                apu_vertex_segment(entity, data.data.get(), start, end, center, &radius, normal);
            // Unreadable data is reported here as a polyline that is not plain, and the user picks
            // again; apu_pick_radius keeps the two cases apart.
            if (segment != RTNORM) {
                problem = kTextNotPlainPolyline;
            } else if (radius > 0.0) {
                copy_point(center, p1);
                unit_points(p1, p2, p3, p4);
            } else {
                double start_ucs[3];
                double end_ucs[3];
                // The picked point is in the UCS, so both ends are brought there before distances
                // on the display are compared.
                apu_entity_point_to_ucs(start, entity, nested, matrix, normal, start_ucs);
                apu_entity_point_to_ucs(end, entity, nested, matrix, normal, end_ucs);
                // The end nearer the pick becomes p1, so the user chooses the direction by where
                // they pick. A tie goes to the start.
                const bool start_first = apu_display_distance(start_ucs, picked) <=
                                         apu_display_distance(end_ucs, picked);
                copy_point(start_first ? start : end, p1);
                if (line_allowed) {
                    copy_point(start_first ? end : start, p4);
                    copy_point(p1, p2);
                    copy_point(p1, p3);
                } else {
                    unit_points(p1, p2, p3, p4);
                }
            }
        } else {
            problem = kTextWrongEntity;
        }
        if (problem != 0) {
            if (!complain(problem)) return RTFAULT;
            continue;
        }
        // Up to here the points are in entity coordinates; converting earlier would apply the
        // normal and block matrix twice. A failure can leave some points converted and others not.
        for (double* p : {p1, p2, p3, p4}) {
            if (apu_entity_point_to_ucs(p, entity, nested, matrix, normal, p) != RTNORM) {
                return RTFAULT;
            }
        }
        return RTNORM;
    }
}

int apu_pick_snapped_point(const char* prompt, const char* modes, double* point) {
    for (;;) {
        double asked[3];
        int status;
        {
            // The object lives for the ask alone: the closing brace ends it before the snap or a
            // complaint, so the inner block must stay.
            const apu::PickboxAsAperture pickbox;
            status = qel_askpoint(nullptr, prompt, asked);
        }
        if (ends_pick(status)) return status;
        // No point at all and a point with nothing to snap to get different messages; both lead to
        // another ask.
        int problem = kTextNoPoint;
        if (status == RTNORM) {
            if (qel_snappoint(asked, modes, point) == RTNORM) return RTNORM;
            problem = kTextNoSnap;
        }
        if (!complain(problem)) return RTFAULT;
    }
}

int apu_pick_radius(const char* prompt, double* radius) {
    for (;;) {
        std::int32_t entity[2];
        double picked[3];
        double matrix[4][3];
        QelItem* containers = nullptr;
        const int status = qel_picknested(prompt, entity, picked, matrix, &containers);
        if (ends_pick(status)) return status;
        if (status != RTNORM) {
            if (!complain(kTextRadiusPickFailed)) return RTFAULT;
            continue;
        }
        double scale = 1.0;
        if (containers != nullptr) {
            qel_freelist(containers);
            // Unequal axis scales would turn the circle into an ellipse with no single radius, so
            // such a block is refused. Axis lengths 2, 2, 2 give a scale of 2, and a radius of 1.5
            // is returned as 3.
            scale = apu_uniform_scale(matrix);
            if (scale < 0.0) {
                if (!complain(kTextNonUniformBlock)) return RTFAULT;
                continue;
            }
        }
        EntityData data(entity);
        // Unreadable data ends the call, whereas an unsuitable entity leads to another pick.
        if (data.type.empty()) return RTFAULT;
        double found = 0.0;
        int problem = 0;
        if (data.type == "CIRCLE" || data.type == "ARC") {
            const auto value = apu::group_real(data.data.get(), 40);
            if (!value) return RTFAULT;
            found = *value;
        } else if (data.type == "VERTEX") {
            double start[3];
            double end[3];
            double center[3];
            double normal[3];
            const int segment =
                apu_vertex_segment(entity, data.data.get(), start, end, center, &found, normal);
            if (segment == RTREJECT) {
                problem = kTextRadiusNotPlain;
            } else if (segment != RTNORM) {
                return RTFAULT;
            } else if (found == 0.0) {
                // apu_vertex_segment stores exactly 0.0 for a straight segment, so the equality
                // test is enough.
                problem = kTextStraightSegment;
            }
        } else {
            problem = kTextNoRadiusEntity;
        }
        if (problem != 0) {
            if (!complain(problem)) return RTFAULT;
            continue;
        }
        *radius = scale * found;
        return RTNORM;
    }
}
