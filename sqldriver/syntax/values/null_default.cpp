// The printing, preparing and evaluation of NULL and DEFAULT.
#include "sqldriver/syntax/values/null_default.h"

#include "sqldriver/runtime/request_context.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/syntax/values/row_values.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/smallint.h"

// Prints, prepares and evaluates the two keyword values. A prepared NULL carries a result value
// that evaluation hands back as it stands, while DEFAULT evaluates to a null pointer, so a caller
// can tell "no value" from an SQL NULL. As a row, both go through KuvPrepareValueAsRow, which
// calls back their PrepareValue.
int CKuvNullSpec::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { out.Append("NULL"); });
}

CKuvNode* CKuvNullSpec::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext&,
                                     CKuvPrepareAttrs*) {
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        made = new CKuvNullSpec;
        // Evaluation returns this SMALLINT, yet the descriptor gets no type from it, so a parent
        // still sees the NULL as untyped.
        made->SetResultValue(new CKuvSmallint);
        *desc = new CKuvColumnDesc;
    });
}

CKuvNode* CKuvNullSpec::PrepareAsRow(CKuvColumnList** columns, CKuvPrepareContext& context,
                                     CKuvPrepareAttrs* attrs) {
    return KuvPrepareValueAsRow(*this, columns, context, attrs);
}

CKuvValue* CKuvNullSpec::EvaluateValue(CKuvPrepareContext&) {
    return GetResultValue();
}

int CKuvDefaultSpec::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { out.Append("DEFAULT"); });
}

CKuvNode* CKuvDefaultSpec::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext&,
                                        CKuvPrepareAttrs*) {
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        const CKuvRequestContextBase* request = KuvCurrentContext();
        // Without a current request the statement is unknown and DEFAULT is let through; only a
        // request with another statement code raises.
        if (request && request->StatementCode() != kKuvStatementInsert) {
            KuvRaise(kKuvErrFeatureNotSupported);
        }
        made = new CKuvDefaultSpec;
        *desc = new CKuvColumnDesc;
    });
}

CKuvNode* CKuvDefaultSpec::PrepareAsRow(CKuvColumnList** columns, CKuvPrepareContext& context,
                                        CKuvPrepareAttrs* attrs) {
    return KuvPrepareValueAsRow(*this, columns, context, attrs);
}

int CKuvDefaultSpec::DescribeParam(CKuvValue* type, int, int) {
    // The old result value goes before the clone takes its place, so a later description replaces
    // an earlier one, and a null type leaves none.
    delete GetResultValue();
    SetResultValue(type ? type->Clone() : nullptr);
    return 1;
}

CKuvValue* CKuvDefaultSpec::EvaluateValue(CKuvPrepareContext&) {
    return nullptr;
}
