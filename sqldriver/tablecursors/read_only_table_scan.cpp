// The scans of the read-only table cursor.
#include "sqldriver/tablecursors/read_only_table_scan.h"

#include "sqldriver/driver/statement_base.h"
#include "sqldriver/tablecursors/cursor_texts.h"
#include "sqldriver/tablecursors/own_context.h"
#include "sqldriver/tablecursors/read_only_table_cursor.h"

CKuvReadOnlyTableScan::CKuvReadOnlyTableScan(CKuvReadOnlyTableCursor* owner,
                                             const CKuvPositionMap* keys)
    : CKuvTableCursorScan(*owner, keys), owner_(owner) {}

CKuvReadOnlyTableScan::~CKuvReadOnlyTableScan() {
    if (!statement_) return;
    KuvOwnContextScope scope(Context());
    CKuvService* service = owner_->Service();
    if (IsOpen()) KuvTry([&] { service->CloseCursor(&Context(), cursor_); });
    KuvTry([&] { service->FreeStatement(&Context(), &statement_); });
}

void CKuvReadOnlyTableScan::PrepareSelect() {
    CKuvService* service = owner_->Service();
    const CKuvUcStr text =
        KuvReadOnlySelectText(owner_->Name(), *owner_->Columns(), BoundValues(), Keys());
    KuvRunInOwnContext(Context(), [&] {
        if (!KuvTry([&] {
                service->Prepare(&Context(), owner_->RemoteConnection(), &statement_, &text);
                service->AllocateCursor(&Context(), statement_, &cursor_, &Name(), 0, 0);
            })) {
            const EKuvErrorCode code = KuvErrorCode();
            if (statement_) KuvTry([&] { service->FreeStatement(&Context(), &statement_); });
            cursor_ = 0;
            KuvRaise(code);
        }
    });
    prepared_ = 1;
}

int CKuvReadOnlyTableScan::Ready() {
    if (!prepared_) PrepareSelect();
    return cursor_ != 0;
}

void CKuvReadOnlyTableScan::OpenCursor() {
    owner_->Service()->OpenCursor(&Context(), cursor_);
}

void CKuvReadOnlyTableScan::CloseCursor() {
    owner_->Service()->CloseCursor(&Context(), cursor_);
}

int CKuvReadOnlyTableScan::FetchNext() {
    return owner_->Service()->Fetch(&Context(), cursor_, kKuvFetchNext, 0);
}

int CKuvReadOnlyTableScan::UpdateCurrentRow(CKuvRow*) {
    return KuvRefuseRemoteChange();
}

int CKuvReadOnlyTableScan::DeleteCurrentRow() {
    return KuvRefuseRemoteChange();
}
