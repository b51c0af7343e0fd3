// Construction entities, plain entities and the program's records of them.
#include "programs/linewick/cnl_entities.h"

#include <cmath>
#include <deque>

#include "hostlink/apu_support.h"
#include "hostlink/qel.h"
#include "programs/linewick/cnl_coordinates.h"
#include "programs/linewick/cnl_echo.h"
#include "programs/linewick/cnl_messages.h"
#include "programs/linewick/cnl_state.h"
#include "programs/linewick/cnl_view.h"
#include "programs/linewick/support.h"

namespace {

// Builds the data lists of construction and plain entities, sends them to the host and keeps a
// record with the name of each entity made. Both kinds go to the layer named by one shared string,
// so on_construction_layer sets that string before a construction entity is made and sets it again
// afterwards. The construction entities differ by their extended data, and cnl_has_app_data later
// tells them from ordinary ones by it.
constexpr int kPlainColour = 0;
constexpr double kPlainThickness = 0.0;

// The list owns the records through pointers, so an address handed to a caller stays valid while
// other records are added or erased.
std::deque<std::unique_ptr<CnlEntityRecord>>& entity_records() {
    static std::deque<std::unique_ptr<CnlEntityRecord>> records;
    return records;
}

// The plain-entity layer: "0" until the first construction entity is made, then the layer that
// was current then. A copy of its own, since the host's text changes under it.
std::string& plain_layer() {
    static std::string layer = "0";
    return layer;
}

// The current layer's name; "0" when it cannot be read.
std::string current_layer_name() {
    QelItem current{};
    if (qel_getvar("CLAYER", &current) != RTNORM || current.type != RV_STRING) return "0";
    return current.value.string;
}

// Sends the data list and records the new entity: the record, or null when the host refused
// it (with the refusal message, none for 0). A refused entity is never recorded: the last
// entity is then another one.
CnlEntityRecord* make_recorded(QelItem* data, int refusal_message) {
    // Takes ownership at once, so the list is freed on both ways out.
    const apu::OwnedList list(data);
    CnlEntityRecord* record = cnl_entity_record_new();
    if (!list || qel_entmake(list.get()) != RTNORM) {
        if (refusal_message != 0) cnl_print(kCnlModuleEntities, refusal_message);
        cnl_entity_record_release(record);
        return nullptr;
    }
    // Has to follow the making directly: an entity made in between would be the last one and its
    // name would be recorded instead.
    qel_lastentity(record->name.data());
    return record;
}

// 1 for a made entity, kCnlRefused for a refused one.
int made_or_refused(const CnlEntityRecord* record) {
    return record != nullptr ? 1 : kCnlRefused;
}

// Makes an entity on `layer` with the plain-entity layer pointing there for the time of it;
// afterwards plain entities go to the layer current now.
template <typename Make>
CnlEntityRecord* on_construction_layer(const std::string& layer, Make make) {
    // Copied because the making changes shared state, and the caller's string may not outlast that
    // unchanged.
    const std::string layer_copy = layer;
    const std::string current = current_layer_name();
    cnl_use_layer(layer_copy);
    CnlEntityRecord* record = make();
    // This is the host's current layer, not the earlier plain-entity layer. With the plain-entity
    // layer at "0" and the host on "WALLS", making one construction line leaves later plain
    // entities going to "WALLS".
    cnl_use_layer(current);
    return record;
}

}  // namespace

CnlEntityRecord* cnl_entity_record_new() {
    entity_records().push_front(std::make_unique<CnlEntityRecord>());
    return entity_records().front().get();
}

// Searches by address, so null or a pointer no longer in the list changes nothing. Only the record
// goes; the entity stays in the drawing.
void cnl_entity_record_release(CnlEntityRecord* record) {
    auto& records = entity_records();
    for (auto it = records.begin(); it != records.end(); ++it) {
        if (it->get() == record) {
            records.erase(it);
            return;
        }
    }
}

int cnl_make_cline(const double* p, const double* d, const std::string& layer) {
    if (sup_is_tiny(d)) {
        cnl_print(kCnlModuleEntities, 1);
        qel_retquiet();
        return 0;
    }
    double a[3];
    double b[3];
    if (cnl_clip_ucs_line(p, d, a, b) != 1) return 0;
    const std::string& application = cnl_state().application;
    return made_or_refused(
        on_construction_layer(layer, [&] { return cnl_entmake_cline(application, a, b); }));
}

int cnl_make_ccircle(const double* centre, double radius, const double* normal,
                     const std::string& layer) {
    // A negative radius is caught here too and gets the same message as a tiny one.
    if (radius < kSupTolerance) {
        cnl_print(kCnlModuleEntities, 2);
        qel_retquiet();
        return 0;
    }
    double world_centre[3];
    double world_normal[3];
    // The normal is a direction and is converted as a displacement, without the UCS origin; the
    // centre is a point. With the UCS origin at (10,0,0) and axes parallel to the world, the
    // normal (0,0,1) stays as it is while the centre (1,2,0) becomes (11,2,0).
    cnl_ucs_to_wcs(normal, 1, world_normal);
    cnl_ucs_to_wcs(centre, 0, world_centre);
    const std::string& application = cnl_state().application;
    return made_or_refused(on_construction_layer(layer, [&] {
        return cnl_entmake_ccircle(application, world_centre, radius, world_normal);
    }));
}

