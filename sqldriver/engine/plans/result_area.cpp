// The result description and the row area of the request a query serves.
#include "sqldriver/engine/plans/result_area.h"

#include "sqldriver/driver/area_items.h"
#include "sqldriver/driver/descriptor_areas.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/value.h"

CKuvRequestContextBase& KuvCurrentRequest() {
    CKuvRequestContextBase* request = KuvCurrentContext();
    if (!request) KuvRaise(kKuvErrInvalidDescriptor);
    return *request;
}

void KuvDescribeResult(const CKuvColumnList& columns, int statement_code) {
    // The cast also answers null when no request is current or it is of another class; describing
    // is then quietly skipped. So it is when the descriptor area already has items, which keeps an
    // earlier description from being overwritten.
    auto* request = dynamic_cast<CKuvRequestContext*>(KuvCurrentContext());
    if (!request || request->StatementCode() != statement_code ||
        (request->GetDescArea() && request->DescAreaCount() != 0) || columns.GetCount() == 0) {
        return;
    }
    request->CreateDescArea(columns.GetCount());
    for (int i = 0; i < columns.GetCount(); ++i) {
        request->DescAreaItem(i)->Assign(columns.GetColumn(i));
    }
}

void KuvStoreResultValue(CKuvRequestContextBase& request, int i, const CKuvValue* value) {
    CKuvRowItem* item = request.RowArea(i);
    CKuvValue* target = nullptr;
    // A column for which the row area has no item, or an item without a value object, is passed
    // over without an error.
    if (!item || !item->Reference(&target) || !target) return;
    if (target == value) return;  // a value bound to the row area already holds the row
    if (!value) {
        target->SetNull();
        return;
    }
    if (!target->Assign(*value)) KuvRaise(kKuvErrDataTypesMismatch);
}

CKuvRowArea* KuvRowAreaOf(CKuvRequestContextBase& request) {
    // A request of another class counts as one without a row area, which lets BindRowArea run for
    // it and bind nothing.
    auto* client = dynamic_cast<CKuvRequestContext*>(&request);
    return client ? client->GetRowArea() : nullptr;
}

CKuvValue* KuvRowAreaValue(const CKuvRowArea* area, int i) {
    CKuvValue* value = nullptr;
    const CKuvRowItem* item = area && i < area->Count() ? area->Item(i) : nullptr;
    // The answer of Reference is not needed, because `value` starts as null and stays so unless an
    // object is handed out.
    if (item) item->Reference(&value);
    return value;
}
