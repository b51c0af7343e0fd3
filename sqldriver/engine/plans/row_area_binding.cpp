// Binding the values of a cursor's row area to the row sources of its SELECT query.
#include "sqldriver/engine/plans/engine_planner.h"
#include "sqldriver/engine/plans/query_plans.h"
#include "sqldriver/engine/plans/result_area.h"
#include "sqldriver/eval/row_source.h"
#include "sqldriver/syntax/column_ref.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/same_type.h"
#include "sqldriver/types/value.h"

// The first pass only checks: a single item that is no plain column, as in SELECT a, b + 1,
// answers 0 before anything is bound. The second pass binds column by column and may skip some of
// them.
int CKuvQuerySpecPlan::BindRowArea(CKuvPrepareContext& context, CKuvRequestContextBase& request) {
    const int count = select_->GetCount();
    for (int j = 0; j < count; ++j) {
        const auto* reference = dynamic_cast<const CKuvResolvedColumnRef*>(select_->GetItem(j));
        if (!reference || reference->Kind() != kKuvNodeColumnRef) return 0;
    }
    // May be null. KuvRowAreaValue then answers null for each item, so the loop binds nothing and
    // the answer is 0.
    const CKuvRowArea* area = KuvRowAreaOf(request);
    int bound = 0;
    for (int j = 0; j < count; ++j) {
        const auto& reference = static_cast<const CKuvResolvedColumnRef&>(*select_->GetItem(j));
        CKuvRowSource& source = KuvRowSourceAt(context, reference.GetRowSourceIndex());
        const int column = reference.GetColumnIndex();
        const CKuvColumnList* columns = source.GetColumns();
        if (!columns || column < 0 || column >= columns->GetCount() ||
            !columns->GetColumn(column).GetType()) {
            // Skipping an item does not undo the others: with three columns of which the second is
            // numeric, the answer is 2.
            continue;
        }
        if (source.SourceKind() != kKuvSourceTable) continue;
        // The row source holds every number as DOUBLE PRECISION, which it keeps as its own.
        const CKuvValue& model = *columns->GetColumn(column).GetType();
        CKuvValue* value = KuvRowAreaValue(area, j);
        if (value && !model.IsNumeric() && KuvIsSameType(*value, model)) {
            // Hands over the pointer itself, so a value read into this column appears in the row
            // area. KuvStoreResultValue recognises the shared object and does not copy it.
            source.PutValue(column, value);
            ++bound;
        }
    }
    return bound;
}