CnlEntityRecord* cnl_entmake_cline(const std::string& application, const double* a,
                                   const double* b) {
    // The two ends of a line fix no plane, so the Z axis of the current UCS, turned into a world
    // vector, is stored with it as extended data.
    const double up[3] = {0, 0, 1};
    double normal[3];
    cnl_ucs_to_wcs(up, 1, normal);
    return make_recorded(
        qel_buildlist(RV_GROUP0, "LINE", 8, plain_layer().c_str(), 62, 256, 6, "BYLAYER", 39, 0.0,
                      10, a, 11, b, -3, 1001, application.c_str(), 1010, normal, 0),
        8);
}

CnlEntityRecord* cnl_entmake_ccircle(const std::string& application, const double* centre,
                                     double radius, const double* normal) {
    // A copy, because the conversion normalizes the vector in place and the caller's normal is
    // const.
    double unit_normal[3];
    sup_copy_point(normal, unit_normal);
    double entity_centre[3];
    // A CIRCLE holds its centre in the entity system of its normal. For the normal (0,0,-1) the X
    // axis is reversed, so the world centre (5,2,0) is stored as (-5,2,0).
    cnl_wcs_to_ecs(centre, unit_normal, 0, entity_centre);
    return make_recorded(
        qel_buildlist(RV_GROUP0, "CIRCLE", 8, plain_layer().c_str(), 62, 256, 6, "BYLAYER", 39,
                      kPlainThickness, 10, entity_centre, 40, radius, 210, normal, -3, 1001,
                      application.c_str(), 1010, normal, 0),
        9);
}

// Changes only where this program puts its entities: _NEW creates a layer without making it the
// host's current one.
void cnl_use_layer(const std::string& name) {
    if (!cnl_layer_exists(name)) {
        cnl_echo_off();
        qel_command(RV_STRING, "_.LAYER", RV_STRING, "_NEW", RV_STRING, name.c_str(), RV_STRING, "",
                    0);
        cnl_echo_restore();
    }
    plain_layer() = name;
}

// A refusal prints nothing here, since message 0 means none; the null result is the only sign, and
// CNENT then keeps the construction entity.
CnlEntityRecord* cnl_plain_line(const double* start, const double* end) {
    return make_recorded(qel_buildlist(RV_GROUP0, "LINE", 8, plain_layer().c_str(), 62,
                                       kPlainColour, 39, 0.0, 10, start, 11, end, 0),
                         0);
}

CnlEntityRecord* cnl_plain_circle(const double* centre, double radius, const double* normal) {
    double unit_normal[3];
    sup_copy_point(normal, unit_normal);
    double entity_centre[3];
    cnl_wcs_to_ecs(centre, unit_normal, 0, entity_centre);
    return make_recorded(
        qel_buildlist(RV_GROUP0, "CIRCLE", 8, plain_layer().c_str(), 62, kPlainColour, 39,
                      kPlainThickness, 10, entity_centre, 40, radius, 210, normal, 0),
        0);
}

// The radius comes from first alone, and second gives only the direction in which the arc ends.
// With the centre at the origin, first (2,0,0), second (0,5,0) and the normal (0,0,1), the arc has
// radius 2 and ends at (0,2,0).
CnlEntityRecord* cnl_plain_arc(const double* first, const double* centre, const double* second,
                               const double* normal) {
    double unit_normal[3];
    sup_copy_point(normal, unit_normal);
    double entity_centre[3];
    double entity_first[3];
    double entity_second[3];
    // Groups 50 and 51 are measured from the X axis of the entity system, so all three points are
    // converted before the angles are taken.
    cnl_wcs_to_ecs(centre, unit_normal, 0, entity_centre);
    cnl_wcs_to_ecs(first, unit_normal, 0, entity_first);
    cnl_wcs_to_ecs(second, unit_normal, 0, entity_second);
    return make_recorded(
        qel_buildlist(RV_GROUP0, "ARC", 8, plain_layer().c_str(), 62, kPlainColour, 39,
                      kPlainThickness, 10, entity_centre, 40, qel_distance(centre, first), 50,
                      sup_angle_2d(entity_centre, entity_first), 51,
                      sup_angle_2d(entity_centre, entity_second), 210, normal, 0),
        0);
}

int cnl_has_app_data(const std::int32_t* entity, const std::string& application) {
    // The host returns extended data only for the applications asked for, so the name has to be
    // passed in. When nothing can be read the list is null and the answer is 0.
    const apu::OwnedList applications(qel_buildlist(1001, application.c_str(), 0));
    const apu::OwnedList data(qel_entgetx(entity, applications.get()));
    return cnl_data_has_app(data.get(), application);
}

int cnl_data_has_app(const QelItem* data, const std::string& application) {
    for (const QelItem* item = data; item != nullptr; item = item->next) {
        // The type is tested first, because value.string has a meaning only in an item that holds
        // text. The names must match exactly, case included.
        if (item->type == 1001 && application == item->value.string) return 1;
    }
    return 0;
}
