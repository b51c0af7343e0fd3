// The block reference reactor: a database reactor that keeps the finish and light lists in step
// with the drawing between the library's commands. A new reference of "RM_SDB" becomes (or
// finds) its finish; an erased light reference leaves the light list and a restored one comes
// back under its SNAME. The drawing is scanned once before the reactor is attached.
#include <cstdio>
#include <cstring>

#include "render/data/block_reactor.h"
#include "render/data/finishes.h"
#include "render/data/lights.h"
#include "render/data/rdata.h"
#include "render/frame/host_database.h"

namespace {

// Host events enter through the method table built in ReactorMethods::make, pass through
// rnd_host_callback to on_event, and from there reach blkref_appended or blkref_erased. Both
// compare the reference's block id with the ids cached in ReactorState, so refresh_block_ids has
// to run before block_of can give a useful answer; on_event and blkref_scan_drawing do this first.
// Attribute texts are read by walking the entities that follow the reference, and are cut to fixed
// fields before the finish or light code gets them. Attach, detach, enable and the event path
// share one static state.
constexpr std::size_t kHandleSize = 24;
// The order is that of kBlockNames and of the rows of block_ids. kBlockCount doubles as the answer
// for a reference to some other block.
enum BlockIndex { kFinishBlock, kDirectBlock, kOverheadBlock, kSpotBlock, kBlockCount };
constexpr const char* kBlockNames[kBlockCount] = {"RM_SDB", "DIRECT", "OVERHEAD", "SH_SPOT"};

struct ReactorState {
    // Null while nothing is attached; attach and detach test it, so repeating either call does
    // nothing.
    HostObject* reactor = nullptr;
    // Only on_event looks at this flag, so blkref_scan_drawing still works while events are
    // switched off.
    bool enabled = true;
    HostName block_ids[kBlockCount][2] = {};
};

ReactorState& reactor_state() {
    static ReactorState state;
    return state;
}

bool same_id(const HostName* a, const HostName* b) {
    // A zero first half marks an id that was not found, so two missing blocks do not match: {0, 0}
    // against {0, 0} gives false.
    return a[0] != 0 && a[0] == b[0] && a[1] == b[1];
}

// The four block ids, looked up again (a block may have been defined since).
bool refresh_block_ids() {
    HostObject* table = nullptr;
    if (db_open_block_table(&table, kOpenForRead) != db_status::kOk || table == nullptr) {
        return false;
    }
    for (int index = 0; index < kBlockCount; ++index) {
        // A name missing from the table gets a zero id, which also clears what an earlier lookup
        // left in the row.
        blk_id_in_table(reactor_state().block_ids[index], kBlockNames[index], table);
    }
    dbobj_close(table);
    return true;
}

// Which of the four blocks `reference` inserts, or kBlockCount.
int block_of(const HostObject* reference) {
    HostName id[2] = {};
    if (blkref_block_id(reference, id) != db_status::kOk) return kBlockCount;
    for (int index = 0; index < kBlockCount; ++index) {
        if (same_id(reactor_state().block_ids[index], id)) return index;
    }
    return kBlockCount;
}

// Each attribute of the reference `entity` (tag, text), up to its SEQEND.
template <class Visit>
void for_each_attribute(const HostName* entity, Visit&& visit) {
    // The attributes follow their reference in entity order. A reference without any is followed
    // by something that is not an ATTRIB, so the walk ends before the first visit.
    HostName at[2] = {entity[0], entity[1]};
    for (;;) {
        HostName next[2] = {};
        if (qel_nextentity(at, next) != RTNORM) return;
        at[0] = next[0];
        at[1] = next[1];
        QelItem* data = qel_entget(at);
        const QelItem* type = data != nullptr ? gtval(0, data) : nullptr;
        if (type == nullptr || std::strcmp(type->value.string, "ATTRIB") != 0) {
            qel_freelist(data);
            return;
        }
        const QelItem* tag = gtval(2, data);
        const QelItem* text = gtval(1, data);
        // Both texts belong to `data`, which is freed next, so a visitor has to copy what it wants
        // to keep.
        if (tag != nullptr && text != nullptr) visit(tag->value.string, text->value.string);
        qel_freelist(data);
    }
}

void keep(char* field, std::size_t length, const char* text) {
    // `length` leaves out the terminator, so the field needs length + 1 bytes: with a length of 3,
    // "1234" is stored as "123".
    std::snprintf(field, length + 1, "%s", text);
}

// What the reactor reads of a finish reference, each text cut to its field.
struct RmsdbTexts {
    char handle[kHandleSize];
    char name[kRmsdbNameLength + 1];
    char aci[kRmsdbAciLength + 1];
    char colour[kRmsdbShaderLength + 1];
    char surface[kRmsdbShaderLength + 1];
    char first[kRmsdbParamsLength + 1];
    char second[kRmsdbParamsLength + 1];
};

void on_event(HostObject* object, int slot, int erased) {
    // Both tests come before the block table is opened, so events of other objects cost no lookup.
    if (!reactor_state().enabled || !hostobject_is_kind_of(object, HostClass::block_reference)) {
        return;
    }
    // Without the table the cached ids may be out of date, so the event is dropped rather than
    // matched against them.
    if (!refresh_block_ids()) return;
    if (slot == reactor_slot::kAppended) {
        blkref_appended(object);
    } else if (slot == reactor_slot::kErased) {
        blkref_erased(object, erased);
    }
}

struct ReactorMethods {
    static void destroy(HostObject* object) { qel_delete(object); }
    static HostObject* class_of(const HostObject*) {
        return hostclass_find(HostClass::database_reactor);
    }
    // A clone is a fresh reactor with the same method table; it is not added to the database and
    // ReactorState does not know it.
    static HostObject* clone(const HostObject*) { return make(); }
    static void copy_from(HostObject*, const HostObject*) {
        qel_fatal("The block reference reactor cannot be copied.");
    }
    static int is_equal_to(const HostObject* object, const HostObject* other) {
        return object == other ? 1 : 0;
    }
    static int compared_to(const HostObject*, const HostObject*) { return 2; }
    static void print(const HostObject*, char* text, std::size_t size) {
        if (text != nullptr && size != 0) std::snprintf(text, size, "%s", "(Block reference reactor)");
    }
    static void appended(HostObject*, const HostObject*, HostObject* object) {
        rnd_host_callback([object] { on_event(object, reactor_slot::kAppended, 0); });
    }
    static void modified(HostObject*, const HostObject*, HostObject*) {}
    static void erased(HostObject*, const HostObject*, HostObject* object, int flag) {
        rnd_host_callback([object, flag] { on_event(object, reactor_slot::kErased, flag); });
    }

