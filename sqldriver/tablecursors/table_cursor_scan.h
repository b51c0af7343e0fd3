// CKuvTableCursorScan, what the scans of both table cursors share: a cursor named "C<n>" (n
// from the connection's counter of scans) over a select the scan sends, the values bound to
// its columns, its key conditions, and its own request context for reading (own_context.h).
//
//   Open    gives the markers the current values of the live key value objects, opens the
//           cursor (OpenCursor) and takes the pointers out of the markers again
//   Close   closes it (CloseCursor)
//   Fetch   the next row (FetchNext) into the bound values; at the end of the rows (515 or
//           512) 0, with no condition in the caller's diagnostics
// Open and Close answer 0 while the scan has no cursor (Ready), Fetch while it is not open.
#pragma once

#include <memory>

#include "sqldriver/driver/request_context.h"
#include "sqldriver/driver/table_base.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/types/row.h"

class CKuvTableCursorBase;

class CKuvTableCursorScan : public CKuvTableScanBase {
  public:
    CKuvTableCursorScan(const CKuvTableCursorScan&) = delete;
    CKuvTableCursorScan& operator=(const CKuvTableCursorScan&) = delete;

    int Open() override;
    int Close() override;
    // Stores `value` as the object column `column` is read into: 1, or 0 for a column the
    // table does not have.
    int BindColumn(std::int32_t column, CKuvValue* value) override;
    int Fetch() override;

    const CKuvIdentifier& CursorName() const { return name_; }

  protected:
    // A scan of `owner` under a clone of `keys` (none for null).
    CKuvTableCursorScan(CKuvTableCursorBase& owner, const CKuvPositionMap* keys);

    // Makes the cursor when it is made on the first open; 1 when there is one.
    virtual int Ready() = 0;
    virtual void OpenCursor() = 0;
    virtual void CloseCursor() = 0;
    // The next row into the context's row area: 1, 0 when there is none (or raises the end).
    virtual int FetchNext() = 0;
    // Whether the select returns every column of the table (else the bound ones alone).
    virtual bool SelectsEveryColumn() const = 0;

    CKuvRequestContext& Context() { return context_; }
    const CKuvIdentifier& Name() const { return name_; }
    const CKuvRow& BoundValues() const { return fetch_row_; }
    const CKuvPositionMap* Keys() const { return keys_.get(); }
    int IsOpen() const { return open_; }

  private:
    CKuvRequestContext context_;  // capacity 10
    CKuvIdentifier name_;
    int open_ = 0;
    CKuvRow fetch_row_;  // slot i: the value column i is read into, or none
    std::unique_ptr<CKuvPositionMap> keys_;
};
