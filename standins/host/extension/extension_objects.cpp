/*
 * Lets an extension work on the host's drawing through objects whose method tables are filled
 * here. A call lands in a static DbMethods function, which casts the HostObject back to its
 * Opened, takes the owner and model from it, and finds the drawing data again by the stored target
 * id. New objects pass through open_kind, which counts write-opens per target, and leave through
 * close, which undoes that count and frees them. Results are status codes, with the opened object
 * handed back through an out pointer. Objects in open_ stay valid until they are closed or the
 * owner is destroyed.
 */
#include "standins/host/extension/extension_objects.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "standins/host/extension/extension_lists.h"
#include "standins/host/model/extents.h"

namespace quillhost {

using ObjectKind = ExtensionObjects::Kind;
namespace status = db_status;

struct ExtensionObjects::Opened {
    HostDbObject header;  // first, so that a HostObject* is an Opened*
    ExtensionObjects* owner;
    ObjectKind kind;
    int mode;
    // An id rather than a pointer, so each call looks the object up in the model anew and can
    // notice that it is gone. The table kinds are opened with 0 as well and are told apart by
    // `table`.
    std::uint32_t target;  // the entity, record or named object; 0 for the database
    std::string table;     // a symbol table's name
};

using Opened = ExtensionObjects::Opened;

// The slots of the opened objects.
struct DbMethods {
    static Opened* of(const HostObject* object) {
        // Valid only for pointers to the header of an Opened, because the cast relies on the
        // header being the first member. Const is dropped so that const and non-const slots can
        // share this one helper.
        return reinterpret_cast<Opened*>(const_cast<HostObject*>(object));
    }
    static ExtensionObjects& owner(const HostObject* object) { return *of(object)->owner; }
    static model::HostModel& model(const HostObject* object) { return owner(object).model_; }

    // ---- Every object
    static void destroy(HostObject*) {}
    // The class is worked out at each call from the kind and the model's present data. An entity
    // of type INSERT gives ZornBlockReference, ATTRIB gives ZornAttribute, and other types, or an
    // entity the drawing no longer finds, give ZornEntity. Tables, records and the database keep
    // ZulpObject. A name used here must also stand in the runtime's class list, or descriptor
    // returns null.
    static HostObject* class_of(const HostObject* object) {
        const Opened& opened = *of(object);
        std::string name = "ZulpObject";
        if (opened.kind == ObjectKind::kEntity) {
            const model::Entity* entity = model(object).drawing().entity({opened.target});
            const std::string type = entity != nullptr ? entity->type() : "";
            name = type == "INSERT" ? "ZornBlockReference"
                   : type == "ATTRIB" ? "ZornAttribute"
                                      : "ZornEntity";
        } else if (opened.kind == ObjectKind::kNamedObject) {
            const auto* found = model(object).named_objects().find(opened.target);
            if (found != nullptr && found->kind == model::NamedObjects::Kind::kDictionary) {
                name = "ZornDictionary";
            }
        }
        return opened.owner->runtime_.descriptor(name);
    }
    // These objects are handles on model data and cannot be duplicated: clone yields null and
    // copy_from changes nothing, so callers must be ready for a null clone.
    static HostObject* clone(const HostObject*) { return nullptr; }
    static void copy_from(HostObject*, const HostObject*) {}
    static int is_equal_to(const HostObject* object, const HostObject* other) {
        return object == other ? 1 : 0;
    }
    // Only identity is compared. Two handles opened on the same target are different objects here,
    // and the result gives no order to sort by.
    static int compared_to(const HostObject* object, const HostObject* other) {
        return object == other ? 0 : 2;
    }
    static void print(const HostObject* object, char* text, std::size_t size) {
        if (text != nullptr && size != 0) {
            std::snprintf(text, size, "(Database object %u)", of(object)->target);
        }
    }

