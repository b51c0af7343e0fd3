// Binding the values of a cursor's row area to the row sources of its SELECT query.
#include <string>

#include "sqldriver/engine/plans/engine_planner.h"
#include "sqldriver/engine/plans/query_plans.h"
#include "sqldriver/engine/plans/result_area.h"
#include "sqldriver/eval/row_source.h"
#include "sqldriver/eval/table_row_source.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/column_ref.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/value.h"

namespace {

// 1 when a value of `type` can stand in a row source's slot of `model` without a conversion:
// the same type, to its length, precision, character set and collation, and no number (the
// row source holds every number as DOUBLE PRECISION, which it keeps as its own).
int stands_for_column(const CKuvValue& type, const CKuvValue& model) {
    if (model.IsNumeric() || type.GetTypeCode() != model.GetTypeCode()) return 0;
    CKuvUcStr type_name, model_name;
    type.GetTypeName(type_name);
    model.GetTypeName(model_name);
    if (type_name.Compare(model_name) != 0) return 0;
    const auto* text = dynamic_cast<const CKuvCharString*>(&type);
    const auto* model_text = dynamic_cast<const CKuvCharString*>(&model);
    if (!text || !model_text) return !text && !model_text;
    return text->GetCharacterSet() == model_text->GetCharacterSet() &&
           text->GetCollation() == model_text->GetCollation();
}

}  // namespace

int CKuvQuerySpecPlan::BindRowArea(CKuvPrepareContext& context, CKuvRequestContextBase& request) {
    const int count = select_->GetCount();
    for (int j = 0; j < count; ++j) {
        const auto* reference = dynamic_cast<const CKuvResolvedColumnRef*>(select_->GetItem(j));
        if (!reference || reference->Kind() != kKuvNodeColumnRef) return 0;
    }
    const CKuvRowArea* area = KuvRowAreaOf(request);
    int bound = 0;
    for (int j = 0; j < count; ++j) {
        const auto& reference = static_cast<const CKuvResolvedColumnRef&>(*select_->GetItem(j));
        CKuvRowSource& source = KuvRowSourceAt(context, reference.GetRowSourceIndex());
        const int column = reference.GetColumnIndex();
        const CKuvColumnList* columns = source.GetColumns();
        if (source.SourceKind() != kKuvSourceTable || !columns || column < 0 ||
            column >= columns->GetCount() || !columns->GetColumn(column).GetType()) {
            continue;
        }
        CKuvValue* value = KuvRowAreaValue(area, j);
        if (value && stands_for_column(*value, *columns->GetColumn(column).GetType())) {
            source.PutValue(column, value);
            ++bound;
        } else {
            source.UseOwnValue(column);
        }
        static_cast<CKuvTableRowSource&>(source).BindScanColumns();
    }
    return bound;
}
