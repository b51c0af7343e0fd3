// Evaluating a resolved column reference: its row source's current value, and how well the
// column drives a table access.
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/column_ref.h"
#include "sqldriver/syntax/int_vector.h"
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/syntax/row_source_access.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"

// A resolved reference reaches its data through the row sources held by the prepare context, so
// both indexes must be set and the context must have row sources before it is prepared or
// evaluated. Evaluation and preparation find the column by its index, while the access class
// compares index keys with the column's name. Nothing is cached in the node; each call asks the
// context again.
CKuvValue* CKuvResolvedColumnRef::EvaluateValue(CKuvPrepareContext& context) {
    const CKuvRowSourceAccess* sources = context.RowSources();
    if (!sources) {
        KuvRaise(kKuvErrInternal);
        return nullptr;
    }
    return sources->GetColumnValueAt(row_source_, column_index_);
}

int CKuvResolvedColumnRef::AccessClass(const CKuvIntVector* tables, CKuvPrepareContext& context) {
    // A null `tables` counts as containing no row source, so it also gives 4.
    if (!tables || !tables->Contains(row_source_)) return 4;
    const CKuvRowSourceAccess* sources = context.RowSources();
    const CKuvIndexList* indexes = sources ? sources->GetIndexListAt(row_source_) : nullptr;
    if (!indexes) return 1;
    for (int i = 0; i < indexes->GetCount(); ++i) {
        const CKuvIndexDesc& index = indexes->GetIndex(i);
        const CKuvColumnList* keys = index.GetKeyColumns();
        if (!keys || keys->GetCount() == 0) continue;
        // Only the leading key column counts: an index on (b, a) does not match a. The first match
        // decides, so a non-unique index on (a, b) listed before a unique one on (a) gives 2, not
        // 3.
        if (keys->GetColumn(0).GetName() == GetColumnName()) return index.GetUnique() ? 3 : 2;
    }
    return 1;
}

CKuvNode* CKuvResolvedColumnRef::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                              CKuvPrepareAttrs*) {
    *desc = nullptr;
    const CKuvRowSourceAccess* sources = context.RowSources();
    const CKuvColumnList* columns = sources ? sources->GetColumnsAt(row_source_) : nullptr;
    // With three columns, indexes 0 to 2 pass; 3 and the unset -1 raise. On these failures `desc`
    // stays null, as it is filled only after the check.
    if (!columns || column_index_ < 0 || column_index_ >= columns->GetCount()) {
        KuvRaise(kKuvErrInternal);
        return nullptr;
    }
    *desc = columns->GetColumn(column_index_).Clone();
    return Clone();
}
