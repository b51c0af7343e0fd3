// The finish attachments of colour indices and layers: the dictionary "LUC_ACITABLE" in the
// named-object dictionary, one plain table object per index named "%d" that carries the list as
// its extended data of "LUC_FINISH", and the extended data of the layer table records.
#include <array>
#include <cstdio>

#include "render/data/drawing_data.h"

namespace {

constexpr const char* kAciTableName = "LUC_ACITABLE";
constexpr const char* kFinishApplication = "LUC_FINISH";
constexpr int kFirstIndex = 1;
constexpr int kLastIndex = 255;

struct EntryName {
    char text[8];
};
EntryName entry_name(int index) {
    EntryName name{};
    std::snprintf(name.text, sizeof name.text, "%d", index);
    return name;
}

bool index_usable(int index) {
    return index >= kFirstIndex && index <= kLastIndex && appid_ensure(kFinishApplication);
}

// The list without a leading -3 item.
const QelItem* after_marker(const QelItem* list) {
    return list != nullptr && list->type == -3 ? list->next : list;
}

// Closes an object the routine opened; a failing close is reported like any other status.
bool close_ok(HostObject* object) {
    return object == nullptr || host_status_ok(dbobj_close(object));
}

// The id of the table when the drawing has one: status 0, or 22 when there is none.
int aci_table_find(HostName* id) {
    id[0] = id[1] = 0;
    HostObject* named = nullptr;
    int status = db_open_named_objects(&named, kOpenForRead);
    if (status != db_status::kOk) return status;
    status = dict_lookup(named, kAciTableName, id);
    const bool closed = close_ok(named);
    return closed ? status : db_status::kInvalidId;
}

// A new entry object under `name` in the open table, given `list` as its extended data.
bool store_entry(HostObject* table, const char* name, const QelItem* list) {
    HostObject* entry = dbobj_new_table_object();
    if (entry == nullptr) return false;
    HostName id[2] = {};
    const bool stored = host_status_ok(dict_store(table, name, entry, id)) &&
                        host_status_ok(dbobj_set_xdata(entry, list));
    return close_ok(entry) && stored;
}

// The readable entries of the table, by index.
using SavedEntries = std::array<QelItem*, kLastIndex + 1>;

bool save_entries(SavedEntries& saved) {
    HostName id[2];
    HostObject* table = nullptr;
    if (!host_status_ok(aci_table_find(id)) ||
        !host_status_ok(aci_dict_open(&table, id, kOpenForRead))) {
        return false;
    }
    for (int index = 0; index <= kLastIndex; ++index) {
        HostObject* entry = nullptr;
        if (dict_open_entry(table, entry_name(index).text, kOpenForRead, &entry) !=
                db_status::kOk ||
            entry == nullptr) {
            continue;
        }
        saved[static_cast<std::size_t>(index)] = dbobj_xdata(entry, kFinishApplication);
        close_ok(entry);
    }
    return close_ok(table);
}

// A new dictionary holding the saved entries; null, with nothing left behind, when one of them
// could not be stored.
HostObject* filled_table(const SavedEntries& saved) {
    HostObject* table = hostclass_create(HostClass::dictionary);
    if (table == nullptr) return nullptr;
    for (int index = 0; index <= kLastIndex; ++index) {
        const QelItem* list = saved[static_cast<std::size_t>(index)];
        if (list != nullptr && !store_entry(table, entry_name(index).text, list)) {
            close_ok(table);
            return nullptr;
        }
    }
    return table;
}

// The new table takes the old one's place under its name.
bool replace_table(HostObject* table) {
    HostObject* named = nullptr;
    if (!host_status_ok(db_open_named_objects(&named, kOpenForWrite))) return false;
    bool done = true;
    if (dict_has(named, kAciTableName) && dict_remove(named, kAciTableName) != db_status::kOk) {
        qel_printf("Could not remove old ACI table.\n");
        done = false;
    }
    HostName id[2] = {};
    done = done && host_status_ok(dict_store(named, kAciTableName, table, id));
    return close_ok(named) && done;
}

}  // namespace

int host_status_ok(int status) {
    if (status == db_status::kOk) return 1;
    qel_printf("\nStatus Check Failed:  %d\n", status);
    return 0;
}

int aci_dict_open(HostObject** table, const HostName* id, int mode) {
    return dbobj_open_as(table, id, mode, HostClass::dictionary);
}

