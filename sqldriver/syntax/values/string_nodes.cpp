// The printing and copying of the string operators and character functions.
#include "sqldriver/syntax/values/string_nodes.h"

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/values/operand_print.h"

namespace {

// `open` value " USING " name ")": CONVERT and TRANSLATE.
void append_using_call(CKuvUcStr& out, const char* open, CKuvBinaryNode& node) {
    out.Append(open);
    if (node.GetLeft()) node.GetLeft()->PrintSql(out);
    out.Append(" USING ");
    if (node.GetRight()) node.GetRight()->PrintSql(out);
    out.Append(")");
}

}  // namespace

int CKuvConcat::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        // Only the right operand is tested with KuvIsAdditiveNode; the left one goes in with both
        // flags false, which fits a chain nested on the left such as (a || b) || c.
        KuvAppendOperand(out, GetLeft(), false, false);
        out.Append(" || ");
        KuvAppendOperand(out, GetRight(), KuvIsAdditiveNode(GetRight()), true);
    });
}

// The name is cloned rather than shared because the destructor deletes it; two clauses holding one
// pointer would delete it twice.
CKuvCollateClause::CKuvCollateClause(const CKuvCollateClause& other)
    : CKuvKindOf(other), name_(KuvCloneNode(other.name_)) {}

CKuvCollateClause::~CKuvCollateClause() {
    delete name_;
}

int CKuvCollateClause::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        // The leading blank belongs to the clause, so CKuvCollatedValue::PrintSql puts the clause
        // straight after its value without adding one.
        out.Append(" COLLATE ");
        if (name_) name_->PrintSql(out);
    });
}

int CKuvCollatedValue::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        KuvAppendOperand(out, GetLeft(), KuvIsInfixNode(GetLeft()), true);
        if (GetRight()) GetRight()->PrintSql(out);
    });
}

int CKuvUpper::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { KuvAppendCall(out, "UPPER (", GetOperand(), ")"); });
}

int CKuvLower::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { KuvAppendCall(out, "LOWER (", GetOperand(), ")"); });
}

int CKuvConvert::PrintSql(CKuvUcStr& out) {
    // A missing operand prints as nothing here, so a node with neither gives "CONVERT ( USING )".
    return KuvPrintSql(out, [&] { append_using_call(out, "CONVERT (", *this); });
}

int CKuvTranslate::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { append_using_call(out, "TRANSLATE (", *this); });
}
