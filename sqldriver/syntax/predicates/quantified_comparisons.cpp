// The printing of the quantified comparisons and IN.
#include "sqldriver/syntax/predicates/quantified_comparisons.h"

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/values/operand_print.h"

// The concrete class supplies the operator text, so one body serves all twelve comparisons.
int CKuvQuantifiedComparison::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { KuvAppendInfix(out, GetLeft(), OperatorText(), GetRight()); });
}

// Preparing yields a CKuvEqualsAny, which prints "= ANY" instead.
int CKuvInPredicate::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { KuvAppendInfix(out, GetLeft(), " IN ", GetRight()); });
}
