// The fetched row of a scan into its bound values.
#include "sqldriver/tablecursors/scan_fetch.h"

#include "sqldriver/driver/area_items.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/types/row.h"
#include "sqldriver/types/value.h"

void KuvTakeFetchedRow(CKuvRequestContext& context, const CKuvRow& bound, bool every_column) {
    int returned = 0;
    for (int i = 0; i < bound.GetCount(); ++i) {
        CKuvValue* target = bound.GetValue(i);
        if (!target) continue;
        CKuvValue* value = nullptr;
        CKuvRowItem* item = context.RowArea(every_column ? i : returned++);
        if (!item || !item->Reference(&value)) {
            KuvRaise(kKuvErrInternal);
            return;
        }
        target->Assign(*value);
    }
}
