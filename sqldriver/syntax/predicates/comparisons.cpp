// The printing of the comparison predicates.
#include "sqldriver/syntax/predicates/comparisons.h"

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/values/operand_print.h"

int CKuvComparison::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { KuvAppendInfix(out, GetLeft(), OperatorText(), GetRight()); });
}