    // The extended data the object holds, or null for an object that holds none.
    static std::vector<model::AppData>* xdata_of(const HostObject* object) {
        const Opened& opened = *of(object);
        model::HostModel& host = model(object);
        if (opened.kind == ObjectKind::kNamedObject) {
            auto* found = host.named_objects().find(opened.target);
            return found != nullptr ? &found->xdata : nullptr;
        }
        return nullptr;
    }
    // Builds a fresh list in the extension heap for one application, which the caller has to free.
    // Null stands for a missing application name, an unknown target and an absence of data alike,
    // so a caller cannot tell these apart.
    static QelItem* extended_data(const HostObject* object, const char* application) {
        const Opened& opened = *of(object);
        if (application == nullptr) return nullptr;
        model::GroupList groups;
        if (opened.kind == ObjectKind::kEntity || opened.kind == ObjectKind::kRecord) {
            const auto data = model(object).drawing().get({opened.target}, {application});
            if (!data) return nullptr;
            // The drawing returns the whole group list of the entity, with the extended data
            // behind a group of code -3. The copy starts one past that marker, so both branches
            // yield a list without it.
            const auto marker = std::find_if(data->begin(), data->end(),
                                             [](const model::Group& g) { return g.code == -3; });
            if (marker == data->end()) return nullptr;
            groups.assign(marker + 1, data->end());
        } else if (const auto* xdata = xdata_of(object)) {
            for (const model::AppData& app : *xdata) {
                // Only the requested name is put in upper case, so the stored application names
                // must already be in that form to match.
                if (model::upper_name(application) != app.application) continue;
                // The model keeps the application name apart from its groups, so the 1001 group is
                // put back in front. An application APP holding one 1000 group comes out as 1001
                // APP followed by that 1000 group.
                groups.push_back({1001, app.application});
                groups.insert(groups.end(), app.groups.begin(), app.groups.end());
            }
        }
        return groups.empty() ? nullptr : list_of_groups(owner(object).heap_, groups);
    }
    // The object must be open for writing, and the list must convert as a whole before the model
    // is touched. Entities and records are changed by the drawing, named objects by a merge into
    // their own data.
    static int set_extended_data(HostObject* object, const QelItem* data) {
        const Opened& opened = *of(object);
        if (opened.mode != kOpenForWrite) return status::kNotOpenForWrite;
        const auto groups = groups_of_list(data);
        if (!groups) return status::kInvalidInput;
        model::Drawing& drawing = model(object).drawing();
        if (opened.kind == ObjectKind::kEntity || opened.kind == ObjectKind::kRecord) {
            return drawing.set_extended_data({opened.target}, *groups) ? status::kOk
                                                                        : status::kInvalidInput;
        }
        std::vector<model::AppData>* xdata = xdata_of(object);
        // Parsing goes into a separate vector first, so a list that fails to parse leaves the
        // object's present data as it was. Merging comes only after the whole list has been
        // accepted.
        std::vector<model::AppData> changes;
        if (xdata == nullptr || !drawing.parse_extended_data(*groups, changes)) {
            return status::kInvalidInput;
        }
        model::merge_extended_data(*xdata, std::move(changes));
        return status::kOk;
    }
    static int close(HostObject* object) { return owner(object).close(object); }

    // ---- The database
    static int open_table(HostObject* object, HostObject** out, int mode, ObjectKind kind,
                          const char* table) {
        if (out == nullptr) return status::kInvalidInput;
        int result = status::kOk;
        *out = owner(object).open_kind(kind, 0, mode, result);
        if (*out != nullptr) of(*out)->table = table != nullptr ? table : "";
        return result;
    }
    static int open_block_table(HostObject* object, HostObject** out, int mode) {
        return open_table(object, out, mode, ObjectKind::kBlockTable, "BLOCK");
    }
    static int open_layer_table(HostObject* object, HostObject** out, int mode) {
        return open_table(object, out, mode, ObjectKind::kLayerTable, "LAYER");
    }
    // Unlike the symbol tables, the root dictionary has a real id, so a second write-open is
    // refused while the first is still open.
    static int open_named_objects(HostObject* object, HostObject** out, int mode) {
        if (out == nullptr) return status::kInvalidInput;
        int result = status::kOk;
        *out = owner(object).open_kind(ObjectKind::kNamedObject,
                                       model(object).named_objects().root(), mode, result);
        return result;
    }

    // The reactor belongs to the extension and only its pointer is kept, so it must stay alive
    // until it is removed or dropped.
    static int add_reactor(HostObject* object, HostObject* reactor) {
        return owner(object).reactors_.add(reactor);
    }
    static int remove_reactor(HostObject* object, HostObject* reactor) {
        return owner(object).reactors_.remove(reactor);
    }

