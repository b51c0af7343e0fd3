// The column descriptions of a connection's tables as the catalogue procedure sp_columns gave
// them, kept per connection so that a table is described once: at most 20 tables, keyed by
// the catalog, schema and table names exactly as asked (an empty schema is part of the key).
// With 20 tables kept, each further one replaces the first of the list; the others stay until
// the cache is cleared.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKuvColumnList;

// One column: sp_columns columns 4 (name, at most 31 bytes), 7, 9, 5 and 13.
struct KuvSqlSrvColumnEntry {
    std::string name;
    std::int32_t precision = 0;
    std::int32_t scale = 0;
    std::int32_t odbc_type = 0;
    std::uint8_t server_type = 0;
};

// One table's description, and its columns as the column list a table access hands out copies
// of, built once when the description is read.
struct KuvSqlSrvTableEntry {
    std::string catalog;
    std::string schema;
    std::string table;
    std::vector<KuvSqlSrvColumnEntry> columns;
    std::shared_ptr<const CKuvColumnList> column_list;
};

class CKuvSqlSrvColumnCache {
  public:
    static constexpr int kCapacity = 20;

    CKuvSqlSrvColumnCache() { entries_.reserve(kCapacity); }

    // The description kept for the three names, or null.
    const KuvSqlSrvTableEntry* Find(const std::string& catalog, const std::string& schema,
                                    const std::string& table) const;
    // Keeps `entry` (at the end of the list, or in place of the first one when the cache is
    // full) and answers where it is kept. What Find and Store answer stays valid until that
    // entry is replaced or the cache cleared.
    const KuvSqlSrvTableEntry& Store(KuvSqlSrvTableEntry entry);
    void Clear() { entries_.clear(); }
    int Count() const { return static_cast<int>(entries_.size()); }

  private:
    std::vector<KuvSqlSrvTableEntry> entries_;
};
