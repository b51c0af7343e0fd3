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
    const double turn = std::atan2(change.matrix[1][0], change.matrix[0][0]);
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
            if (is_position(group.code)) {
                target.push_back({group.code, change.apply(group.point())});
            } else if (change.sizes && ((!extended && is_size(group.code, type)) ||
                                        (extended && group.code == 1041))) {
                target.push_back({group.code, group.real() * change.factor});
            } else if (change.turns && !extended && type == "INSERT" && group.code == 50) {
                target.push_back({50, group.real() + turn});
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
            if (change.turns && turn != 0.0 && !find_group(*data, 50)) changed.push_back({50, turn});
        }
        changed.insert(changed.end(), extended_data.begin(), extended_data.end());
        drawing_.modify(changed);
    }
}

}  // namespace quillhost::model
