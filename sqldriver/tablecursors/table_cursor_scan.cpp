// What the table cursors' scans share.
#include "sqldriver/tablecursors/table_cursor_scan.h"

#include "sqldriver/eval/position_map.h"
#include "sqldriver/tablecursors/own_context.h"
#include "sqldriver/tablecursors/scan_fetch.h"
#include "sqldriver/tablecursors/scan_markers.h"
#include "sqldriver/tablecursors/scan_name.h"
#include "sqldriver/tablecursors/table_cursor_base.h"
#include "sqldriver/types/column_list.h"

CKuvTableCursorScan::CKuvTableCursorScan(CKuvTableCursorBase& owner, const CKuvPositionMap* keys)
    : name_(KuvNextScanName(*owner.Connection())),
      fetch_row_(owner.Columns()->GetCount()),
      keys_(keys ? keys->Clone() : nullptr) {
    context_.Create(10);
}

int CKuvTableCursorScan::BindColumn(std::int32_t column, CKuvValue* value) {
    return fetch_row_.SetValue(column, value);
}

int CKuvTableCursorScan::Open() {
    if (!Ready()) return 0;
    KuvRunInOwnContext(
        context_, [&] { KuvOpenUnderKeyMarkers(context_, keys_.get(), [&] { OpenCursor(); }); });
    open_ = 1;
    return 1;
}

int CKuvTableCursorScan::Close() {
    if (!Ready()) return 0;
    KuvRunInOwnContext(context_, [&] { CloseCursor(); });
    open_ = 0;
    return 1;
}

int CKuvTableCursorScan::Fetch() {
    if (!open_) return 0;
    int fetched = 0;
    KuvRunInOwnContext(context_, [&] {
        if (!KuvFetchOrEnd([&] { return FetchNext(); })) return;
        KuvTakeFetchedRow(context_, fetch_row_, SelectsEveryColumn());
        fetched = 1;
    });
    return fetched;
}
