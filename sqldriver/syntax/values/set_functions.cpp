// The printing of the set functions; their preparing goes to the context's planner.
#include "sqldriver/syntax/values/set_functions.h"

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/query_planner.h"

// Prints a set function as its opening text, an optional DISTINCT, the argument and ")", while
// COUNT(*) overrides that with fixed text. Preparing is left wholly to the planner, which receives
// the unprepared node with its quantifier and operand.
int CKuvSetFunction::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append(OpenText());
        if (quantifier_ == 1) out.Append("DISTINCT ");
        if (GetOperand()) GetOperand()->PrintSql(out);
        out.Append(")");
    });
}

int CKuvCountAll::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { out.Append("COUNT (*)"); });
}

CKuvNode* CKuvSetFunction::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                        CKuvPrepareAttrs* attrs) {
    return KuvPlannerOf(context).PrepareSetFunction(*this, desc, context, attrs);
}
