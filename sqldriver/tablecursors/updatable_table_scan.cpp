// The scans of the updatable table cursor.
#include "sqldriver/tablecursors/updatable_table_scan.h"

#include "sqldriver/driver/connection_base.h"
#include "sqldriver/driver/statement_base.h"
#include "sqldriver/tablecursors/cursor_texts.h"
#include "sqldriver/tablecursors/own_context.h"
#include "sqldriver/tablecursors/updatable_table_cursor.h"

// Runs a scan as a named cursor on a select prepared through the owner's service. Prepare has to
// succeed before the scan is ready, because it sets both statement_ and cursor_; opening, fetching
// and closing then go straight to that cursor. Updates and deletes are separate statements that
// find the row through the cursor's name. They run in change_context_, which keeps their prepare
// and execute away from the context holding the scan's row area.
CKuvUpdatableTableScan::CKuvUpdatableTableScan(CKuvUpdatableTableCursor* owner,
                                               const CKuvPositionMap* keys)
    : CKuvTableCursorScan(*owner, keys), owner_(owner) {
    change_context_.Create(10);
}

CKuvUpdatableTableScan::~CKuvUpdatableTableScan() {
    // Without a statement there is no cursor either, as after a failed Prepare, so nothing is left
    // to release.
    if (!statement_) return;
    KuvOwnContextScope scope(Context());
    // The cursor belongs to the statement and is closed first; KuvTry holds back a failing close
    // so that the statement is still freed.
    if (IsOpen()) KuvTry([&] { cursor_->Close(); });
    FreeStatement();
}

void CKuvUpdatableTableScan::FreeStatement() {
    // A failing free is not passed on, and both pointers are cleared regardless, after which Ready
    // reports 0.
    KuvTry([&] { owner_->Connection()->FreeStatement(&statement_); });
    statement_ = nullptr;
    cursor_ = nullptr;
}

void CKuvUpdatableTableScan::Prepare(std::int32_t mode) {
    const CKuvUcStr text = KuvUpdatableSelectText(owner_->Name(), *owner_->Columns(), Keys(), mode);
    KuvRunInOwnContext(Context(), [&] {
        if (KuvTry([&] {
                KuvServiceHandle handle = 0;
                owner_->Service()->Prepare(&Context(), owner_->ConnectionHandle(), &handle, &text);
                // On the server a statement handle is the address of the statement object.
                statement_ =
                    dynamic_cast<CKuvStatementBase*>(reinterpret_cast<CKuvDriverHandle*>(handle));
                // The cast yields null for a zero handle and for an object of another type, so
                // both are refused here before the statement is used.
                KuvRequireArgument(statement_);
                Context().BuildRowArea();
                // The cursor gets the scan's Name(), the same name that the update and delete
                // texts put after WHERE CURRENT OF.
                statement_->AllocateCursor(&cursor_, &Name(), 0, 0);
                KuvRequireArgument(cursor_);
            })) {
            return;
        }
        // Saved before FreeStatement, whose own KuvTry could replace the code.
        const EKuvErrorCode code = KuvErrorCode();
        if (statement_) FreeStatement();
        KuvRaise(code);
    });
}

void CKuvUpdatableTableScan::OpenCursor() {
    cursor_->Open();
}

void CKuvUpdatableTableScan::CloseCursor() {
    cursor_->Close();
}

int CKuvUpdatableTableScan::FetchNext() {
    return cursor_->Fetch(kKuvFetchNext, 0);
}

int CKuvUpdatableTableScan::UpdateCurrentRow(CKuvRow* row) {
    if (!KuvRequireArgument(row)) return 0;
    RunChange(KuvUpdateText(owner_->Name(), *owner_->Columns(), *row, Name()));
    return 1;
}

int CKuvUpdatableTableScan::DeleteCurrentRow() {
    RunChange(KuvDeleteText(owner_->Name(), Name()));
    return 1;
}

void CKuvUpdatableTableScan::RunChange(const CKuvUcStr& text) {
    KuvRunInOwnContext(change_context_, [&] {
        KuvRunChangeStatement(*owner_->Service(), change_context_, owner_->ConnectionHandle(),
                              text);
    });
}
