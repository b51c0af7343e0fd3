// The printing and copying of the conditional expressions.
#include "sqldriver/syntax/values/conditional_nodes.h"

#include "sqldriver/runtime/list.h"
#include "sqldriver/runtime/ucstr.h"

// Copies, frees and prints the conditional expressions as they stand before preparation. A CASE
// node owns its ELSE result and, in the simple form, its operand: copying clones them and the
// destructor deletes them, so copies do not share these children. Both CASE forms print their own
// head and leave the rest to AppendPairsAndEnd.
CKuvCaseNode::CKuvCaseNode(const CKuvCaseNode& other)
    : CKuvListNode(other), else_(KuvCloneNode(other.else_)) {}

CKuvCaseNode::~CKuvCaseNode() {
    delete else_;
}

void CKuvCaseNode::AppendPairsAndEnd(CKuvUcStr& out) {
    const int count = Degree();
    for (int i = 0; i < count; ++i) {
        // The list is flat: even positions are WHEN items and odd ones THEN results, so four items
        // print as WHEN 0 THEN 1 WHEN 2 THEN 3.
        out.Append(i % 2 == 0 ? " WHEN " : " THEN ");
        PrintItem(out, GetItem(i), i);
    }
    if (else_) {
        out.Append(" ELSE ");
        else_->PrintSql(out);
    }
    out.Append(" END");
}

CKuvSimpleCase::CKuvSimpleCase(const CKuvSimpleCase& other)
    : CKuvKindOf(other), operand_(KuvCloneNode(other.operand_)) {}

CKuvSimpleCase::~CKuvSimpleCase() {
    delete operand_;
}

int CKuvSimpleCase::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append(" CASE ");
        if (operand_) operand_->PrintSql(out);
        AppendPairsAndEnd(out);
    });
}

int CKuvSearchedCase::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append(" CASE ");
        AppendPairsAndEnd(out);
    });
}

int CKuvCoalesce::PrintSql(CKuvUcStr& out) {
    static const KuvListForm kCoalesceForm = {"COALESCE (", ", ", ")", "COALESCE ()"};
    return PrintList(out, kCoalesceForm);
}

int CKuvNullIf::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append("NULLIF (");
        if (GetLeft()) GetLeft()->PrintSql(out);
        out.Append(",");
        if (GetRight()) GetRight()->PrintSql(out);
        out.Append(")");
    });
}
