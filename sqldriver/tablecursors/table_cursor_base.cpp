// What the table cursors share.
#include "sqldriver/tablecursors/table_cursor_base.h"

#include "sqldriver/runtime/raise.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"

namespace {

constexpr std::int32_t kEstimatedRowCount = 32000;
constexpr int kContextCapacity = 10;

}  // namespace

CKuvTableCursorBase::CKuvTableCursorBase() {
    context_.Create(kContextCapacity);
}

CKuvTableCursorBase::~CKuvTableCursorBase() {
    scans_.Clear();
    delete columns_;
}

void CKuvTableCursorBase::Keep(CKuvConnectionBase* connection, const CKuvIdentifier* catalog,
                               const CKuvIdentifier* schema, const CKuvIdentifier* table) {
    KuvRequireArgument(table);
    connection_ = connection;
    if (catalog) name_.catalog = *catalog;
    if (schema) name_.schema = *schema;
    name_.table = *table;
}

void CKuvTableCursorBase::TakeColumns() {
    const int count = context_.DescAreaCount();
    auto* columns = new CKuvColumnList(count);
    if (!KuvTry([&] {
            for (int i = 0; i < count; ++i) columns->GetColumn(i).Assign(*context_.DescAreaItem(i));
        })) {
        delete columns;
        KuvRaise(KuvErrorCode());
        return;
    }
    delete columns_;
    columns_ = columns;
}

int CKuvTableCursorBase::GetFlags(std::int32_t* flags) {
    if (!KuvRequireArgument(flags)) return 0;
    *flags = Flags();
    return 1;
}

int CKuvTableCursorBase::DescribeColumns(CKuvColumnList** columns) {
    if (!KuvRequireArgument(columns)) return 0;
    *columns = columns_ ? columns_->Clone() : nullptr;
    return *columns != nullptr;
}

int CKuvTableCursorBase::GetKeyList(CKuvIndexList** keys) {
    if (!KuvRequireArgument(keys)) return 0;
    *keys = nullptr;
    return 1;
}

int CKuvTableCursorBase::GetExtra(CKuvObject** extra) {
    if (!KuvRequireArgument(extra)) return 0;
    *extra = nullptr;
    return 1;
}

std::int32_t CKuvTableCursorBase::RowCount() {
    return kEstimatedRowCount;
}

int CKuvTableCursorBase::CloseScan(CKuvTableScanBase** scan) {
    if (!KuvRequireArgument(scan) || !KuvRequireArgument(*scan)) return 0;
    CKuvTableScanBase* closed = *scan;
    bool listed = false;
    for (int i = 0; i < scans_.Count() && !listed; ++i) listed = scans_.GetAt(i) == closed;
    if (!listed) return KuvRaise(kKuvErrInvalidArguments);  // not a scan of this cursor
    *scan = nullptr;
    scans_.Remove(closed);
    return 1;
}

int CKuvTableCursorBase::ListScan(CKuvTableScanBase** out, CKuvTableScanBase* scan) {
    if (!scans_.AddTail(scan)) {
        delete scan;
        return KuvRaise(kKuvErrInsufficientMemory);
    }
    *out = scan;
    return 1;
}
