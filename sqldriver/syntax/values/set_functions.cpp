// The printing of the set functions.
#include "sqldriver/syntax/values/set_functions.h"

#include "sqldriver/runtime/ucstr.h"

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
