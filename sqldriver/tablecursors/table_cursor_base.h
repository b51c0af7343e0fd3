// CKuvTableCursorBase, what the two table cursors share: a table access built on SQL statements
// sent through a service, with the table's names, the columns the server described, the
// cursor's own request context for its service calls (own_context.h) and the scans it handed
// out and that are not closed yet.
//
//   GetFlags          the cursor's flag word (kKuvTableReadOnly for the read-only cursor)
//   DescribeColumns   a clone of the described columns; null and 0 before they are known
//   GetKeyList        null: the remote server's indexes are not known; 1
//   GetExtra          null; 1
//   RowCount          32000
//   CloseScan         takes a scan of this cursor out of the caller's pointer and deletes it;
//                     40971 for a null pointer or scan, or a scan of another access
#pragma once

#include <cstdint>

#include "sqldriver/driver/request_context.h"
#include "sqldriver/driver/service.h"
#include "sqldriver/driver/table_base.h"
#include "sqldriver/runtime/list.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/tablecursors/cursor_texts.h"

class CKuvConnectionBase;

class CKuvTableCursorBase : public CKuvTableBase {
  public:
    CKuvTableCursorBase();
    CKuvTableCursorBase(const CKuvTableCursorBase&) = delete;
    CKuvTableCursorBase& operator=(const CKuvTableCursorBase&) = delete;
    ~CKuvTableCursorBase() override;  // the scans first, then the columns

    int GetFlags(std::int32_t* flags) override;
    int DescribeColumns(CKuvColumnList** columns) override;
    int GetKeyList(CKuvIndexList** keys) override;
    int GetExtra(CKuvObject** extra) override;
    std::int32_t RowCount() override;
    int CloseScan(CKuvTableScanBase** scan) override;

    const KuvCursorTableName& Name() const { return name_; }
    // The described columns (null before the open described them).
    const CKuvColumnList* Columns() const { return columns_; }
    // The connection the cursor was opened over (not owned).
    CKuvConnectionBase* Connection() const { return connection_; }

  protected:
    // Keeps the connection and the names.
    void Keep(CKuvConnectionBase* connection, const CKuvIdentifier* catalog,
              const CKuvIdentifier* schema, const CKuvIdentifier* table);
    // Prepares the describe text with `prepare`, which answers the statement it made, in the
    // own context, takes the columns from the descriptions the context received and frees the
    // statement with `free` (also when what follows the prepare fails).
    template <class Prepare, class Free>
    void Describe(Prepare&& prepare, Free&& free);
    // Hands `scan` out through `out` and lists it (deleted when it cannot be listed): 1.
    int ListScan(CKuvTableScanBase** out, CKuvTableScanBase* scan);
    CKuvRequestContext& Context() { return context_; }
    // The flag word GetFlags answers.
    virtual std::int32_t Flags() const = 0;

  private:
    void TakeColumns();

    CKuvRequestContext context_;  // capacity 10
    KuvCursorTableName name_;
    CKuvColumnList* columns_ = nullptr;  // owned
    CKuvConnectionBase* connection_ = nullptr;
    CKuvList scans_;  // owns the scans not closed yet
};

template <class Prepare, class Free>
void CKuvTableCursorBase::Describe(Prepare&& prepare, Free&& free) {
    const CKuvUcStr text = KuvDescribeText(name_);
    KuvServiceHandle statement = 0;
    if (!KuvTry([&] {
            statement = prepare(text);
            TakeColumns();
        })) {
        const EKuvErrorCode code = KuvErrorCode();
        if (statement) KuvTry([&] { free(&statement); });
        KuvRaise(code);
        return;
    }
    free(&statement);
}
