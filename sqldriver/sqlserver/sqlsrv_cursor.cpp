// Cursors: opening and closing the query's result, forward fetching, and scrolling over the
// result table that keeps the rows read so far.
#include "sqldriver/sqlserver/sqlsrv_cursor.h"

#include <cstdint>

#include "sqldriver/driver/area_items.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/eval/temp_table.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/sqlserver/sqlsrv_connection.h"
#include "sqldriver/sqlserver/sqlsrv_messages.h"
#include "sqldriver/sqlserver/sqlsrv_statement.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/row.h"
#include "sqldriver/types/value.h"

namespace {

// Moves a cursor over the result of its statement's query. A forward-only cursor reads straight
// from the connection into the request's row area. A scrollable one copies the rows it reads into
// a temporary table, so that it can go back: a fetch works out a zero-based target row, loads rows
// until that row is present or the result ends, and then unpacks it. Open has to come before a
// fetch, and the position also has two special values, before the first row and after the last.
constexpr EKuvErrorCode kKuvErrSqlSrvNoData = 512;          // 02000
constexpr EKuvErrorCode kKuvErrSqlSrvEndOfSet = 515;        // 02003
constexpr EKuvErrorCode kKuvErrSqlSrvTopOfSet = 516;        // 02004
constexpr EKuvErrorCode kKuvErrSqlSrvFetchSequence = 8710;  // 22006

// The value object of row-area item i of the current request context.
CKuvValue* RowAreaValue(CKuvRequestContextBase& context, int i) {
    CKuvRowItem* item = context.RowArea(i);
    CKuvValue* value = nullptr;
    if (!item || !item->Reference(&value) || !value) KuvRaise(kKuvErrInvalidArguments);
    return value;
}

}  // namespace

CKuvSqlSrvCursor::CKuvSqlSrvCursor(CKuvSqlSrvStatement* statement, int scrollable)
    : statement_(statement), connection_(statement->SqlSrvConnection()), scrollable_(scrollable) {
    statement_->LinkCursor(this);
}

CKuvSqlSrvCursor::~CKuvSqlSrvCursor() {
    // Leaves the statement's list first, then closes. Close still uses the connection, which
    // therefore has to outlive the cursor.
    statement_->UnlinkCursor(this);
    Close();
}

int CKuvSqlSrvCursor::GetInfo(std::int32_t item, std::int32_t* value) {
    if (!KuvRequireArgument(value)) return 0;
    switch (item) {
        case 2:
            *value = open_;
            break;
        case 4:
            *value = scrollable_;
            break;
        // Item 5 gives the position as a code: 0 closed, 1 before the first row, 2 after the last,
        // 4 on a row.
        case 5:
            *value = !open_                       ? 0
                     : position_ == kBeforeFirst ? 1
                     : position_ == kAfterLast   ? 2
                                                 : 4;
            break;
        default:
            *value = 0;
            break;
    }
    return 1;
}

int CKuvSqlSrvCursor::Open() {
    statement_->CheckContextCounter();
    // The first 1 says that the caller reads a result, the second that parameters and result
    // description come from the current request context.
    connection_->Execute(statement_->Text().c_str(), 1, 1, statement_->StatementCode());
    position_ = kBeforeFirst;
    open_ = 1;
    return 1;
}

int CKuvSqlSrvCursor::Close() {
    // The table is dropped even when the cursor is not open; the pending result is cancelled just
    // when it is, so a repeated Close sends no second cancel.
    DropResultTable();
    if (open_) {
        connection_->CancelResults();
        open_ = 0;
    }
    return 1;
}

// Also resets the row count and the end flag. They describe the table, and the next scrolled fetch
// builds a new one and counts from 0.
void CKuvSqlSrvCursor::DropResultTable() {
    delete result_table_;
    result_table_ = nullptr;
    delete row_;
    row_ = nullptr;
    loaded_rows_ = 0;
    end_reached_ = 0;
}

int CKuvSqlSrvCursor::Fetch(std::int32_t orientation, std::int32_t offset) {
    if (!KuvCurrentContext()) return KuvRaise(kKuvErrInvalidDescriptor);
    // The range test relies on the orientation codes running without a gap from next to relative.
    // A forward-only cursor accepts next alone.
    if (orientation < kKuvFetchNext || orientation > kKuvFetchRelative ||
        (!scrollable_ && orientation != kKuvFetchNext)) {
        return KuvSqlSrvRaiseCondition(kKuvErrSqlSrvFetchSequence);
    }
    return scrollable_ ? FetchScrolled(orientation, offset) : FetchForward(orientation);
}

int CKuvSqlSrvCursor::FetchForward(std::int32_t) {
    // NextRow stays silent at the end of the result, so the condition is raised here.
    if (connection_->NextRow(nullptr, 1) == 0) {
        position_ = kAfterLast;
        return KuvSqlSrvRaiseCondition(kKuvErrSqlSrvEndOfSet);
    }
    // Forward fetching does not count rows: 0 just means that the cursor is on a row.
    position_ = 0;
    return 1;
}

void CKuvSqlSrvCursor::BuildResultTable() {
    CKuvRequestContextBase& context = *KuvCurrentContext();
    const int n = connection_->ResultColumnCount();
    CKuvColumnList columns(n);
    row_ = new CKuvRow(n);
    for (int i = 0; i < n; ++i) {
        CKuvValue* value = RowAreaValue(context, i);
        value->SetNull();
        CKuvColumnDesc& column = columns.GetColumn(i);
        column.SetType(value);
        column.SetOrdinal(i);
        // row_ is tied to the row area's value objects: NextRow fills them, and LoadUntil then
        // inserts row_ into the table.
        row_->SetValue(i, value);
    }
    result_table_ = new CKuvTempTable();
    // The load begun here stays open across fetches until LoadUntil finds the end of the result.
    if (!result_table_->DefineColumns(CKuvUcStr(""), columns) || !result_table_->BeginLoad()) {
        KuvRaise(kKuvErrInsufficientMemory);
    }
}

