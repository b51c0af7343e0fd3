/*
 * Keeps every object in one map by id and links them through dictionary entries that hold ids, not
 * pointers. create hands out an unstored object; store ties it to an entry and sets its stored
 * flag, after which release_unstored leaves it alone and a second store fails. store and remove
 * pass the id they displace to drop, which takes everything below that object with it.
 */
#include "standins/host/model/named_objects.h"

namespace quillhost::model {

NamedObjects::NamedObjects() {
    // The root counts as stored from the start, so release_unstored cannot drop it and store
    // refuses to place it in another dictionary.
    objects_[kFirstId] = Object{Kind::kDictionary, true, {}, {}};
}

std::uint32_t NamedObjects::create(Kind kind) {
    const std::uint32_t id = next_id_++;
    objects_[id] = Object{kind, false, {}, {}};
    return id;
}

NamedObjects::Object* NamedObjects::find(std::uint32_t id) {
    const auto found = objects_.find(id);
    return found != objects_.end() ? &found->second : nullptr;
}

const NamedObjects::Object* NamedObjects::find(std::uint32_t id) const {
    const auto found = objects_.find(id);
    return found != objects_.end() ? &found->second : nullptr;
}

void NamedObjects::release_unstored(std::uint32_t id) {
    const Object* object = find(id);
    if (object != nullptr && !object->stored) drop(id);
}

void NamedObjects::drop(std::uint32_t id) {
    const auto found = objects_.find(id);
    if (found == objects_.end()) return;
    // The entries are moved out and the object erased before the recursion, so nested drops cannot
    // disturb this loop, and a dictionary reached again through its own contents is simply not
    // found.
    const auto entries = std::move(found->second.entries);
    objects_.erase(found);
    for (const auto& [name, entry] : entries) drop(entry);
}

std::optional<std::uint32_t> NamedObjects::lookup(std::uint32_t dictionary,
                                                  const std::string& name) const {
    const Object* found = find(dictionary);
    if (found == nullptr || found->kind != Kind::kDictionary) return std::nullopt;
    const auto entry = found->entries.find(name);
    if (entry == found->entries.end()) return std::nullopt;
    return entry->second;
}

bool NamedObjects::store(std::uint32_t dictionary, const std::string& name, std::uint32_t object) {
    Object* target = find(dictionary);
    Object* stored = find(object);
    // All checks come before the first change, so a refused store leaves both objects as they
    // were.
    if (target == nullptr || target->kind != Kind::kDictionary || stored == nullptr ||
        stored->stored || object == dictionary) {
        return false;
    }
    stored->stored = true;
    const auto previous = target->entries.find(name);
    // 0 stands for nothing to drop, whether the name is new or its entry was lost.
    const std::uint32_t dropped = previous != target->entries.end() ? previous->second : 0;
    target->entries[name] = object;
    if (dropped != 0) drop(dropped);
    return true;
}

bool NamedObjects::remove(std::uint32_t dictionary, const std::string& name) {
    Object* target = find(dictionary);
    if (target == nullptr) return false;
    const auto entry = target->entries.find(name);
    if (entry == target->entries.end()) return false;
    const std::uint32_t dropped = entry->second;
    target->entries.erase(entry);
    drop(dropped);
    return true;
}

bool NamedObjects::store_lost(std::uint32_t dictionary, const std::string& name) {
    Object* target = find(dictionary);
    if (target == nullptr || target->kind != Kind::kDictionary) return false;
    target->entries[name] = 0;
    return true;
}

}  // namespace quillhost::model
