// The printing of the comparison predicates.
#include "sqldriver/syntax/predicates/comparisons.h"

#include "sqldriver/runtime/ucstr.h"

int CKuvComparison::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        if (GetLeft()) GetLeft()->PrintSql(out);
        out.Append(OperatorText());
        if (GetRight()) GetRight()->PrintSql(out);
    });
}
