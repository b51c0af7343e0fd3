/*
 * Computes axis-aligned boxes around single entities and around the main list of a drawing.
 * extents_at picks the points by entity type and, for an INSERT, calls itself on the members of
 * the block and places their boxes with the frame from insert_frame. widen gathers the points into
 * an optional box, where no value means that nothing has been measured. Missing or erased entities
 * and types without a rule yield no box and are skipped.
 */
#include "standins/host/model/extents.h"

#include <algorithm>
#include <cmath>

namespace quillhost::model {
namespace {

// References nested deeper than this are taken to be a cycle of blocks and have no extents.
constexpr int kMaxBlockDepth = 64;

void widen(std::optional<Extents>& box, const Point& p) {
    if (!box) {
        // The first point is both corners, so no artificial start value can leak into the result.
        box = Extents{p, p};
        return;
    }
    for (int axis = 0; axis < 3; ++axis) {
        box->minimum[axis] = std::min(box->minimum[axis], p[axis]);
        box->maximum[axis] = std::max(box->maximum[axis], p[axis]);
    }
}

std::optional<Extents> extents_at(const Drawing& drawing, EntityRef name, int depth) {
    const Entity* entity = drawing.entity(name);
    if (!entity || entity->erased) return std::nullopt;
    const std::string type = entity->type();
    std::optional<Extents> box;
    if (type == "LINE" || type == "3DFACE" || type == "SOLID") {
        for (int code = 10; code <= 13; ++code) {
            if (find_group(entity->data, code)) widen(box, group_point(entity->data, code));
        }
    } else if (type == "CIRCLE") {
        const Point centre = group_point(entity->data, 10);
        const double radius = std::fabs(group_real(entity->data, 40));
        widen(box, {centre[0] - radius, centre[1] - radius, centre[2]});
        widen(box, {centre[0] + radius, centre[1] + radius, centre[2]});
    } else if (type == "INSERT" && depth < kMaxBlockDepth) {
        const Frame frame = insert_frame(drawing, *entity);
        for (EntityRef member : drawing.block_members(group_text(entity->data, 2))) {
            const auto inner = extents_at(drawing, member, depth + 1);
            if (!inner) continue;
            // Bits 0, 1 and 2 of corner choose the maximum in x, y and z: corner 5 is maximum x,
            // minimum y, maximum z. All eight are needed because a rotation can make any of them
            // the outermost. The result encloses the turned box, so it may be loose: a circle of
            // radius 1 turned by 45 degrees gets a half-width of about 1.414.
            for (int corner = 0; corner < 8; ++corner) {
                const Point p{(corner & 1) ? inner->maximum[0] : inner->minimum[0],
                              (corner & 2) ? inner->maximum[1] : inner->minimum[1],
                              (corner & 4) ? inner->maximum[2] : inner->minimum[2]};
                widen(box, frame.to_world(p, false));
            }
        }
    }
    return box;
}

}  // namespace

Frame insert_frame(const Drawing& drawing, const Entity& insert) {
    const Group* sx = find_group(insert.data, 41);
    const Group* sy = find_group(insert.data, 42);
    const Group* sz = find_group(insert.data, 43);
    const Group* normal = find_group(insert.data, 210);
    const Frame system = Frame::from_normal(normal ? normal->point() : Point{0, 0, 1});
    const double rotation = group_real(insert.data, 50);
    Frame reference;
    reference.x = scale(system.to_world({std::cos(rotation), std::sin(rotation), 0}, true),
                        sx ? sx->real() : 1.0);
    reference.y = scale(system.to_world({-std::sin(rotation), std::cos(rotation), 0}, true),
                        sy ? sy->real() : 1.0);
    reference.z = scale(system.z, sz ? sz->real() : 1.0);
    const std::vector<EntityRef> members = drawing.block_members(group_text(insert.data, 2));
    const Point base =
        members.empty() ? Point{0, 0, 0} : group_point(drawing.entity(members.front())->data, 10);
    // Chosen so that the block's base point lands on the insertion point, which needs the scaled
    // axes set above. Without rotation, insertion (10, 0, 0), base (1, 0, 0) and scale 2 give the
    // origin (8, 0, 0), and the base maps to 8 + 2 * 1 = 10.
    reference.origin = subtract(system.to_world(group_point(insert.data, 10), false),
                                reference.to_world(base, true));
    return reference;
}

std::optional<Extents> entity_extents(const Drawing& drawing, EntityRef entity) {
    return extents_at(drawing, entity, 0);
}

std::optional<Extents> drawing_extents(const Drawing& drawing) {
    std::optional<Extents> box;
    for (EntityRef name : drawing.main_list()) {
        const auto inner = extents_at(drawing, name, 0);
        if (!inner) continue;
        // Two opposite corners are enough here, as both boxes lie along the same axes.
        widen(box, inner->minimum);
        widen(box, inner->maximum);
    }
    return box;
}

}  // namespace quillhost::model
