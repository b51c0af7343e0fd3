// Entities moved, turned and scaled in place, with the extended data that follows them.
#include <cmath>

#include "standins/host/model/host_model.h"

namespace quillhost::model {
namespace {

// The groups that move with the entity: positions (10-13) and the extended-data world
// position (1011).
bool is_position(int code) {
    return (code >= 10 && code <= 13) || code == 1011;
}

// The sizes that scale with it: radii and heights (40), an insert's scales (41-43).
bool is_size(int code, const std::string& type) {
    return type == "INSERT" ? code >= 41 && code <= 43 : code == 40;
}

// The entity with its sub-entities, up to the SEQEND; an insert without attributes has none.
std::vector<EntityRef> with_sub_entities(const Drawing& drawing,
                                         const std::vector<EntityRef>& entities) {
    std::vector<EntityRef> all;
    for (EntityRef entity : entities) {
        all.push_back(entity);
        const Entity* head = drawing.entity(entity);
        if (!head || (head->type() != "POLYLINE" && head->type() != "INSERT")) continue;
        for (EntityRef sub = drawing.next(entity);
             sub.id != 0 && is_sub_entity(drawing.entity(sub)->type()); sub = drawing.next(sub)) {
            all.push_back(sub);
            if (drawing.entity(sub)->type() == "SEQEND") break;
        }
    }
    return all;
}

// An INSERT's placement carried by the change: its insertion point (in the system of its
// extrusion 210), rotation and extrusion follow where the matrix takes its X and Z axes.
struct InsertPlacement {
    Point insertion;
    double rotation;
    Point normal;
};
InsertPlacement turned_placement(const GroupList& data, const EntityTransform& change) {
    const Group* normal_group = find_group(data, 210);
    const Frame before = Frame::from_normal(normal_group ? normal_group->point() : Point{0, 0, 1});
    const double rotation = group_real(data, 50);
    const Point origin = change.apply({0, 0, 0});
    const auto carried = [&](const Point& direction) {
        return subtract(change.apply(before.to_world(direction, true)), origin);
    };
    const Point x_axis = carried({std::cos(rotation), std::sin(rotation), 0});
    const Point normal = normalized(carried({0, 0, 1}));
    const Frame after = Frame::from_normal(normal);
    const Point x_in_after = after.from_world(x_axis, true);
    const Point insertion = change.apply(before.to_world(group_point(data, 10), false));
    return {after.from_world(insertion, false), std::atan2(x_in_after[1], x_in_after[0]), normal};
}

}  // namespace

Point EntityTransform::apply(const Point& p) const {
    Point result{};
    for (int row = 0; row < 3; ++row) {
        result[row] = matrix[row][0] * p[0] + matrix[row][1] * p[1] + matrix[row][2] * p[2] +
                      matrix[row][3];
    }
    return result;
}

void HostModel::transform_entities(const std::vector<EntityRef>& entities,
                                   const EntityTransform& change) {
    for (EntityRef entity : with_sub_entities(drawing_, entities)) {
        const auto data = drawing_.get(entity, {"*"});
        if (!data) continue;
        GroupList changed{{-1, entity}};
        GroupList extended_data;  // -3 and every application's data, after the entity's groups
        const std::string type = data->at(1).text();
        bool extended = false;
        for (const Group& group : *data) {
            if (group.code == -3) extended = true;
            if (group.code == -1 || group.code == 5) continue;
            GroupList& target = extended ? extended_data : changed;
            if (!extended && type == "INSERT" &&
                (group.code == 10 || group.code == 50 || group.code == 210)) {
                continue;  // the placement below
            }
            if (is_position(group.code)) {
                target.push_back({group.code, change.apply(group.point())});
            } else if (change.sizes && ((!extended && is_size(group.code, type)) ||
                                        (extended && group.code == 1041))) {
                target.push_back({group.code, group.real() * change.factor});
            } else if (extended) {
                target.push_back(group);  // the rest of the extended data, kept with it
            }
        }
        if (type == "INSERT") {
            if (change.sizes) {  // scales left out are 1
                for (int code = 41; code <= 43; ++code) {
                    if (!find_group(*data, code)) changed.push_back({code, change.factor});
                }
            }
            const InsertPlacement placement = turned_placement(*data, change);
            changed.push_back({10, placement.insertion});
            changed.push_back({50, placement.rotation});
            const bool flat = std::fabs(placement.normal[2] - 1.0) < 1e-12;
            if (!flat || find_group(*data, 210)) changed.push_back({210, placement.normal});
        }
        changed.insert(changed.end(), extended_data.begin(), extended_data.end());
        drawing_.modify(changed);
    }
}

}  // namespace quillhost::model
