// Entity data services: entities opened as host objects, extended data written through them,
// entity and selection extents, landscape objects, and the host's unit scale.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/profile_file.h"
#include "render/data/drawing_data.h"

namespace {

// ent_open turns an entity name into an open host object, and the extents, landscape and extended
// data functions build on it, each closing the object before it returns. The selection set
// functions walk the members by index and apply the single-entity functions to them. The unit
// scale and the truncation stand apart from this.
constexpr double kMillimetresPerInch = 25.4;
constexpr std::size_t kPathSize = 512;

// Prints message (17, number) formatted with one integer.
void print_entity_message(int number, int value) {
    char text[kRndSharedTextSize];
    // The message itself is the format, so it has to contain exactly one integer conversion.
    std::snprintf(text, sizeof text, rnd_message(17, number), value);
    rnd_print(text);
}

}  // namespace

int ent_open_by_id(HostObject** object, const HostName* id, int mode) {
    return dbobj_open_as(object, id, mode, HostClass::entity);
}

// Finding the id and opening the object fail with separate messages. On success the caller owns
// the open object and has to close it.
HostObject* ent_open(const HostName* entity, int mode) {
    HostName id[2] = {};
    if (qel_objectid(id, entity) != db_status::kOk) {
        rnd_print(rnd_message(17, 1));
        print_entity_message(2, entity != nullptr ? entity[0] : 0);
        return nullptr;
    }
    HostObject* object = nullptr;
    const int status = ent_open_by_id(&object, id, mode);
    if (status != db_status::kOk || object == nullptr) {
        print_entity_message(3, status);
        return nullptr;
    }
    return object;
}

int xdata_write(const QelItem* data) {
    const QelItem* name = data;
    while (name != nullptr && name->type != -1) name = name->next;
    // The search goes on from the name, so the -1 item has to come before the -3 item. A list
    // lacking either ends with a null marker and RTFAULT.
    const QelItem* marker = name;
    while (marker != nullptr && marker->type != -3) marker = marker->next;
    if (marker == nullptr) return RTFAULT;
    HostObject* entity = ent_open(name->value.name, kOpenForWrite);
    if (entity == nullptr) return RTFAULT;
    const int status = dbobj_set_xdata(entity, marker->next);
    // Closed even when setting the data failed; a failure of either step gives RTFAULT.
    const int closed = dbobj_close(entity);
    return status == db_status::kOk && closed == db_status::kOk ? RTNORM : RTFAULT;
}

int ent_extents(const HostName* entity, Extents* extents) {
    HostObject* object = ent_open(entity, kOpenForRead);
    if (object == nullptr) return 0;
    const int status = ent_get_extents(object, extents->minimum, extents->maximum);
    dbobj_close(object);
    return status == db_status::kOk ? 1 : 0;
}

int ss_extents(const HostName* set, Extents* extents) {
    std::int32_t count = 0;
    if (qel_sscount(set, &count) != RTNORM) return 0;
    bool found = false;
    for (std::int32_t index = 0; index < count; ++index) {
        HostName entity[2] = {};
        Extents box{};
        // Members that cannot be read or have no extents are skipped and do not spoil the result.
        if (qel_ssentity(set, index, entity) != RTNORM || !ent_extents(entity, &box)) continue;
        // The first box is copied whole, as *extents holds nothing to compare with yet. If no
        // member has a box, it stays untouched.
        if (!found) {
            *extents = box;
            found = true;
            continue;
        }
        for (int axis = 0; axis < 3; ++axis) {
            // Grows the box to hold both: x ranges 0 to 2 and -1 to 1 become -1 to 2.
            extents->minimum[axis] = std::min(extents->minimum[axis], box.minimum[axis]);
            extents->maximum[axis] = std::max(extents->maximum[axis], box.maximum[axis]);
        }
    }
    return found ? 1 : 0;
}

int is_landscape_object(const HostName* entity) {
    using PlantTest = int (*)(const HostObject* entity);
    const auto test = reinterpret_cast<PlantTest>(rnd_landscape().object_is_a_plant);
    // Without the landscape module's test, no entity counts as a landscape object.
    if (test == nullptr) return 0;
    HostObject* object = ent_open(entity, kOpenForRead);
    if (object == nullptr) return 0;
    const int answer = test(object);
    dbobj_close(object);
    return answer;
}

void ss_remove_landscape(const HostName* set) {
    std::int32_t count = 0;
    if (qel_sscount(set, &count) != RTNORM) return;
    // Collected first, so that removing one does not move the next past the walk.
    std::vector<std::int32_t> plants;
    for (std::int32_t index = 0; index < count; ++index) {
        HostName entity[2] = {};
        if (qel_ssentity(set, index, entity) == RTNORM && is_landscape_object(entity)) {
            plants.push_back(entity[0]);
        }
    }
    for (std::int32_t plant : plants) {
        // The name is rebuilt from the one half that was collected, with 0 as the other.
        const HostName entity[2] = {plant, 0};
        qel_ssremove(entity, set);
    }
}

double host_unit_scale() {
    char path[kPathSize] = {};
    if (qel_locatefile("qmrk.ini", path, static_cast<int>(sizeof path)) != RTNORM) return 1.0;
    // A missing Measure entry reads as 0 and so gives 1.0, the same as a missing file.
    return platform::get_private_profile_int("General", "Measure", 0, path) != 0
               ? kMillimetresPerInch
               : 1.0;
}

double mth_trunc(double x) {
    // Rounds towards zero, so -2.7 gives -2, where a floor would give -3.
    return std::trunc(x);
}
