// The connection's cache of table descriptions.
#include "sqldriver/sqlserver/sqlsrv_column_cache.h"

// Searches the kept tables one by one and adds new ones without looking for the same names, so a
// caller tries Find before Store.
const KuvSqlSrvTableEntry* CKuvSqlSrvColumnCache::Find(const std::string& catalog,
                                                        const std::string& schema,
                                                        const std::string& table) const {
    for (const KuvSqlSrvTableEntry& entry : entries_) {
        if (entry.catalog == catalog && entry.schema == schema && entry.table == table) {
            return &entry;
        }
    }
    return nullptr;
}

const KuvSqlSrvTableEntry& CKuvSqlSrvColumnCache::Store(KuvSqlSrvTableEntry entry) {
    if (Count() >= kCapacity) {
        entries_.front() = std::move(entry);
        return entries_.front();
    }
    // The constructor reserved kCapacity places, so this does not move the entries that earlier
    // answers point to.
    entries_.push_back(std::move(entry));
    return entries_.back();
}
