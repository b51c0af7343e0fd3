/*
 * Gives the extension iterator objects that it drives through a table of method slots.
 * over_records and over_entities collect ids from the model, and make wraps them in an Iterator
 * owned by the map until the extension calls the destroy slot or the owner goes away. The ids are
 * fixed at that moment, but whether an entity is erased is looked up during the walk. Both
 * directions share one end position, ids.size().
 */
#include "standins/host/extension/extension_iterators.h"

#include <array>

namespace quillhost {

struct ExtensionIterators::Iterator {
    const HostMethod* methods;  // first, so that a HostObject* is an Iterator*
    ExtensionIterators* owner;
    std::vector<std::uint32_t> ids;
    std::size_t at = 0;  // ids.size(): done
    bool entities = false;
};

using Iterator = ExtensionIterators::Iterator;

struct IteratorMethods {
    static Iterator* of(const HostObject* object) {
        return reinterpret_cast<Iterator*>(const_cast<HostObject*>(object));
    }
    // Applies to entity iterators; records are not skipped. An id the drawing no longer knows
    // counts as erased. The position must be inside ids.
    static bool skipped(const Iterator& iterator, bool skip_erased) {
        if (!skip_erased || !iterator.entities) return false;
        const model::Entity* entity =
            iterator.owner->model_.drawing().entity({iterator.ids[iterator.at]});
        return entity == nullptr || entity->erased;
    }
    // Moves on while the current id is one to skip.
    static void settle(Iterator& iterator, bool forward, bool skip_erased) {
        // The index is unsigned, so going back from 0 jumps to ids.size() instead of wrapping.
        // With four ids of which the first two are erased, a forward walk settles from 0 on 2,
        // while a backward walk settles from 1 on 4, which is done.
        while (iterator.at < iterator.ids.size() && skipped(iterator, skip_erased)) {
            iterator.at = forward ? iterator.at + 1
                          : iterator.at == 0 ? iterator.ids.size()
                                             : iterator.at - 1;
        }
    }

    // Erasing the map entry deletes the Iterator, so the extension's pointer is dead afterwards.
    static void destroy(HostObject* object) { of(object)->owner->iterators_.erase(object); }
    static void start(HostObject* object, int at_beginning, int skip_erased) {
        Iterator& iterator = *of(object);
        // For three ids a walk starts at 0 or, backward, at 2. With no ids, 0 equals ids.size(),
        // so the iterator is done at once, and size() - 1 is not computed on an empty list.
        iterator.at = at_beginning != 0 || iterator.ids.empty() ? 0 : iterator.ids.size() - 1;
        settle(iterator, at_beginning != 0, skip_erased != 0);
    }
    static void step(HostObject* object, int forward, int skip_erased) {
        Iterator& iterator = *of(object);
        // A finished iterator stays finished in either direction until start is called again.
        if (iterator.at >= iterator.ids.size()) return;
        iterator.at = forward != 0        ? iterator.at + 1
                      : iterator.at == 0 ? iterator.ids.size()
                                         : iterator.at - 1;
        settle(iterator, forward != 0, skip_erased != 0);
    }
    static int done(const HostObject* object) {
        const Iterator& iterator = *of(object);
        return iterator.at >= iterator.ids.size() ? 1 : 0;
    }
    static int id(const HostObject* object, std::int32_t* out) {
        const Iterator& iterator = *of(object);
        // On failure `out` is left untouched. On success both words of the name are written, the
        // second as 0.
        if (out == nullptr || iterator.at >= iterator.ids.size()) return db_status::kInvalidInput;
        out[0] = static_cast<std::int32_t>(iterator.ids[iterator.at]);
        out[1] = 0;
        return db_status::kOk;
    }

    static const HostMethod* table() {
        // Built on first use and shared by all iterators; being static, it outlives each object
        // that points to it.
        static const auto slots = [] {
            std::array<HostMethod, iterator_slot::kCount> methods{};
            methods[iterator_slot::kDestroy] = as_host_method(destroy);
            methods[iterator_slot::kStart] = as_host_method(start);
            methods[iterator_slot::kStep] = as_host_method(step);
            methods[iterator_slot::kDone] = as_host_method(done);
            methods[iterator_slot::kId] = as_host_method(id);
            return methods;
        }();
        return slots.data();
    }
};

ExtensionIterators::ExtensionIterators(model::HostModel& model) : model_(model) {}

ExtensionIterators::~ExtensionIterators() = default;

HostObject* ExtensionIterators::make(std::vector<std::uint32_t> ids, bool entities) {
    auto iterator = std::make_unique<Iterator>();
    iterator->methods = IteratorMethods::table();
    iterator->owner = this;
    iterator->ids = std::move(ids);
    iterator->entities = entities;
    // The map is keyed by the Iterator's own address. Moving the unique_ptr into the map does not
    // move the object, so the pointer returned stays valid.
    auto* object = reinterpret_cast<HostObject*>(iterator.get());
    iterators_[object] = std::move(iterator);
    return object;
}

HostObject* ExtensionIterators::over_records(const std::string& table) {
    std::vector<std::uint32_t> ids;
    if (table == "BLOCK") ids.push_back(kModelSpaceRecord);
    for (const model::TableRecord& record : model_.tables().records(table)) {
        ids.push_back(record.name.id);
    }
    return make(std::move(ids), false);
}

HostObject* ExtensionIterators::over_entities(std::uint32_t record) {
    const model::Drawing& drawing = model_.drawing();
    std::vector<model::EntityRef> members;
    if (record == kModelSpaceRecord) {
        members = drawing.main_list();
    } else {
        const model::TableRecord* found = model_.tables().find(model::EntityRef{record});
        // The id may belong to any table, so the record's name is looked up among the blocks and
        // the addresses compared. A layer that shares its name with a block finds the block's
        // record, a different address, and gives null.
        if (found == nullptr || model_.tables().find("BLOCK", found->record_name()) != found) {
            return nullptr;
        }
        members = drawing.block_members(found->record_name());
    }
    std::vector<std::uint32_t> ids;
    for (model::EntityRef member : members) {
        const std::string type = drawing.entity(member)->type();
        // Erased entities are not filtered out here, because start and step decide that on each
        // call.
        if (type != "BLOCK" && type != "ENDBLK" && !model::is_sub_entity(type)) {
            ids.push_back(member.id);
        }
    }
    return make(std::move(ids), true);
}

}  // namespace quillhost