    static HostObject* make() {
        // The table is built on the first call and shared by all reactors made here. It has to be
        // static, because the object keeps a bare pointer to it.
        static const auto slots = [] {
            // These seven are given by position, so their order must not change; the reactor's own
            // events are set by slot number below.
            auto methods = host_method_table<reactor_slot::kCount>(
                {destroy, class_of, clone, copy_from, is_equal_to, compared_to, print});
            methods[reactor_slot::kAppended] = as_host_method(appended);
            methods[reactor_slot::kModified] = as_host_method(modified);
            methods[reactor_slot::kErased] = as_host_method(erased);
            return methods;
        }();
        auto* object = static_cast<HostObject*>(qel_new(sizeof(HostObject)));
        if (object != nullptr) object->methods = slots.data();
        return object;
    }
};

}  // namespace

void blk_id_in_table(HostName* id, const char* name, HostObject* table) {
    id[0] = id[1] = 0;
    HostObject* record = nullptr;
    if (symtab_open_record(table, name, kOpenForRead, &record) != db_status::kOk ||
        record == nullptr) {
        return;
    }
    // Both halves are copied while the record is still open, so nothing depends on the pointer
    // after the close.
    const HostName* found = dbobj_id(record);
    id[0] = found[0];
    id[1] = found[1];
    dbobj_close(record);
}

void finish_from_rmsdb(const HostObject* reference, char* handle, char* name, char* aci,
                       char* colour, char* surface, char* first, char* second) {
    // Emptied first, so that a failed name lookup or a missing attribute leaves an empty text
    // instead of old contents.
    handle[0] = name[0] = aci[0] = colour[0] = surface[0] = first[0] = second[0] = '\0';
    ent_get_handle(reference, handle, kHandleSize);
    HostName entity[2] = {};
    if (ent_get_name(reference, entity) != db_status::kOk) return;
    for_each_attribute(entity, [&](const char* tag, const char* text) {
        // Two tags fill the same field. When a reference carries both, the one later in the walk
        // wins.
        if (std::strcmp(tag, "ACI") == 0 || std::strcmp(tag, "QMRKCOLOR") == 0) {
            keep(aci, kRmsdbAciLength, text);
        } else if (std::strcmp(tag, "NAME") == 0) {
            keep(name, kRmsdbNameLength, text);
        } else if (std::strcmp(tag, "COLOR") == 0) {
            keep(colour, kRmsdbShaderLength, text);
        } else if (std::strcmp(tag, "SURFACE") == 0) {
            keep(surface, kRmsdbShaderLength, text);
        } else if (std::strcmp(tag, "SURF1") == 0) {
            keep(first, kRmsdbParamsLength, text);
        } else if (std::strcmp(tag, "SURF2") == 0) {
            keep(second, kRmsdbParamsLength, text);
        }
    });
}