    // ---- Dictionaries
    static std::uint32_t dictionary_of(const HostObject* object) {
        const Opened& opened = *of(object);
        return opened.kind == ObjectKind::kNamedObject ? opened.target : 0;
    }
    // An id fills two words, the target and a zero, so `id` must have room for both. It may be
    // null when only the presence of the name matters.
    static int lookup(HostObject* object, const char* name, std::int32_t* id) {
        const auto found = model(object).named_objects().lookup(dictionary_of(object),
                                                                name != nullptr ? name : "");
        if (!found) return status::kNotFound;
        if (id != nullptr) {
            id[0] = static_cast<std::int32_t>(*found);
            id[1] = 0;
        }
        return status::kOk;
    }
    // The out pointer is cleared before the search, so a failure never leaves an old object in it.
    // A status of kOk is not enough for the caller: an entry whose stored id is 0 also gives kOk,
    // with a null object.
    static int open_entry(HostObject* object, const char* name, int mode, HostObject** out) {
        if (out == nullptr) return status::kInvalidInput;
        *out = nullptr;
        const auto found = model(object).named_objects().lookup(dictionary_of(object),
                                                                name != nullptr ? name : "");
        if (!found) return status::kNotFound;
        if (*found == 0) return status::kOk;  // the entry's object is lost
        int result = status::kOk;
        *out = owner(object).open_kind(ObjectKind::kNamedObject, *found, mode, result);
        return result;
    }
    static int has(HostObject* object, const char* name) {
        return model(object)
                       .named_objects()
                       .lookup(dictionary_of(object), name != nullptr ? name : "")
                       .has_value()
                   ? 1
                   : 0;
    }
    // It is the dictionary that must be open for writing; whether the entry's own object is open
    // plays no part.
    static int remove(HostObject* object, const char* name) {
        if (of(object)->mode != kOpenForWrite) return status::kNotOpenForWrite;
        return model(object).named_objects().remove(dictionary_of(object),
                                                    name != nullptr ? name : "")
                   ? status::kOk
                   : status::kNotFound;
    }
    // Enters the id of an already opened named object under a name. The stored object stays open
    // and the caller still has to close it; the dictionary receives the id, not the handle.
    static int store(HostObject* object, const char* name, HostObject* stored, std::int32_t* id) {
        ExtensionObjects& objects = owner(object);
        if (of(object)->mode != kOpenForWrite) return status::kNotOpenForWrite;
        // Membership in open_ is tested before the kind is read, because `of` would otherwise
        // follow a pointer that may not be one of this host's objects. Keep this order of the
        // conditions.
        if (stored == nullptr || name == nullptr || objects.open_.count(stored) == 0 ||
            of(stored)->kind != ObjectKind::kNamedObject) {
            return status::kInvalidInput;
        }
        // The counter starts at -1, which sets no limit, and 0 refuses. After
        // refuse_stores_after(2), two successful stores take it from 2 to 1 to 0 and the third is
        // refused.
        if (objects.stores_left_ == 0) return status::kInvalidInput;
        if (!model(object).named_objects().store(dictionary_of(object), name, of(stored)->target)) {
            return status::kInvalidInput;
        }
        // Counted only after the model has accepted the store, so refused attempts do not use up
        // the allowance. The test for a positive value keeps -1 from moving.
        if (objects.stores_left_ > 0) --objects.stores_left_;
        if (id != nullptr) std::copy(of(stored)->header.id, of(stored)->header.id + 2, id);
        return status::kOk;
    }

    // ---- Symbol tables
    static int open_record(HostObject* object, const char* name, int mode, HostObject** out,
                           int) {
        if (out == nullptr) return status::kInvalidInput;
        *out = nullptr;
        const model::TableRecord* record =
            model(object).tables().find(of(object)->table, name != nullptr ? name : "");
        if (record == nullptr) return status::kNotFound;
        int result = status::kOk;
        *out = owner(object).open_kind(ObjectKind::kRecord, record->name.id, mode, result);
        return result;
    }

    // The iterator is held by iterators_, not open_, and so is not ended through the close slot.
    // It still adds to open_count until it is deleted.
    static int new_record_iterator(const HostObject* object, HostObject** out) {
        if (out == nullptr) return status::kInvalidInput;
        *out = owner(object).iterators_.over_records(of(object)->table);
        return status::kOk;
    }
    // Walks the entities of the block whose record this is. A record for which the iterator source
    // returns null is reported as kWrongClass.
    static int new_entity_iterator(const HostObject* object, HostObject** out) {
        if (out == nullptr) return status::kInvalidInput;
        *out = owner(object).iterators_.over_entities(of(object)->target);
        return *out != nullptr ? status::kOk : status::kWrongClass;
    }

