// CKuvSqlSrvTable and CKuvSqlSrvTableScan, the SQL Server back end's access to one table and a
// scan over it, which query evaluation's table row source drives. The table access describes
// the table's columns from the catalogue procedure sp_columns (through the connection's cache)
// and inserts rows with a generated INSERT; a scan reads rows with a generated SELECT that
// carries the row source's simple conditions on single columns:
//   SELECT * FROM cat..T WHERE A >= 10 AND [b c] IS NULL
// Values are written as the parameters' literals (sqlsrv_parameters.h), names as the dialect
// prints them (sqlsrv_names.h).
//
// Nothing changes through a table access while one of its scans is open: the scan's result is
// pending on the connection, so an insert meets message 5, and positioned changes raise 2560.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sqldriver/driver/table_base.h"

class CKuvIdentifier;
class CKuvSqlSrvConnection;
class CKuvSqlSrvTableScan;
struct KuvSqlSrvTableEntry;

// One name of a table as the back end keeps it: its native text (at most 30 bytes; empty when
// absent) and whether it prints delimited.
struct KuvSqlSrvName {
    std::string text;
    int delimited = 0;
};

struct KuvSqlSrvTableName {
    KuvSqlSrvName catalog;
    KuvSqlSrvName schema;
    KuvSqlSrvName table;
};

// Appends the qualified name: the catalog and "." when given, the schema and "." when given,
// then the table; so "cat..T" names table T of catalog cat without an owner.
void KuvSqlSrvAppendTableName(std::string& out, const KuvSqlSrvTableName& name);

class CKuvSqlSrvTable : public CKuvTableBase {
  public:
    // A table access listed first in the connection's list; Describe fills it.
    CKuvSqlSrvTable(CKuvSqlSrvConnection* connection, const KuvSqlSrvTableName& name);
    CKuvSqlSrvTable(const CKuvSqlSrvTable&) = delete;
    CKuvSqlSrvTable& operator=(const CKuvSqlSrvTable&) = delete;
    // Leaves the connection's list and deletes the scans.
    ~CKuvSqlSrvTable() override;

    // 0: the table is not read-only.
    int GetFlags(std::int32_t* flags) override;
    // A copy of the column list built with the description: name, ordinal, type (nullable).
    int DescribeColumns(CKuvColumnList** columns) override;
    // A new empty list: the back end reports no keys.
    int GetKeyList(CKuvIndexList** keys) override;
    // The fixed estimate 32000.
    std::int32_t RowCount() override;
    // INSERT of the columns whose slot of `row` holds a value, in column order.
    int InsertRow(CKuvRow* row) override;
    // A new scan at the head of the scan list under `conditions` (not owned); `mode` is not
    // read.
    int OpenScan(CKuvTableScanBase** scan, std::int32_t mode, CKuvPositionMap* conditions) override;

    // The description (the connection's cache, asked with the names as kept), whose column
    // count the access keeps; null only after a raise with no frame open.
    const KuvSqlSrvTableEntry* Describe();
    const KuvSqlSrvTableName& Name() const { return name_; }
    int ColumnCount() const { return column_count_; }
    CKuvSqlSrvConnection* SqlSrvConnection() const { return connection_; }
    void UnlinkScan(CKuvSqlSrvTableScan* scan);

    // The connection's list of table accesses.
    CKuvSqlSrvTable* next = nullptr;
    CKuvSqlSrvTable* previous = nullptr;

  private:
    CKuvSqlSrvConnection* connection_;
    KuvSqlSrvTableName name_;
    CKuvSqlSrvTableScan* scans_ = nullptr;
    int column_count_ = 0;
};

class CKuvSqlSrvTableScan : public CKuvTableScanBase {
  public:
    CKuvSqlSrvTableScan(CKuvSqlSrvTable* table, CKuvPositionMap* conditions);
    CKuvSqlSrvTableScan(const CKuvSqlSrvTableScan&) = delete;
    CKuvSqlSrvTableScan& operator=(const CKuvSqlSrvTableScan&) = delete;
    ~CKuvSqlSrvTableScan() override;  // leaves the table access's list

    // Sends the SELECT (the row source's "PositionedSelect"): 1. A condition whose value is
    // NULL makes the scan empty: nothing is sent and no row comes. Message 8 when the server's
    // result has another number of columns than the description; 40971 for a condition on a
    // column the table lacks or of a kind other than 65–70 and 99.
    int Open() override;
    // Discards the pending result unless the scan is empty (the row source's "Cancel"): 1.
    int Close() override;
    // `value` receives column `column` of every row fetched: 1.
    int BindColumn(std::int32_t column, CKuvValue* value) override;
    // The next row into the bound values: 1, or 0 at the end (and always for an empty scan).
    int Fetch() override;
    // Positioned changes are not supported: 2560.
    int UpdateCurrentRow(CKuvRow* row) override;
    int DeleteCurrentRow() override;

    // The table access's list of scans.
    CKuvSqlSrvTableScan* next = nullptr;
    CKuvSqlSrvTableScan* previous = nullptr;

  private:
    // The SELECT text; false when a condition's value is NULL.
    bool BuildSelect(const KuvSqlSrvTableEntry& description, std::string& text) const;

    CKuvSqlSrvTable* table_;
    CKuvSqlSrvConnection* connection_;
    CKuvPositionMap* conditions_;
    std::vector<CKuvValue*> bound_;
    int empty_ = 0;
};
