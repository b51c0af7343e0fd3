// Key values into a scan's parameter markers.
#include "sqldriver/tablecursors/scan_markers.h"

#include "sqldriver/driver/area_items.h"
#include "sqldriver/driver/driver.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/eval/position_map.h"
#include "sqldriver/syntax/node_kinds.h"

namespace {

// Calls `each`(item, value) for every marker of `keys`, with its value-area item (null past the
// area's end).
template <class Each>
void for_each_marker(CKuvRequestContext& context, const CKuvPositionMap* keys, Each&& each) {
    int marker = 0;
    for (int i = 0; keys && i < keys->GetCount(); ++i) {
        const CKuvPositionMapEntry& entry = *keys->GetAt(i);
        if (entry.GetComparison() == kKuvNodeIsNull) continue;
        CKuvParamMessage* item = context.GetValueArea() && marker < context.ValueAreaCount()
                                     ? context.ValueAreaItem(marker)
                                     : nullptr;
        ++marker;
        each(item, entry.GetValue());
    }
}

}  // namespace

void KuvBindKeyMarkers(CKuvRequestContext& context, const CKuvPositionMap* keys) {
    for_each_marker(context, keys, [](CKuvParamMessage* item, CKuvValue* value) {
        if (!KuvRequireArgument(item) || !KuvRequireArgument(value)) return;
        if (!item->Value()) item->SetValue(value);
        item->SetReference(value);
    });
}

void KuvReleaseKeyMarkers(CKuvRequestContext& context, const CKuvPositionMap* keys) {
    for_each_marker(context, keys, [](CKuvParamMessage* item, CKuvValue*) {
        if (item) item->SetReference(nullptr);
    });
}
