// The dynamic parameter's copying and printing; its binding until its preparing exists.
#include "sqldriver/syntax/dynamic_param.h"

#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"

CKuvDynamicParam::CKuvDynamicParam(const CKuvDynamicParam& other)
    : CKuvNode(other), number_(other.number_) {}

int CKuvDynamicParam::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append("?");
        if (type_.GetIntervalCode() == 0) return;
        CKuvUcStr qualifier;
        type_.FormatQualifier(qualifier);
        out.Append(" ");
        out.AppendStr(qualifier);
    });
}

int CKuvDynamicParam::BindValue() {
    return KuvRaise(kKuvErrFeatureNotSupported);
}
