// The objects the host and the library hand each other in-process (the runtime registry, class
// descriptors, dictionaries, the dynamic linker, services): an object's first word points at its
// implementation's method table, and a method is called by its slot number with the object as
// its first argument. Host and library share this layout in one process, so it keeps natural
// types, as the host function table does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

using HostMethod = void (*)();

struct HostObject {
    const HostMethod* methods;
};

// The slots of every object (the root class "ZulpObject").
namespace object_slot {
constexpr int kDestroy = 0;     // void (HostObject*): releases the object
constexpr int kClassOf = 1;     // HostObject* (const HostObject*): its class descriptor
constexpr int kClone = 2;       // HostObject* (const HostObject*)
constexpr int kCopyFrom = 3;    // void (HostObject*, const HostObject* other)
constexpr int kIsEqualTo = 4;   // int (const HostObject*, const HostObject* other): 1 when equal
constexpr int kComparedTo = 5;  // int (const HostObject*, const HostObject* other)
constexpr int kPrint = 6;       // void (const HostObject*, char* text, std::size_t size)
constexpr int kCount = 7;
}  // namespace object_slot

// Class descriptors ("ZulpClass").
namespace class_slot {
constexpr int kName = 7;      // const char* (const HostObject*)
constexpr int kIsKindOf = 8;  // int (const HostObject*, const HostObject* other class): 1 when
                              // the class is the other class or derives from it
constexpr int kCreate = 9;    // HostObject* (const HostObject*): a new object of the class, not
                              // yet in the drawing and open for writing; null when the host
                              // makes none of that class (it makes "ZornDictionary" and
                              // "ZulpObject", a plain table object)
constexpr int kCount = 10;
}  // namespace class_slot

// Dictionaries of named objects ("ZulpDictionary": the registry, "ClassDictionary",
// "ServiceDictionary").
namespace dictionary_slot {
constexpr int kLookup = 7;  // HostObject* (const HostObject*, const char* name): null when absent
constexpr int kCount = 8;
}  // namespace dictionary_slot

// The dynamic linker ("ZulpDynamicLinker").
namespace linker_slot {
constexpr int kLoadModule = 7;       // int (HostObject*, const char* file, int flag): 1 when loaded
constexpr int kSymbol = 8;           // void* (HostObject*, const char* service, const char* name)
constexpr int kRegisterService = 9;  // int (HostObject*, const char* name, HostObject* service):
                                     // 1 when registered; the host then owns the service
constexpr int kCount = 10;
}  // namespace linker_slot

// The method in `slot` of `object`, as the function type `Signature`.
template <class Signature>
Signature* host_method(const HostObject* object, int slot) {
    return reinterpret_cast<Signature*>(object->methods[slot]);
}

template <class Function>
HostMethod as_host_method(Function* function) {
    return reinterpret_cast<HostMethod>(function);
}

// The typed methods every object has.
struct HostObjectMethods {
    void (*destroy)(HostObject*);
    HostObject* (*class_of)(const HostObject*);
    HostObject* (*clone)(const HostObject*);
    void (*copy_from)(HostObject*, const HostObject*);
    int (*is_equal_to)(const HostObject*, const HostObject*);
    int (*compared_to)(const HostObject*, const HostObject*);
    void (*print)(const HostObject*, char*, std::size_t);
};

// A method table of `Count` slots holding `methods` in the slots of every object; a class's own
// slots are filled by the caller.
template <std::size_t Count>
std::array<HostMethod, Count> host_method_table(const HostObjectMethods& methods) {
    static_assert(Count >= object_slot::kCount);
    std::array<HostMethod, Count> slots{};
    slots[object_slot::kDestroy] = as_host_method(methods.destroy);
    slots[object_slot::kClassOf] = as_host_method(methods.class_of);
    slots[object_slot::kClone] = as_host_method(methods.clone);
    slots[object_slot::kCopyFrom] = as_host_method(methods.copy_from);
    slots[object_slot::kIsEqualTo] = as_host_method(methods.is_equal_to);
    slots[object_slot::kComparedTo] = as_host_method(methods.compared_to);
    slots[object_slot::kPrint] = as_host_method(methods.print);
    return slots;
}

// ---- The drawing database --------------------------------------------------------------------
// The working database (entry 152), objects opened by id (entry 158: entities, table records,
// dictionaries and their entries), new table objects (entry 196) and new dictionaries
// (class_slot::kCreate). An opened object is the host's until it is closed; its object id is its
// fourth word. Every operation answers a status.

struct HostDbObject {
    const HostMethod* methods;
    void* host_words[2];
    std::int32_t id[2];  // the object id; 0 for a new object not yet stored
};

