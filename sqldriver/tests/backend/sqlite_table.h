// The test back end's table access and scan over one SQLite table, read with libsqlite3.
//
// The scan evaluates every key condition itself with SQL semantics, through the value types'
// relations (a NULL never satisfies a comparison; text compares under the column's collation),
// never by SQLite's comparison rules; the key values are read when the scan opens. Numeric
// columns are written into the bound DOUBLE PRECISION objects. Positioned changes are refused
// (with 2560 when the connection is set to answer as the SQL Server back end does).
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "sqldriver/driver/table_base.h"

class CKuvCompareOp;
class CKuvSqliteConnection;

class CKuvSqliteTable : public CKuvTableBase {
  public:
    // The table `name` of the connection's file; 14215 when it has no such table.
    CKuvSqliteTable(CKuvSqliteConnection* connection, const std::string& name);
    ~CKuvSqliteTable() override;

    // Bit 0 for a table the connection's settings list as read-only.
    int GetFlags(std::int32_t* flags) override;
    int DescribeColumns(CKuvColumnList** columns) override;
    int GetKeyList(CKuvIndexList** keys) override;
    // The row count when the table was opened.
    std::int32_t RowCount() override;
    int OpenScan(CKuvTableScanBase** scan, std::int32_t mode, CKuvPositionMap* keys) override;

    CKuvSqliteConnection* Connection() const { return connection_; }
    const std::string& Name() const { return name_; }
    // The column types in table order (owned here).
    const std::vector<std::unique_ptr<CKuvValue>>& Types() const { return types_; }
    const std::vector<std::string>& ColumnNames() const { return column_names_; }

  private:
    CKuvSqliteConnection* connection_;
    std::string name_;
    std::vector<std::string> column_names_;
    std::vector<std::unique_ptr<CKuvValue>> types_;
    std::int32_t row_count_ = 0;
};

class CKuvSqliteScan : public CKuvTableScanBase {
  public:
    CKuvSqliteScan(CKuvSqliteTable* table, std::int32_t mode, CKuvPositionMap* keys);
    ~CKuvSqliteScan() override;

    int Open() override;
    int Close() override;
    int BindColumn(std::int32_t column, CKuvValue* value) override;
    int Fetch() override;
    int UpdateCurrentRow(CKuvRow* row) override;
    int DeleteCurrentRow() override;

  private:
    struct Key {
        int column;
        int kind;
        std::unique_ptr<CKuvValue> value;  // a copy made at Open; none for IS NULL
        std::unique_ptr<CKuvCompareOp> op;
    };
    // Reads column i of the current SQLite row into the scan's own value of that column.
    void ReadColumn(int i);
    int Satisfies(const Key& key) const;
    int RefusePositioned();

    CKuvSqliteTable* table_;
    std::int32_t mode_;
    CKuvPositionMap* keys_;  // the caller's, not owned
    sqlite3_stmt* statement_ = nullptr;
    std::vector<std::unique_ptr<CKuvValue>> row_;
    std::vector<CKuvValue*> bound_;
    std::vector<Key> open_keys_;
    std::vector<int> read_columns_;  // bound or keyed, chosen at Open
    int trace_ = -1;
};
