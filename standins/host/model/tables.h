// The drawing's symbol tables (LAYER, LTYPE, STYLE, BLOCK, VIEW, UCS, DIMSTYLE, APPID): records
// as group-coded lists, each beginning (0 . table) (2 . name) (70 . flags), looked up by name
// case-blind and walked in the order they were added.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "standins/host/model/group.h"

namespace quillhost::model {

// Whether `name` can name a table record: 1 to 31 letters, digits, "$", "-" and "_".
bool valid_table_name(const std::string& name);

// The extended data of one application: the groups after its 1001 group.
struct AppData {
    std::string application;
    GroupList groups;
};

struct TableRecord {
    EntityRef name;  // the record's own entity name (qel_tableobject)
    GroupList data;
    std::vector<AppData> xdata;
    const std::string& record_name() const;
};

class Tables {
  public:
    // The tables, in the order the host lists them.
    static const std::vector<std::string>& table_names();

    // A new drawing's tables: layer "0", line type "CONTINUOUS", text style and dimension style
    // "STANDARD". `first_ref` is the first record entity name given out.
    explicit Tables(std::uint32_t first_ref = 0x40000000);

    // The canonical (upper-case) table name, or nothing when `table` names no table.
    static std::optional<std::string> table_name(const std::string& table);

    // Adds a record, or replaces the data of the record of the same name. The data is completed
    // to begin with groups 0, 2 and 70. Null when the table is unknown or the data has no name.
    const TableRecord* put(const std::string& table, GroupList data);

    const TableRecord* find(const std::string& table, const std::string& name) const;
    const TableRecord* find(EntityRef ref) const;
    TableRecord* find(EntityRef ref);
    bool remove(const std::string& table, const std::string& name);
    // Gives a record a new name, keeping its entity name and its place in the walk. False when
    // there is no such record, the new name is not valid or another record has it.
    bool rename(const std::string& table, const std::string& name, const std::string& new_name);

    // The walk of qel_tablenext: the first record with `rewind`, else the one after the last
    // given; null after the last.
    const TableRecord* next(const std::string& table, bool rewind);

    // Every record of a table (empty for an unknown table).
    const std::vector<TableRecord>& records(const std::string& table) const;

  private:
    struct Table {
        std::string name;
        std::vector<TableRecord> records;
        std::size_t cursor = 0;  // the record the next walk step gives
    };
    Table* table(const std::string& name);
    const Table* table(const std::string& name) const;

    std::vector<Table> tables_;
    std::uint32_t next_ref_;
};

}  // namespace quillhost::model
