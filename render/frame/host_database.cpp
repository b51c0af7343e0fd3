// The drawing database's objects, each call forwarded to the implementation's slot.
#include "render/frame/host_database.h"

namespace {

// Forwards typed calls to numbered slots of the host's objects. Callers get a database, table,
// dictionary or object from one of the open routines, pass it to the routines for its kind, and
// end with dbobj_close, or iter_delete for an iterator. Nothing is cached here: the working
// database is asked for again on each use. The slot wrappers test no object pointer for null; only
// the calls that go through the working database, and hostclass_create, check what they call on.
template <class Signature, class... Arguments>
auto call_slot(const HostObject* object, int slot, Arguments... arguments) {
    // Signature must match the slot's real type, because the cast behind host_method hides a
    // mismatch from the compiler. The object is named twice in a call: once to find its method
    // table and once among the arguments as the method's own first parameter.
    return host_method<Signature>(object, slot)(arguments...);
}

// The result is cleared before the database is checked, so without a drawing the caller gets
// kInvalidId (3) together with a null object, not a leftover pointer.
int open_from_database(int slot, HostObject** object, int mode) {
    *object = nullptr;
    HostObject* database = db_working();
    if (database == nullptr) return db_status::kInvalidId;
    return call_slot<int(HostObject*, HostObject**, int)>(database, slot, database, object, mode);
}

}  // namespace

HostObject* db_working() {
    return static_cast<HostObject*>(qel_workingdb());
}

int db_open_block_table(HostObject** table, int mode) {
    return open_from_database(database_slot::kOpenBlockTable, table, mode);
}

int db_open_layer_table(HostObject** table, int mode) {
    return open_from_database(database_slot::kOpenLayerTable, table, mode);
}

int db_open_named_objects(HostObject** dictionary, int mode) {
    return open_from_database(database_slot::kOpenNamedObjects, dictionary, mode);
}

namespace {
// The call goes to whichever database is working at that moment, so a reactor has to be removed
// while the database it was added to is the working one.
int reactor_call(int slot, HostObject* reactor) {
    HostObject* database = db_working();
    if (database == nullptr) return db_status::kInvalidId;
    return call_slot<int(HostObject*, HostObject*)>(database, slot, database, reactor);
}
}  // namespace

int db_add_reactor(HostObject* reactor) {
    return reactor_call(database_slot::kAddReactor, reactor);
}

int db_remove_reactor(HostObject* reactor) {
    return reactor_call(database_slot::kRemoveReactor, reactor);
}

int dbobj_open(HostObject** object, const HostName* id, int mode) {
    void* opened = nullptr;
    // The host fills a local void pointer that starts as null, so the caller's pointer is
    // overwritten even when the open fails.
    const int status = qel_openobject(&opened, id, mode, 0);
    *object = static_cast<HostObject*>(opened);
    return status;
}

// A kOk result can still come with a null object, since an open that yields none is passed on
// unchanged; callers must test the pointer as well as the status.
int dbobj_open_as(HostObject** object, const HostName* id, int mode, HostClass which) {
    const int status = dbobj_open(object, id, mode);
    if (status != db_status::kOk || *object == nullptr || hostobject_is_kind_of(*object, which)) {
        return status;
    }
    // The close comes before the pointer is cleared, because that pointer is the only hold on the
    // opened object. For example, a layer record opened as HostClass::entity is closed here and
    // reported as kWrongClass (46).
    if (dbobj_close(*object) != db_status::kOk) qel_fatal("Failed ZornObject::close()");
    *object = nullptr;
    return db_status::kWrongClass;
}

// The object must not be null, since its method table is read to find the slot. The caller's
// pointer is left as it was and must not be used after a successful close.
int dbobj_close(HostObject* object) {
    return call_slot<int(HostObject*)>(object, dbobject_slot::kClose, object);
}

// This reads the id from the object's memory without calling a slot. The result points into the
// object, so copy both words before closing it.
const HostName* dbobj_id(const HostObject* object) {
    return reinterpret_cast<const HostDbObject*>(object)->id;
}

QelItem* dbobj_xdata(const HostObject* object, const char* application) {
    return call_slot<QelItem*(const HostObject*, const char*)>(
        object, dbobject_slot::kExtendedData, object, application);
}

int dbobj_set_xdata(HostObject* object, const QelItem* data) {
    return call_slot<int(HostObject*, const QelItem*)>(object, dbobject_slot::kSetExtendedData,
                                                       object, data);
}

