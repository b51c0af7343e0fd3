// Symbol tables and their walks.
#include "standins/host/model/tables.h"

#include <utility>

#include <algorithm>

#include "platform/case_blind.h"
#include "standins/host/model/dimension_variables.h"

namespace quillhost::model {
namespace {

// Keeps named records in one list per table, in the order they were added, and finds them by
// scanning. Every record enters through put, which has complete lay its data out with the name at
// index 1; record_name, and through it the lookups by name, read that place. An entity name comes
// from a counter when a record is added and stays with it through replacement and renaming. Each
// table also has one cursor, which next moves on and remove corrects.
GroupList record(const std::string& table, const std::string& name, GroupList more) {
    GroupList data{{0, table}, {2, name}, {70, std::int32_t{0}}};
    data.insert(data.end(), more.begin(), more.end());
    return data;
}

// Completes `data` to begin (0 . table) (2 . name) (70 . flags), keeping its other groups.
GroupList complete(const std::string& table, const GroupList& data) {
    const Group* flags = find_group(data, 70);
    // The table's own name replaces whatever group 0 the caller gave. For LAYER, (62 . 1) (2 .
    // "A") becomes (0 . "LAYER") (2 . "A") (70 . 0) (62 . 1).
    GroupList out{{0, table},
                  {2, group_text(data, 2)},
                  {70, flags ? flags->value : GroupValue{std::int32_t{0}}}};
    for (const Group& group : data) {
        if (group.code != 0 && group.code != 2 && group.code != 70 && group.code != -1) {
            out.push_back(group);
        }
    }
    return out;
}

// records() returns a reference, so an unknown table needs an empty list that outlives the call.
const std::vector<TableRecord> kNoRecords;

}  // namespace

// put does not call this, so a block can be stored as "*U1", but rename cannot give a record such
// a name because of the "*".
bool valid_table_name(const std::string& name) {
    if (name.empty() || name.size() > 31) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '$';
    });
}

const std::string& TableRecord::record_name() const {
    return data[1].text();
}

const std::vector<std::string>& Tables::table_names() {
    static const std::vector<std::string> kNames = {"LAYER", "LTYPE", "STYLE",    "BLOCK",
                                                    "VIEW",  "UCS",   "DIMSTYLE", "APPID"};
    return kNames;
}

Tables::Tables(std::uint32_t first_ref) : next_ref_(first_ref) {
    // The tables must exist before the first put, which returns null for a table it cannot find.
    for (const std::string& name : table_names()) tables_.push_back({name, {}, 0});
    put("LTYPE", record("LTYPE", "CONTINUOUS", {{3, std::string("Solid line")}}));
    put("LAYER", record("LAYER", "0", {{62, std::int32_t{7}}, {6, std::string("CONTINUOUS")}}));
    put("STYLE",
        record("STYLE", "STANDARD", {{40, 0.0}, {41, 1.0}, {50, 0.0}, {3, std::string("txt")}}));
    // Built last, because it is handed these tables and by now they hold the line type, the layer
    // and the text style.
    put("DIMSTYLE", dimension_style_record("STANDARD", SystemVariables(), *this));
}

std::optional<std::string> Tables::table_name(const std::string& table) {
    for (const std::string& name : table_names()) {
        if (platform::equal_case_blind(name, table)) return name;
    }
    return std::nullopt;
}

Tables::Table* Tables::table(const std::string& name) {
    return const_cast<Table*>(static_cast<const Tables*>(this)->table(name));
}

const Tables::Table* Tables::table(const std::string& name) const {
    for (const Table& table : tables_) {
        if (platform::equal_case_blind(table.name, name)) return &table;
    }
    return nullptr;
}

const TableRecord* Tables::put(const std::string& table_name, GroupList data) {
    Table* found = table(table_name);
    if (!found) return nullptr;
    // Completing comes first, so that index 1 exists when the name is tested and compared below.
    data = complete(found->name, data);
    if (data[1].text().empty()) return nullptr;
    for (TableRecord& existing : found->records) {
        if (platform::equal_case_blind(existing.record_name(), data[1].text())) {
            // Only the data changes: the entity name, the extended data and the place in the walk
            // stay. The spelling of the name becomes the new one.
            existing.data = std::move(data);
            return &existing;
        }
    }
    // Adding may move the records in memory, so pointers got earlier from put, find or next must
    // not be used after it.
    found->records.push_back({EntityRef{next_ref_++}, std::move(data), {}});
    return &found->records.back();
}

const TableRecord* Tables::find(const std::string& table_name, const std::string& name) const {
    const Table* found = table(table_name);
    if (!found) return nullptr;
    for (const TableRecord& record : found->records) {
        if (platform::equal_case_blind(record.record_name(), name)) return &record;
    }
    return nullptr;
}

const TableRecord* Tables::find(EntityRef ref) const {
    for (const Table& table : tables_) {
        for (const TableRecord& record : table.records) {
            if (record.name == ref) return &record;
        }
    }
    return nullptr;
}

TableRecord* Tables::find(EntityRef ref) {
    return const_cast<TableRecord*>(std::as_const(*this).find(ref));
}

bool Tables::remove(const std::string& table_name, const std::string& name) {
    Table* found = table(table_name);
    if (!found) return false;
    const auto at = std::find_if(found->records.begin(), found->records.end(), [&](const auto& r) {
        return platform::equal_case_blind(r.record_name(), name);
    });
    if (at == found->records.end()) return false;
    const auto index = static_cast<std::size_t>(at - found->records.begin());
    // Keeps the walk on the same next record. With 0, A, B and the cursor at 2, removing A moves B
    // to index 1 and the cursor to 1; otherwise B would be skipped.
    if (index < found->cursor) --found->cursor;
    found->records.erase(at);
    return true;
}

bool Tables::rename(const std::string& table_name, const std::string& name,
                    const std::string& new_name) {
    Table* found = table(table_name);
    if (!found || !valid_table_name(new_name)) return false;
    const TableRecord* other = find(table_name, new_name);
    const TableRecord* record = find(table_name, name);
    // A match with the record itself is allowed, so a name can change only its case, from "walls"
    // to "WALLS".
    if (!record || (other && other != record)) return false;
    const_cast<TableRecord*>(record)->data[1].value = new_name;
    return true;
}

const TableRecord* Tables::next(const std::string& table_name, bool rewind) {
    Table* found = table(table_name);
    if (!found) return nullptr;
    if (rewind) found->cursor = 0;
    // The cursor stays at the end, so a record added after the walk has finished is given by the
    // next call without `rewind`.
    if (found->cursor >= found->records.size()) return nullptr;
    return &found->records[found->cursor++];
}

const std::vector<TableRecord>& Tables::records(const std::string& table_name) const {
    const Table* found = table(table_name);
    return found ? found->records : kNoRecords;
}

}  // namespace quillhost::model