namespace db_status {
constexpr int kOk = 0;
constexpr int kInvalidId = 3;          // no object has the id
constexpr int kInvalidInput = 5;       // a refused argument or extended data
constexpr int kNotFound = 22;          // a dictionary has no entry of the name
constexpr int kWrongClass = 46;        // the object is not of the class asked for
constexpr int kWasOpenForWrite = 80;   // a second open for writing
constexpr int kNotOpenForWrite = 81;   // a change of an object open for reading
constexpr int kNoExtents = 82;         // the entity has no geometric extents
}  // namespace db_status

inline constexpr int kOpenForRead = 0;
inline constexpr int kOpenForWrite = 1;

// The database: 23, 24 and 36 each open a table or dictionary (out object, open mode) -> status;
// 61 and 62 add and remove a database reactor: int (HostObject*, HostObject* reactor) -> status.
namespace database_slot {
constexpr int kOpenBlockTable = 23;
constexpr int kOpenLayerTable = 24;
constexpr int kOpenNamedObjects = 36;
constexpr int kAddReactor = 61;     // kInvalidInput for a null reactor or one already added
constexpr int kRemoveReactor = 62;  // kInvalidInput for a reactor not added
constexpr int kCount = 63;
}  // namespace database_slot

// Database reactors ("ZornDatabaseReactor"): the host calls these slots for each change of the
// drawing, on its thread inside the change, with the database and the changed entity opened for
// reading (closed again by the host after the call; the entity may be erased).
namespace reactor_slot {
constexpr int kAppended = 7;  // void (HostObject* reactor, const HostObject* db, HostObject* object)
constexpr int kModified = 8;  // void (HostObject*, const HostObject*, HostObject*)
constexpr int kErased = 9;    // void (HostObject*, const HostObject*, HostObject*, int erased):
                              // 1 erased, 0 restored
constexpr int kCount = 10;
}  // namespace reactor_slot

// Every opened object.
namespace dbobject_slot {
// QelItem* (const HostObject*, const char* application): 1001 application and its groups, a
// new list of the library's; null when the object has none.
constexpr int kExtendedData = 8;
// int (HostObject*, const QelItem* data): each 1001 application's data replaced by the groups
// that follow it (none removes it); the object must be open for writing.
constexpr int kSetExtendedData = 18;
constexpr int kClose = 29;  // int (HostObject*): the object is released
constexpr int kCount = 30;
}  // namespace dbobject_slot

// Dictionaries of the drawing ("ZornDictionary").
namespace dictionary_entry_slot {
constexpr int kLookup = 96;     // int (HostObject*, const char* name, std::int32_t* id)
constexpr int kOpenEntry = 99;  // int (HostObject*, const char* name, int mode, HostObject** out):
                                // status 0 with no object for an entry whose object is lost
constexpr int kHas = 106;       // int (HostObject*, const char* name): 1 or 0
constexpr int kRemove = 112;    // int (HostObject*, const char* name)
constexpr int kStore = 120;     // int (HostObject*, const char* name, HostObject* object,
                                // std::int32_t* id): a new object joins the drawing under the
                                // name (replacing an entry of that name); the caller still closes
                                // it
constexpr int kCount = 121;
}  // namespace dictionary_entry_slot

// Symbol tables (the block and layer tables) and the block table's records.
namespace symbol_table_slot {
// int (HostObject*, const char* name, int mode, HostObject** record, int flag)
constexpr int kOpenRecord = 97;
// int (const HostObject*, HostObject** iterator): a new iterator over the table's records, or over
// the entities of a block table record (model space, paper space or a block definition); the
// caller deletes it through its slot iterator_slot::kDestroy.
constexpr int kNewIterator = 107;
constexpr int kCount = 108;
}  // namespace symbol_table_slot

// Iterators of symbol tables and block table records: a walk over the ids it was made with.
namespace iterator_slot {
constexpr int kDestroy = 0;  // void (HostObject*): releases the iterator
constexpr int kStart = 2;    // void (HostObject*, int at_beginning, int skip_erased)
constexpr int kStep = 4;     // void (HostObject*, int forward, int skip_erased)
constexpr int kDone = 5;     // int (const HostObject*): 1 past the last (or before the first)
constexpr int kId = 6;       // int (const HostObject*, std::int32_t* id): the current object's id
constexpr int kCount = 7;
}  // namespace iterator_slot

// Entities ("ZornEntity"), also erased ones, and block references ("ZornBlockReference").
namespace entity_slot {
constexpr int kExtents = 109;  // int (const HostObject*, double* minimum, double* maximum)
// int (const HostObject*, std::int32_t* name): the entity's name
constexpr int kName = 110;
// int (const HostObject*, char* text, std::size_t size): the handle as hexadecimal text
constexpr int kHandle = 111;
// int (const HostObject*, std::int32_t* id): a block reference's block table record;
// db_status::kWrongClass for another entity
constexpr int kBlockId = 112;
constexpr int kCount = 113;
}  // namespace entity_slot
