// The test back end's table access and scan over one SQLite table, read with libsqlite3.
//
// The scan evaluates every key condition itself with SQL semantics, through the value types'
// relations (a NULL never satisfies a comparison; text compares under the column's collation),
// never by SQLite's comparison rules; the key values are read when the scan opens. Numeric
// columns are written into the bound DOUBLE PRECISION objects.
//
// Changes: a value is first assigned to its column's type, then written in the form the scan
// reads back; an insert leaves the columns of empty slots to their default (or NULL), an
// update of the current row changes only the columns whose slots hold a value. A scan opened
// for update (mode 1) delivers a stable set of rows, those of the table when it opened: it reads
// in row-id order until the connection is about to change something, then takes the ids of the
// rows it has not reached yet and looks each up, so rows changed or inserted are not delivered
// again and rows deleted meanwhile are passed over. Positioned changes are refused with 2560 when the connection is set to answer as
// the SQL Server back end does. SQLite's refusals (NOT NULL, a unique index) raise 8960.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sqldriver/driver/table_base.h"
#include "sqldriver/runtime/ucstr.h"

class CKuvCompareOp;
class CKuvSqliteConnection;
struct KuvSqliteTraceEntry;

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
    // One slot per column; 40971 for a row of another width.
    int InsertRow(CKuvRow* row) override;

    CKuvSqliteConnection* Connection() const { return connection_; }
    const std::string& Name() const { return name_; }
    // The column types in table order (owned here).
    const std::vector<std::unique_ptr<CKuvValue>>& Types() const { return types_; }
    const std::vector<std::string>& ColumnNames() const { return column_names_; }
    // The table's name as an SQLite identifier.
    std::string QuotedName() const;
    // The columns of the slots of `row` that hold a value take those values, in the row of
    // SQLite row id `row_id`: 1 when it was there, else 0.
    int UpdateRow(sqlite3_int64 row_id, const CKuvRow& row);
    // Deletes the row of SQLite row id `row_id`: 1 when it was there, else 0.
    int DeleteRow(sqlite3_int64 row_id);

  private:
    // Binds `value`, assigned to column `column`'s type, to parameter `index`; 14087 when
    // the column's type cannot take it.
    void BindValue(sqlite3_stmt* statement, int index, int column, const CKuvValue& value);
    // Binds the values `row` gives, in column order, from marker 1: how many were bound.
    int BindGivenValues(sqlite3_stmt* statement, const CKuvRow& row);
    // The change statement of `sql`, prepared once and kept.
    sqlite3_stmt* ChangeStatement(const std::string& sql);
    // The INSERT of the columns whose slots in `row` hold a value, prepared once per set of
    // columns.
    sqlite3_stmt* InsertStatement(const CKuvRow& row);
    // Runs the change `change` with the parameters `bind` gives: the number of rows changed;
    // 8960 when SQLite refuses it.
    int RunChange(sqlite3_stmt* change, const std::function<void(sqlite3_stmt*)>& bind);

    CKuvSqliteConnection* connection_;
    std::string name_;
    std::vector<std::string> column_names_;
    std::vector<std::unique_ptr<CKuvValue>> types_;
    std::unique_ptr<CKuvColumnList> described_;  // what DescribeColumns copies, made once
    std::int32_t row_count_ = 0;
    std::map<std::string, sqlite3_stmt*> changes_;  // prepared change statements by text
    // The INSERT statements of changes_ by the columns given a value.
    std::map<std::vector<bool>, sqlite3_stmt*> inserts_;
    std::vector<bool> given_;  // InsertStatement's key, reused
    // One value of each column's type that BindValue assigns to, reused row after row.
    std::vector<std::unique_ptr<CKuvValue>> stored_;
    CKuvUcStr bound_text_;  // BindValue's padded text of a character value, reused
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

    // Mode 1, before the connection changes anything: the ids of the rows not reached yet are
    // read, and the scan looks those rows up from then on.
    void TakeRemainingRowIds();

  private:
    struct Key {
        int column;
        int kind;
        std::unique_ptr<CKuvValue> value;  // a copy made at Open; none for IS NULL
        std::unique_ptr<CKuvCompareOp> op;
    };
    // At Open: the columns read from each row and the value each is read into.
    void ChooseReadColumns();
    // Reads column i of the current SQLite row as reads_[i] says.
    void ReadColumn(int i);
    // The row id of the current SQLite row.
    sqlite3_int64 RowId() const;
    // Column i's text as 16-bit units: an ASCII text widened into units_, any other through
    // SQLite's own conversion.
    const char16_t* TextUnits(int i);
    int Satisfies(const Key& key) const;
    // 1 and the next row of the scan in statement_, 0 at the end.
    int StepRow();
    // Mode 1: no longer told of the connection's changes.
    void StopReadingInOrder();
    // 2560 when the connection answers as the SQL Server back end does; else 0.
    int RefusePositioned();

    CKuvSqliteTable* table_;
    std::int32_t mode_;
    CKuvPositionMap* keys_;  // the caller's, not owned
    // Its columns are those of reads_, then the row id.
    sqlite3_stmt* statement_ = nullptr;
    std::string select_;  // the statement's text without a condition
    // Mode 1: statement_ steps through the table in row-id order while the connection has
    // changed nothing since Open; from the first change on it looks up each row of row_ids_,
    // the rows it had not reached then, by its id.
    bool in_order_ = false;
    bool stepped_ = false;  // in order: statement_ stands on a row
    std::vector<sqlite3_int64> row_ids_;
    std::size_t next_row_ = 0;
    sqlite3_int64 current_ = 0;
    bool on_row_ = false;
    std::vector<std::unique_ptr<CKuvValue>> row_;
    std::vector<CKuvValue*> bound_;
    std::vector<Key> open_keys_;
    // How a column is read: as a number, as text into 16-bit units, or through SetText.
    enum class Form { kNumber, kText, kOther };
    // A column read from a row, bound or keyed, chosen at Open: the value it is read into is
    // the bound value itself when it is of the column's type and no key tests the column, else
    // the scan's own (null for a column of a type the scan has no value for).
    struct ColumnRead {
        int column;
        CKuvValue* into;
        Form form;
    };
    std::vector<ColumnRead> reads_;
    int keyed_reads_ = 0;  // the first reads_, of the columns a key tests
    std::vector<int> copied_columns_;  // bound columns read into the scan's own value
    std::u16string units_;             // TextUnits' widened text, reused row after row
    std::shared_ptr<KuvSqliteTraceEntry> trace_;  // of the last Open
};
