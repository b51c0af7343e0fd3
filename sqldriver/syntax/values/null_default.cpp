// The printing of NULL and DEFAULT.
#include "sqldriver/syntax/values/null_default.h"

#include "sqldriver/runtime/ucstr.h"

int CKuvNullSpec::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { out.Append("NULL"); });
}

int CKuvDefaultSpec::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { out.Append("DEFAULT"); });
}
