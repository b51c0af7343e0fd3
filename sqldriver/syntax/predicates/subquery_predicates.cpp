// Preparing and evaluating EXISTS and UNIQUE over a subquery prepared as a table.
#include <memory>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/prepare_attrs.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/predicates/connectives.h"
#include "sqldriver/syntax/query_planner.h"
#include "sqldriver/types/column_list.h"

namespace {

// `node` of the same class as `parsed`, holding its subquery prepared on a copy of `attrs`
// whose many-columns word is `many_columns`. An outer reference inside the subquery is passed
// up, so that an enclosing subquery is known to be correlated too.
template <class Predicate>
CKuvNode* prepare_subquery_predicate(const Predicate& parsed, int many_columns,
                                     CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode<CKuvNode>(nullptr, [&](CKuvNode*& made) {
        auto* prepared = new Predicate;
        made = prepared;
        CKuvPrepareAttrs copy(*attrs);
        copy[kKuvAttrManyColumns] = many_columns;
        CKuvColumnList* raw = nullptr;
        prepared->SetOperand(parsed.GetOperand()->PrepareTable(&raw, context, &copy));
        delete raw;
        if (copy[kKuvAttrOuterReference]) (*attrs)[kKuvAttrOuterReference] = 1;
    });
}

}  // namespace

CKuvNode* CKuvExists::PreparePredicate(CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) {
    return prepare_subquery_predicate(*this, 1, context, attrs);
}

int CKuvExists::EvaluatePredicate(CKuvPrepareContext& context) {
    CKuvNode& subquery = *GetOperand();
    return KuvReadOpened(subquery, context,
                         [&] { return subquery.Fetch(context, nullptr) == 1 ? 1 : 0; });
}

CKuvNode* CKuvUniquePredicate::PreparePredicate(CKuvPrepareContext& context,
                                                CKuvPrepareAttrs* attrs) {
    return prepare_subquery_predicate(*this, (*attrs)[kKuvAttrManyColumns], context, attrs);
}

int CKuvUniquePredicate::EvaluatePredicate(CKuvPrepareContext& context) {
    return KuvPlannerOf(context).RowsAreDistinct(*GetOperand(), context);
}
