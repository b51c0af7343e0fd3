// The table row source: a back-end scan driven row by row.
#include "sqldriver/eval/table_row_source.h"

#include <memory>

#include "sqldriver/driver/session_base.h"
#include "sqldriver/driver/table_base.h"
#include "sqldriver/eval/position_map.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/row.h"

CKuvTableRowSource::~CKuvTableRowSource() {
    // The order matters: the scan is closed through the table, and the table through the session.
    if (scan_ && table_) table_->CloseScan(&scan_);
    if (table_ && session_) session_->CloseTable(&table_);
    delete key_list_;
}

int CKuvTableRowSource::IsUpdatable() {
    if (!table_) return 0;
    std::int32_t flags = 0;
    table_->GetFlags(&flags);
    return (flags & kKuvTableReadOnly) == 0;
}

int CKuvTableRowSource::PrepareAccess(CKuvPositionMap* keys) {
    KeepKeys(nullptr);
    if (!table_) {
        // The keys are taken over on every path: deleted here without a table, otherwise handed to
        // KeepKeys.
        delete keys;
        return 0;
    }
    if (scan_) table_->CloseScan(&scan_);
    if (!keys) keys = new CKuvPositionMap;
    KeepKeys(keys);
    table_->OpenScan(&scan_, GetStatus(), keys);
    const CKuvRow* row = GetCurrentRow();
    // Binding comes before Open, since fetched rows are written straight into these values.
    // Without a scan nothing is bound, and the later Open answers 0.
    for (int i = 0; scan_ && row && i < row->GetCount(); ++i) {
        if (CKuvValue* value = row->GetValue(i)) scan_->BindColumn(i, value);
    }
    scan_open_ = 0;
    SetPrepared();
    return 1;
}

int CKuvTableRowSource::Open() {
    if (!scan_ || scan_->Open() != 1) return 0;
    scan_open_ = 1;
    state_ = 1;
    return 1;
}

int CKuvTableRowSource::Close() {
    // Closing a source that is not open counts as success, so First can close and reopen without
    // asking for the state.
    if (scan_open_ != 1) return 1;
    if (scan_->Close() == 0) return 0;
    state_ = 0;
    scan_open_ = 0;
    return 1;
}

// Every forward step ends here. Any fetch result but 1 is treated as the end, and the values are
// cleared so that the previous row cannot be read again.
int CKuvTableRowSource::FetchRow() {
    if (scan_ && scan_->Fetch() == 1) {
        state_ = 4;
        return 1;
    }
    ClearValues();
    state_ = 2;
    return 0;
}

int CKuvTableRowSource::First() {
    int opened = 1;
    // A scan just opened already stands before its first row. From state 4 the path is Close (0),
    // Open (1), then the fetch (4 again). If either call fails, the values are cleared and nothing
    // is fetched.
    if (state_ != 1) opened = Close() && Open();
    if (!opened) {
        ClearValues();
        return 0;
    }
    return FetchRow();
}

int CKuvTableRowSource::Next() {
    return FetchRow();
}

int CKuvTableRowSource::Fetch() {
    return FetchRow();
}

CKuvValue* CKuvTableRowSource::GetColumnValue(int i) {
    return SlotValue(i);
}

int CKuvTableRowSource::RowCount() {
    return table_ ? table_->RowCount() : 0;
}

int CKuvTableRowSource::BeginLoad() {
    return 1;
}

int CKuvTableRowSource::EndLoad() {
    return 0;
}

int CKuvTableRowSource::InsertRow(CKuvRow* row) {
    return table_ ? table_->InsertRow(row) : 0;
}

int CKuvTableRowSource::DeleteCurrent() {
    if (!scan_) return 0;
    const int result = scan_->DeleteCurrentRow();
    // Only the state changes; the current-row values stay as they were until the next fetch.
    if (result == 1) state_ = 3;
    return result;
}

int CKuvTableRowSource::UpdateCurrent(CKuvRow* row) {
    return scan_ ? scan_->UpdateCurrentRow(row) : 0;
}

CKuvIndexList* CKuvTableRowSource::KeyList() {
    // The list is owned here and deleted by the destructor. While it is null, each call asks the
    // table again.
    if (!key_list_ && table_) table_->GetKeyList(&key_list_);
    return key_list_;
}

// The copy has no scan, so PrepareAccess must run on it before Open can succeed.
CKuvRowSource* CKuvTableRowSource::Duplicate() const {
    auto copy = std::make_unique<CKuvTableRowSource>();
    copy->CopyBase(*this);
    copy->session_ = session_;
    if (session_) {
        CKuvTableName name(GetTableName());
        copy->table_ = session_->OpenTable(&name);
    }
    return copy.release();
}