int CKuvSqlSrvCursor::FetchScrolled(std::int32_t orientation, std::int32_t offset) {
    if (!result_table_ && !KuvTry([&] { BuildResultTable(); })) {
        // The code is saved before the cleanup, so that dropping the half-built table cannot
        // change what is raised.
        const EKuvErrorCode failure = KuvErrorCode();
        DropResultTable();
        return KuvRaise(failure);
    }
    // A result known to be empty has no row to go to, whatever the orientation.
    if (end_reached_ && loaded_rows_ == 0) return KuvSqlSrvRaiseCondition(kKuvErrSqlSrvNoData);
    const int before = loaded_rows_;
    const int target = TargetOf(orientation, offset);
    // The row read last is in the row area's values already; any other is unpacked.
    if (loaded_rows_ == before || target != loaded_rows_ - 1) {
        result_table_->SeekRow(target);
        for (int i = 0; i < row_->GetCount(); ++i) {
            result_table_->GetColumnValue(i, row_->GetValue(i));
        }
    }
    position_ = target;
    return 1;
}

// Returns a zero-based row that is already loaded; failures are raised, not returned as an index.
// The 64-bit target keeps position plus offset from overflowing.
int CKuvSqlSrvCursor::TargetOf(std::int32_t orientation, std::int32_t offset) {
    std::int64_t target = 0;
    switch (orientation) {
        case kKuvFetchNext:
            if (position_ == kAfterLast) return KuvSqlSrvRaiseCondition(kKuvErrSqlSrvEndOfSet);
            target = position_ + 1;
            LoadUntil(static_cast<int>(target));
            if (target >= loaded_rows_) {
                position_ = kAfterLast;
                return KuvSqlSrvRaiseCondition(kKuvErrSqlSrvEndOfSet);
            }
            return static_cast<int>(target);
        case kKuvFetchPrior:
            // The cursor gets past the last row only once the end was read, so loaded_rows_ is the
            // full count here.
            if (position_ == kAfterLast) return loaded_rows_ - 1;
            if (position_ <= 0) {
                position_ = kBeforeFirst;
                return KuvSqlSrvRaiseCondition(kKuvErrSqlSrvTopOfSet);
            }
            return position_ - 1;
        case kKuvFetchFirst:
            // An empty result raises inside LoadUntil, so row 0 exists when it returns.
            LoadUntil(0);
            return 0;
        case kKuvFetchLast:
            LoadUntil(kAllRows);
            return loaded_rows_ - 1;
        case kKuvFetchAbsolute:
            // Absolute offsets count from 1, negative ones from the end. With 5 rows, 3 gives
            // index 2, -2 gives index 3, and 0 gives -1, which is before the first row.
            if (offset < 0) {
                LoadUntil(kAllRows);
                target = static_cast<std::int64_t>(loaded_rows_) + offset;
            } else {
                target = static_cast<std::int64_t>(offset) - 1;
            }
            break;
        default: {  // kKuvFetchRelative: after the last row it counts from the row count
            if (position_ == kAfterLast) LoadUntil(kAllRows);
            // With 5 rows and the cursor after the last, an offset of -1 gives 5 - 1 = 4, the last
            // row.
            const int base = position_ == kAfterLast ? loaded_rows_ : position_;
            target = static_cast<std::int64_t>(base) + offset;
            break;
        }
    }
    if (target < 0) return OutOfRange(target);
    if (target < loaded_rows_) return static_cast<int>(target);
    // A target beyond the int range cannot be passed on as a row number, so the whole result is
    // loaded and the test below rejects it.
    LoadUntil(target > INT32_MAX ? kAllRows : static_cast<int>(target));
    if (target >= loaded_rows_) return OutOfRange(target);
    return static_cast<int>(target);
}

int CKuvSqlSrvCursor::OutOfRange(std::int64_t target) {
    // The cursor moves to the side it ran off, so a following next or prior continues from there.
    position_ = target < 0 ? kBeforeFirst : kAfterLast;
    return KuvSqlSrvRaiseCondition(kKuvErrSqlSrvNoData);
}

void CKuvSqlSrvCursor::LoadUntil(int target) {
    CKuvRequestContextBase& context = *KuvCurrentContext();
    // Indexes start at 0, so row 4 needs five rows: with 2 loaded, three more are read. When the
    // row is already there, or the end was reached, nothing is read.
    while (!end_reached_ && (target == kAllRows || target >= loaded_rows_)) {
        if (connection_->NextRow(nullptr, 1) == 0) {
            // Cleared first, so that the conditions left after the end are those raised here or by
            // TargetOf.
            context.ClearConditions();
            result_table_->EndLoad();
            // Set before the raise for an empty result, so that later fetches stop at the check in
            // FetchScrolled and do not read on.
            end_reached_ = 1;
            if (loaded_rows_ == 0) KuvSqlSrvRaiseCondition(kKuvErrSqlSrvNoData);
            return;
        }
        if (!result_table_->InsertRow(*row_)) KuvRaise(kKuvErrInsufficientMemory);
        ++loaded_rows_;
    }
}