    // ---- Entities
    static int extents(const HostObject* object, double* minimum, double* maximum) {
        const auto box = model::entity_extents(model(object).drawing(), {of(object)->target});
        if (!box) return status::kNoExtents;
        std::copy(box->minimum.begin(), box->minimum.end(), minimum);
        std::copy(box->maximum.begin(), box->maximum.end(), maximum);
        return status::kOk;
    }

    // Looked up at each call and not kept, so an entity the drawing no longer finds shows up as
    // null. Callers must test for that before using it.
    static const model::Entity* entity_of(const HostObject* object) {
        return model(object).drawing().entity({of(object)->target});
    }
    static int entity_name(const HostObject* object, std::int32_t* name) {
        if (name == nullptr || entity_of(object) == nullptr) return status::kInvalidInput;
        name[0] = static_cast<std::int32_t>(of(object)->target);
        name[1] = 0;
        return status::kOk;
    }
    // A buffer that is too small cuts the handle short and the call still returns kOk: a handle of
    // 2AF with size 3 gives 2A and the ending zero. Callers must bring enough room.
    static int entity_handle(const HostObject* object, char* text, std::size_t size) {
        const model::Entity* entity = entity_of(object);
        if (text == nullptr || size == 0 || entity == nullptr) return status::kInvalidInput;
        std::snprintf(text, size, "%s", entity->handle.c_str());
        return status::kOk;
    }
    // Follows a block reference to its definition: group 2 of an INSERT names the block, and the
    // id comes from the BLOCK table's record of that name. An entity of another type gives
    // kWrongClass, and a name without a record gives kInvalidId.
    static int block_id(const HostObject* object, std::int32_t* id) {
        const model::Entity* entity = entity_of(object);
        if (id == nullptr || entity == nullptr) return status::kInvalidInput;
        if (entity->type() != "INSERT") return status::kWrongClass;
        const model::TableRecord* block =
            model(object).tables().find("BLOCK", model::group_text(entity->data, 2));
        if (block == nullptr) return status::kInvalidId;
        id[0] = static_cast<std::int32_t>(block->name.id);
        id[1] = 0;
        return status::kOk;
    }

    // Starts a table of the length the kind needs with the slots shared by all opened objects. The
    // seven functions in braces are placed by position, so their order is part of the interface
    // the extension calls through and must not change.
    template <std::size_t Count>
    static std::array<HostMethod, Count> object_slots() {
        auto slots = host_method_table<Count>(
            {destroy, class_of, clone, copy_from, is_equal_to, compared_to, print});
        slots[dbobject_slot::kExtendedData] = as_host_method(extended_data);
        slots[dbobject_slot::kSetExtendedData] = as_host_method(set_extended_data);
        slots[dbobject_slot::kClose] = as_host_method(close);
        return slots;
    }

