/*
 * Passes changes of the drawing on to the reactors an extension has added. The drawing sees a
 * single listener, attached with the first reactor and detached with the last. Its three events go
 * through tell, which opens the entity, calls the matching slot and closes it again. The reactor
 * pointers are borrowed, never freed here.
 */
#include "standins/host/extension/extension_reactors.h"

#include <algorithm>

#include "standins/host/extension/extension_objects.h"

namespace quillhost {

ExtensionReactors::ExtensionReactors(model::HostModel& model, ExtensionObjects& objects)
    : model_(model), objects_(objects) {}

ExtensionReactors::~ExtensionReactors() {
    drop_all();
}

// Null and a reactor already in the list are refused, so one reactor is called at most once per
// change.
int ExtensionReactors::add(HostObject* reactor) {
    if (reactor == nullptr ||
        std::find(reactors_.begin(), reactors_.end(), reactor) != reactors_.end()) {
        return db_status::kInvalidInput;
    }
    if (reactors_.empty()) model_.drawing().reactors().add(this);
    reactors_.push_back(reactor);
    return db_status::kOk;
}

int ExtensionReactors::remove(HostObject* reactor) {
    const auto found = std::find(reactors_.begin(), reactors_.end(), reactor);
    if (found == reactors_.end()) return db_status::kInvalidInput;
    reactors_.erase(found);
    if (reactors_.empty()) model_.drawing().reactors().remove(this);
    return db_status::kOk;
}

// Forgets the pointers without calling any slot of the reactors.
std::size_t ExtensionReactors::drop_all() {
    const std::size_t count = reactors_.size();
    reactors_.clear();
    model_.drawing().reactors().remove(this);
    return count;
}

// Each reactor still added when its turn comes gets the entity, opened for the call.
template <class Call>
void ExtensionReactors::tell(model::EntityRef entity, Call&& call) {
    // A reactor may add or remove reactors during its call, which would upset a loop over the live
    // list. If A removes B, B is skipped by the test below; one added now waits for the next
    // change.
    const std::vector<HostObject*> snapshot = reactors_;
    for (HostObject* reactor : snapshot) {
        if (std::find(reactors_.begin(), reactors_.end(), reactor) == reactors_.end()) continue;
        HostObject* object = objects_.open_changed(entity);
        // Ends the whole round, since an entity the drawing lacks is missing for the remaining
        // reactors too.
        if (object == nullptr) return;
        call(reactor, objects_.database(), object);
        host_method<int(HostObject*)>(object, dbobject_slot::kClose)(object);
    }
}

void ExtensionReactors::appended(model::EntityRef entity) {
    tell(entity, [](HostObject* reactor, const HostObject* database, HostObject* object) {
        host_method<void(HostObject*, const HostObject*, HostObject*)>(
            reactor, reactor_slot::kAppended)(reactor, database, object);
    });
}

void ExtensionReactors::modified(model::EntityRef entity) {
    tell(entity, [](HostObject* reactor, const HostObject* database, HostObject* object) {
        host_method<void(HostObject*, const HostObject*, HostObject*)>(
            reactor, reactor_slot::kModified)(reactor, database, object);
    });
}

void ExtensionReactors::erased(model::EntityRef entity, bool erased) {
    tell(entity, [erased](HostObject* reactor, const HostObject* database, HostObject* object) {
        host_method<void(HostObject*, const HostObject*, HostObject*, int)>(
            reactor, reactor_slot::kErased)(reactor, database, object, erased ? 1 : 0);
    });
}

}  // namespace quillhost