int aci_table_open(HostName* id) {
    id[0] = id[1] = 0;
    HostObject* named = nullptr;
    if (!host_status_ok(db_open_named_objects(&named, kOpenForWrite))) return 0;
    int status = dict_lookup(named, kAciTableName, id);
    if (status == db_status::kNotFound) {
        HostObject* table = hostclass_create(HostClass::dictionary);
        status = table != nullptr ? dict_store(named, kAciTableName, table, id)
                                  : db_status::kInvalidInput;
        if (table != nullptr && !close_ok(table)) status = db_status::kInvalidInput;
    }
    const bool found = host_status_ok(status);
    if (!close_ok(named) || !found) {
        id[0] = id[1] = 0;
        return 0;
    }
    return 1;
}

QelItem* aci_table_get(int index) {
    if (!index_usable(index)) return nullptr;
    HostName id[2];
    HostObject* table = nullptr;
    const int found = aci_table_find(id);
    if (found == db_status::kNotFound || !host_status_ok(found) ||
        !host_status_ok(aci_dict_open(&table, id, kOpenForRead))) {
        return nullptr;
    }
    HostObject* entry = nullptr;
    const int status = dict_open_entry(table, entry_name(index).text, kOpenForRead, &entry);
    QelItem* list = nullptr;
    bool lost = false;
    if (status == db_status::kOk && entry == nullptr) {
        lost = true;  // the entry's object is gone: the table is made again
    } else if (status != db_status::kNotFound && host_status_ok(status)) {
        list = dbobj_xdata(entry, kFinishApplication);
        close_ok(entry);
    }
    close_ok(table);
    if (lost && !aci_table_rebuild()) qel_printf("Could not dezombify ACI table.\n");
    return list;
}

int aci_table_set(int index, const QelItem* list) {
    if (!index_usable(index)) return 0;
    const EntryName key = entry_name(index);
    const char* name = key.text;
    HostName id[2];
    HostObject* table = nullptr;
    if (list == nullptr) {
        const int found = aci_table_find(id);
        if (found == db_status::kNotFound) return 1;
        if (!host_status_ok(found) || !host_status_ok(aci_dict_open(&table, id, kOpenForWrite))) {
            return 0;
        }
        const int removed = dict_remove(table, name);
        const bool done = removed == db_status::kNotFound || host_status_ok(removed);
        return close_ok(table) && done ? 1 : 0;
    }
    if (!aci_table_open(id) || !host_status_ok(aci_dict_open(&table, id, kOpenForWrite))) return 0;
    HostObject* entry = nullptr;
    const int status = dict_open_entry(table, name, kOpenForWrite, &entry);
    bool done = false;
    if (status == db_status::kNotFound || (status == db_status::kOk && entry == nullptr)) {
        done = store_entry(table, name, after_marker(list));
    } else if (host_status_ok(status)) {
        done = host_status_ok(dbobj_set_xdata(entry, after_marker(list)));
        done = close_ok(entry) && done;
    }
    return close_ok(table) && done ? 1 : 0;
}

int aci_table_rebuild() {
    SavedEntries saved{};
    HostObject* table = save_entries(saved) ? filled_table(saved) : nullptr;
    bool done = table != nullptr;
    if (done) {
        done = replace_table(table);
        done = close_ok(table) && done;
    }
    for (QelItem* list : saved) qel_freelist(list);
    return done ? 1 : 0;
}

// ---- Layers ----------------------------------------------------------------------------------

namespace {

// Runs `use` on the layer's record opened in `mode`: whether every step succeeded.
template <class Use>
bool with_layer_record(const char* layer, int mode, Use&& use) {
    HostObject* table = nullptr;
    if (!host_status_ok(db_open_layer_table(&table, kOpenForRead))) return false;
    HostObject* record = nullptr;
    bool done = host_status_ok(symtab_open_record(table, layer, mode, &record));
    if (done) {
        done = use(record);
        done = close_ok(record) && done;
    }
    return close_ok(table) && done;
}

}  // namespace

int layer_finish_set(const char* layer, const QelItem* list) {
    QelItem* removal = nullptr;
    if (list == nullptr) {
        removal = qel_buildlist(1001, kFinishApplication, RTEMPTY);
        if (removal == nullptr) return 0;
    }
    const QelItem* data = list != nullptr ? after_marker(list) : removal;
    const bool done = with_layer_record(layer, kOpenForWrite, [&](HostObject* record) {
        return host_status_ok(dbobj_set_xdata(record, data)) != 0;
    });
    qel_freelist(removal);
    return done ? 1 : 0;
}

QelItem* layer_finish_get(const char* layer) {
    QelItem* list = nullptr;
    with_layer_record(layer, kOpenForRead, [&](HostObject* record) {
        list = dbobj_xdata(record, kFinishApplication);
        return true;
    });
    return list;
}