    // Each table is built once, on first use, and has static storage, so the pointer kept in an
    // object's header stays valid however long the object lives. A function put in a slot must
    // have exactly the signature the extension calls it with, since the tables hold them in one
    // common type.
    static const HostMethod* methods_of(ObjectKind kind) {
        static const auto database = [] {
            auto slots = object_slots<database_slot::kCount>();
            slots[database_slot::kOpenBlockTable] = as_host_method(open_block_table);
            slots[database_slot::kOpenLayerTable] = as_host_method(open_layer_table);
            slots[database_slot::kOpenNamedObjects] = as_host_method(open_named_objects);
            slots[database_slot::kAddReactor] = as_host_method(add_reactor);
            slots[database_slot::kRemoveReactor] = as_host_method(remove_reactor);
            return slots;
        }();
        static const auto named = [] {
            auto slots = object_slots<dictionary_entry_slot::kCount>();
            slots[dictionary_entry_slot::kLookup] = as_host_method(lookup);
            slots[dictionary_entry_slot::kOpenEntry] = as_host_method(open_entry);
            slots[dictionary_entry_slot::kHas] = as_host_method(has);
            slots[dictionary_entry_slot::kRemove] = as_host_method(remove);
            slots[dictionary_entry_slot::kStore] = as_host_method(store);
            return slots;
        }();
        static const auto table = [] {
            auto slots = object_slots<symbol_table_slot::kCount>();
            slots[symbol_table_slot::kOpenRecord] = as_host_method(open_record);
            slots[symbol_table_slot::kNewIterator] = as_host_method(new_record_iterator);
            return slots;
        }();
        // A record borrows the slot layout of a symbol table, but the iterator slot has another
        // meaning: on a table it walks records, on a record it walks entities.
        static const auto record = [] {
            auto slots = object_slots<symbol_table_slot::kCount>();
            slots[symbol_table_slot::kNewIterator] = as_host_method(new_entity_iterator);
            return slots;
        }();
        static const auto entity = [] {
            auto slots = object_slots<entity_slot::kCount>();
            slots[entity_slot::kExtents] = as_host_method(extents);
            slots[entity_slot::kName] = as_host_method(entity_name);
            slots[entity_slot::kHandle] = as_host_method(entity_handle);
            slots[entity_slot::kBlockId] = as_host_method(block_id);
            return slots;
        }();
        switch (kind) {
            case ObjectKind::kDatabase:
                return database.data();
            case ObjectKind::kNamedObject:
                return named.data();
            case ObjectKind::kBlockTable:
            case ObjectKind::kLayerTable:
                return table.data();
            case ObjectKind::kEntity:
                return entity.data();
            // Leaves the switch so that the shared return below serves records, which gives every
            // path a return value.
            case ObjectKind::kRecord:
                break;
        }
        return record.data();
    }
};

namespace {

// Fills in an object without registering it: adding it to open_ and counting writers is left to
// open_kind. The public id is the target followed by a zero word.
std::unique_ptr<Opened> make_opened(ExtensionObjects* owner, ObjectKind kind, std::uint32_t target,
                                    int mode) {
    auto opened = std::make_unique<Opened>();
    opened->header.methods = DbMethods::methods_of(kind);
    opened->header.host_words[0] = nullptr;
    opened->header.host_words[1] = nullptr;
    opened->header.id[0] = static_cast<std::int32_t>(target);
    opened->header.id[1] = 0;
    opened->owner = owner;
    opened->kind = kind;
    opened->mode = mode;
    opened->target = target;
    return opened;
}

}  // namespace

// The database and the services object are made directly, outside open_, so they live as long as
// this owner. Only the address of `this` is stored while they are built, which matters because
// later members do not exist yet at that point.
ExtensionObjects::ExtensionObjects(model::HostModel& model, ExtensionRuntime& runtime,
                                   ExtensionHeap& heap)
    : model_(model),
      runtime_(runtime),
      heap_(heap),
      database_(make_opened(this, ObjectKind::kDatabase, 0, kOpenForRead)),
      services_(make_opened(this, ObjectKind::kRecord, 0, kOpenForRead)) {
    // The factory captures `this`, so the runtime must outlive this object and the destructor has
    // to take the factory back.
    runtime_.set_object_factory([this](const std::string& name) { return create(name); });
}

// The factory goes first, so that no class can create an object here during the teardown. Closing
// through close, instead of just clearing the map, also settles the writer counts and the unstored
// named objects. Each call removes the entry it is given, which ends the loop.
ExtensionObjects::~ExtensionObjects() {
    runtime_.set_object_factory({});
    while (!open_.empty()) close(const_cast<HostObject*>(open_.begin()->first));
}

// The same object is returned each time and needs no closing. As it is not in open_, its close
// slot answers kInvalidInput and leaves it alive.
HostObject* ExtensionObjects::database() {
    return reinterpret_cast<HostObject*>(&database_->header);
}

HostObject* ExtensionObjects::object_services() {
    return reinterpret_cast<HostObject*>(&services_->header);
}

// The one place where objects enter open_. Only writers exclude each other: with target 42 open
// for writing, writers_[42] is 1 and a second write-open gets kWasOpenForWrite, while a read-open
// still succeeds. Target 0 is not counted. `result` is set on every path, and a null return goes
// with an error.
HostObject* ExtensionObjects::open_kind(ObjectKind kind, std::uint32_t target, int mode, int& result) {
    if (mode != kOpenForRead && mode != kOpenForWrite) {
        result = status::kInvalidInput;
        return nullptr;
    }
    if (mode == kOpenForWrite && target != 0 && writers_[target] > 0) {
        result = status::kWasOpenForWrite;
        return nullptr;
    }
    if (mode == kOpenForWrite && target != 0) ++writers_[target];
    auto opened = make_opened(this, kind, target, mode);
    auto* object = reinterpret_cast<HostObject*>(&opened->header);
    // Moving the unique_ptr does not move the Opened itself, so the address taken above stays
    // right as both the key and the handle given out.
    open_[object] = std::move(opened);
    result = status::kOk;
    return object;
}

// The pointer is looked up before anything is read through it, so one that is not in open_ is
// refused with kInvalidInput.
int ExtensionObjects::close(HostObject* object) {
    const auto found = open_.find(object);
    if (found == open_.end()) return status::kInvalidInput;
    const Opened& opened = *found->second;
    // The decrement sits behind the other two tests, so readers and target 0 never lower a count.
    // An entry that reaches 0 is erased, which lets the next write-open of that target through.
    if (opened.mode == kOpenForWrite && opened.target != 0 && --writers_[opened.target] == 0) {
        writers_.erase(opened.target);
    }
    if (opened.kind == ObjectKind::kNamedObject) model_.named_objects().release_unstored(opened.target);
    // Must stay last, because `opened` refers into the entry and the erase frees it together with
    // the handle.
    open_.erase(found);
    return status::kOk;
}

// The caller gives only an id, so the kind is found by asking the drawing, the symbol tables and
// the named objects in that order. An erased entity does not count as one and ends in kInvalidId
// unless another store knows the id. The model space record is accepted by its fixed id, without a
// table lookup.
int ExtensionObjects::open(void** object, const HostName* id, int mode) {
    if (object == nullptr) return status::kInvalidInput;
    *object = nullptr;
    if (id == nullptr) return status::kInvalidId;
    const auto target = static_cast<std::uint32_t>(id[0]);
    ObjectKind kind;
    const model::Entity* entity = model_.drawing().entity({target});
    if (entity != nullptr && !entity->erased) {
        kind = ObjectKind::kEntity;
    } else if (target == kModelSpaceRecord ||
               model_.tables().find(model::EntityRef{target}) != nullptr) {
        kind = ObjectKind::kRecord;
    } else if (model_.named_objects().find(target) != nullptr) {
        kind = ObjectKind::kNamedObject;
    } else {
        return status::kInvalidId;
    }
    int result = status::kOk;
    *object = open_kind(kind, target, mode, result);
    return result;
}

// Entity names and object ids carry the same number, so the conversion is a check followed by a
// copy. An erased entity is refused, and the second word is set to 0.
int ExtensionObjects::object_id(HostName* id, const HostName* entity) const {
    if (id == nullptr || entity == nullptr) return status::kInvalidInput;
    const model::EntityRef name{static_cast<std::uint32_t>(entity[0])};
    const model::Entity* found = model_.drawing().entity(name);
    if ((found == nullptr || found->erased) && model_.tables().find(name) == nullptr) {
        return status::kInvalidId;
    }
    id[0] = entity[0];
    id[1] = 0;
    return status::kOk;
}

// Opening for reading takes no part in the writer count, so a reactor can be told of an entity
// that the extension itself still has open for writing.
HostObject* ExtensionObjects::open_changed(model::EntityRef entity) {
    if (model_.drawing().entity(entity) == nullptr) return nullptr;
    int result = status::kOk;
    return open_kind(ObjectKind::kEntity, entity.id, kOpenForRead, result);
}

// Comes back open for writing, since it goes through create, and must be closed by the caller.
HostObject* ExtensionObjects::new_table_object() {
    return create("ZulpObject");
}

// Only these two class names can be created; others return null before the model is touched. The
// model makes the named object first, and its new id is then opened for writing. Store it in a
// dictionary before closing it, because close hands the id to release_unstored.
HostObject* ExtensionObjects::create(const std::string& class_name) {
    using NamedKind = model::NamedObjects::Kind;
    NamedKind kind;
    if (class_name == "ZornDictionary") {
        kind = NamedKind::kDictionary;
    } else if (class_name == "ZulpObject") {
        kind = NamedKind::kTableObject;
    } else {
        return nullptr;
    }
    int result = status::kOk;
    return open_kind(ObjectKind::kNamedObject, model_.named_objects().create(kind), kOpenForWrite, result);
}

}  // namespace quillhost