int light_insert_sname(const HostName* reference, char* text) {
    int found = 0;
    text[0] = '\0';
    for_each_attribute(reference, [&](const char* tag, const char* value) {
        // The first SNAME counts. The walk still runs to its end, as a visitor has no way to stop
        // it.
        if (found == 0 && std::strcmp(tag, "SNAME") == 0) {
            keep(text, kLightNameLength, value);
            found = 1;
        }
    });
    return found;
}

void blkref_appended(const HostObject* reference) {
    // A new light reference is passed over here; in this code the light list changes only through
    // blkref_erased.
    if (block_of(reference) != kFinishBlock) return;
    RmsdbTexts texts{};
    finish_from_rmsdb(reference, texts.handle, texts.name, texts.aci, texts.colour, texts.surface,
                      texts.first, texts.second);
    HostName entity[2] = {};
    ent_get_name(reference, entity);
    QelItem* applications = qel_buildlist(RV_STRING, "LUC_MATERIAL", RTEMPTY);
    // The list stays owned by this function and is freed once fin_from_reference has returned.
    QelItem* data = qel_entgetx(entity, applications);
    qel_freelist(applications);
    fin_from_reference(texts.handle, texts.name, texts.aci, texts.colour, texts.surface,
                       texts.first, texts.second, data);
    qel_freelist(data);
}

void blkref_erased(const HostObject* reference, int erased) {
    const int block = block_of(reference);
    if (block != kDirectBlock && block != kOverheadBlock && block != kSpotBlock) return;
    char handle[kHandleSize] = "";
    ent_get_handle(reference, handle, sizeof handle);
    // Nonzero means erased, 0 means restored. Removal needs only the handle, while a restored
    // light has its name read again from its attributes.
    if (erased != 0) {
        light_list_remove(handle);
        return;
    }
    HostName entity[2] = {};
    char name[kLightNameLength + 1];
    // A restored light without an SNAME attribute stays out of the list.
    if (ent_get_name(reference, entity) == db_status::kOk && light_insert_sname(entity, name)) {
        light_list_add(name, handle);
    }
}

int blkref_scan_drawing() {
    if (!refresh_block_ids()) return 0;
    HostObject* table = nullptr;
    if (db_open_block_table(&table, kOpenForRead) != db_status::kOk || table == nullptr) return 0;
    HostObject* records = nullptr;
    symtab_new_iterator(table, &records);
    // Closed before the iterator is tested, so the table is released on both paths.
    dbobj_close(table);
    if (records == nullptr) return 0;
    for (iter_start(records); !iter_done(records); iter_step(records)) {
        HostName record_id[2] = {};
        HostObject* record = nullptr;
        if (iter_id(records, record_id) != db_status::kOk ||
            dbobj_open(&record, record_id, kOpenForRead) != db_status::kOk || record == nullptr) {
            // An unreadable record is skipped; `continue` still runs iter_step, so the walk moves
            // on.
            continue;
        }
        HostObject* entities = nullptr;
        symtab_new_iterator(record, &entities);
        dbobj_close(record);
        if (entities == nullptr) continue;
        for (iter_start(entities); !iter_done(entities); iter_step(entities)) {
            HostName id[2] = {};
            HostObject* entity = nullptr;
            if (iter_id(entities, id) != db_status::kOk ||
                dbobj_open(&entity, id, kOpenForRead) != db_status::kOk || entity == nullptr) {
                continue;
            }
            // Each block definition is walked, so finish references nested inside blocks are found
            // too.
            if (hostobject_is_kind_of(entity, HostClass::block_reference)) blkref_appended(entity);
            dbobj_close(entity);
        }
        iter_delete(entities);
    }
    iter_delete(records);
    return 1;
}

void dbreactor_attach() {
    ReactorState& state = reactor_state();
    if (state.reactor != nullptr) return;
    HostObject* reactor = ReactorMethods::make();
    if (reactor == nullptr) return;
    // The pointer is recorded only after the database has accepted the reactor; otherwise the
    // object is deleted here and a later attach can try again.
    if (db_add_reactor(reactor) != db_status::kOk) {
        qel_delete(reactor);
        return;
    }
    state.reactor = reactor;
}

void dbreactor_detach() {
    ReactorState& state = reactor_state();
    if (state.reactor == nullptr) return;
    // Taken out of the database before its memory is freed, or the host could still call a deleted
    // object.
    db_remove_reactor(state.reactor);
    qel_delete(state.reactor);
    state.reactor = nullptr;
}

void dbreactor_enable(int on) {
    reactor_state().enabled = on != 0;
}
