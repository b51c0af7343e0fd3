// CKuvTableBase and CKuvTableScanBase, access to one base table and one scan over it, in the
// driver interface (driver.h).
//
// Two kinds of implementer: the back end's own table and scan, and query evaluation's table
// cursors (kinds 8 and 9), which the engine builds on SQL statements sent through a service.
// Their one caller is query evaluation's table row source, which asks for the columns, opens a
// scan under key conditions, binds value objects to the scan's columns, starts the scan, fetches
// until the end, and closes. The back end and the row source name some operations differently;
// the comment of each names their forms.
#pragma once

#include <cstdint>

#include "sqldriver/driver/driver.h"

class CKuvColumnList;
class CKuvIndexList;
class CKuvObject;
class CKuvPositionMap;
class CKuvRow;
class CKuvTableScanBase;
class CKuvValue;

// Bit of GetFlags: rows cannot be changed through this access.
inline constexpr std::int32_t kKuvTableReadOnly = 1;

class CKuvTableBase : public CKuvDriverHandle {
  public:
    int Kind() const override { return kKuvKindTable; }

    // The access's flag word (the back end's "GetAttributes"). Refuses.
    virtual int GetFlags(std::int32_t* flags);
    // A new list of the table's columns in table order, owned by the caller. Refuses.
    virtual int DescribeColumns(CKuvColumnList** columns);
    // A new list of the table's index descriptions, or null (the callers' "KeyList"). Refuses.
    virtual int GetKeyList(CKuvIndexList** keys);
    // An out object that nothing in the system reads; the table cursors answer null. Refuses.
    virtual int GetExtra(CKuvObject** extra);
    // An estimated row count (the back end's "GetRowCount"); the table cursors and the SQL
    // Server table answer 32000. Refuses.
    virtual std::int32_t RowCount();
    // Inserts a row: one value per column, null slots for columns not given. Refuses.
    virtual int InsertRow(CKuvRow* row);
    // A new scan over the rows that satisfy every key condition of `keys` (value, column,
    // comparison kind; may be null). `mode` 1 opens it for update through a positioned cursor
    // (the row source's open mode; the back end reads no meaning into it). Refuses.
    virtual int OpenScan(CKuvTableScanBase** scan, std::int32_t mode, CKuvPositionMap* keys);
    // Clears the caller's pointer and deletes the scan: 1. 40971 when either is null.
    virtual int CloseScan(CKuvTableScanBase** scan);
};

class CKuvTableScanBase : public CKuvDriverHandle {
  public:
    int Kind() const override { return kKuvKindTableScan; }

    // Every default refuses.
    // Starts the scan under its key conditions with their current values (the callers'
    // "PositionedSelect"): 1 on success.
    virtual int Open();
    // Ends the scan (the callers' "Cancel"); 0 on failure.
    virtual int Close();
    // Replaces the value of key condition `index`; the row source's key values are live
    // objects and need not be set this way.
    virtual int SetKeyValue(std::int32_t index, CKuvValue* value);
    // Binds `value` to column `column`: every fetched row writes that column into it.
    virtual int BindColumn(std::int32_t column, CKuvValue* value);
    // The next row into the bound values: 1, or 0 at the end.
    virtual int Fetch();
    // Changes the current row from `row`: a positioned UPDATE (the callers' "UpdateCurrent").
    virtual int UpdateCurrentRow(CKuvRow* row);
    // Deletes the current row: a positioned DELETE (the callers' "DeleteCurrent").
    virtual int DeleteCurrentRow();
};