HostObject* dbobj_new_table_object() {
    return static_cast<HostObject*>(qel_newtableobject());
}

HostObject* hostclass_create(HostClass which) {
    // The slot is called on the class descriptor, not on an instance. Null therefore means either
    // that the class is unknown or that the host makes no objects of it.
    const HostObject* descriptor = hostclass_find(which);
    if (descriptor == nullptr) return nullptr;
    return call_slot<HostObject*(const HostObject*)>(descriptor, class_slot::kCreate, descriptor);
}

// Unlike the routines that open an object, this does not clear its output first, so read the id
// only after kOk.
int dict_lookup(HostObject* dictionary, const char* name, HostName* id) {
    return call_slot<int(HostObject*, const char*, HostName*)>(
        dictionary, dictionary_entry_slot::kLookup, dictionary, name, id);
}

int dict_open_entry(HostObject* dictionary, const char* name, int mode, HostObject** entry) {
    *entry = nullptr;
    return call_slot<int(HostObject*, const char*, int, HostObject**)>(
        dictionary, dictionary_entry_slot::kOpenEntry, dictionary, name, mode, entry);
}

// The answer is a truth value, not a status: 1 means present, whereas kOk is 0, so comparing it
// with kOk would turn the meaning round.
int dict_has(HostObject* dictionary, const char* name) {
    return call_slot<int(HostObject*, const char*)>(dictionary, dictionary_entry_slot::kHas,
                                                    dictionary, name);
}

int dict_remove(HostObject* dictionary, const char* name) {
    return call_slot<int(HostObject*, const char*)>(dictionary, dictionary_entry_slot::kRemove,
                                                    dictionary, name);
}

int dict_store(HostObject* dictionary, const char* name, HostObject* object, HostName* id) {
    return call_slot<int(HostObject*, const char*, HostObject*, HostName*)>(
        dictionary, dictionary_entry_slot::kStore, dictionary, name, object, id);
}

int symtab_open_record(HostObject* table, const char* name, int mode, HostObject** record) {
    *record = nullptr;
    // The closing 0 is the slot's extra flag, which callers of this routine cannot set.
    return call_slot<int(HostObject*, const char*, int, HostObject**, int)>(
        table, symbol_table_slot::kOpenRecord, table, name, mode, record, 0);
}

int ent_get_extents(const HostObject* entity, double* minimum, double* maximum) {
    return call_slot<int(const HostObject*, double*, double*)>(entity, entity_slot::kExtents,
                                                                entity, minimum, maximum);
}

int ent_get_name(const HostObject* entity, HostName* name) {
    return call_slot<int(const HostObject*, HostName*)>(entity, entity_slot::kName, entity, name);
}

int ent_get_handle(const HostObject* entity, char* text, std::size_t size) {
    return call_slot<int(const HostObject*, char*, std::size_t)>(entity, entity_slot::kHandle,
                                                                 entity, text, size);
}

int blkref_block_id(const HostObject* reference, HostName* id) {
    return call_slot<int(const HostObject*, HostName*)>(reference, entity_slot::kBlockId,
                                                        reference, id);
}

int symtab_new_iterator(const HostObject* table_or_record, HostObject** iterator) {
    *iterator = nullptr;
    return call_slot<int(const HostObject*, HostObject**)>(
        table_or_record, symbol_table_slot::kNewIterator, table_or_record, iterator);
}

void iter_delete(HostObject* iterator) {
    call_slot<void(HostObject*)>(iterator, iterator_slot::kDestroy, iterator);
}

// A walk calls this first, then repeats iter_done, iter_id and iter_step until iter_done answers
// 1, and ends with iter_delete.
void iter_start(HostObject* iterator) {
    call_slot<void(HostObject*, int, int)>(iterator, iterator_slot::kStart, iterator, 1, 1);
}

void iter_step(HostObject* iterator) {
    call_slot<void(HostObject*, int, int)>(iterator, iterator_slot::kStep, iterator, 1, 1);
}

int iter_done(const HostObject* iterator) {
    return call_slot<int(const HostObject*)>(iterator, iterator_slot::kDone, iterator);
}

int iter_id(const HostObject* iterator, HostName* id) {
    return call_slot<int(const HostObject*, HostName*)>(iterator, iterator_slot::kId, iterator, id);
}
