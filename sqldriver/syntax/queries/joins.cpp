// The printing and copying of the joined tables.
#include "sqldriver/syntax/queries/joins.h"

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/values/operand_print.h"

// Prints a joined table as left operand, join words, right operand and condition, a fixed sequence
// in which the subclasses supply only the words and the condition. Qualified joins narrow this
// further, leaving just the join type to the concrete class.
int CKuvJoinBase::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        if (GetLeft()) GetLeft()->PrintSql(out);
        AppendJoinWords(out);
        CKuvNode* right = GetRight();
        // Only the right operand needs parentheses: joins group from the left, so a nested join on
        // the left reads back the same without them.
        KuvAppendOperand(out, right, right && right->Kind() == kKuvNodeJoinedTableRef, false);
        AppendJoinCondition(out);
    });
}

void CKuvJoinBase::AppendJoinCondition(CKuvUcStr&) const {}

void CKuvCrossJoin::AppendJoinWords(CKuvUcStr& out) const {
    out.Append(" CROSS JOIN ");
}

void CKuvUnionJoin::AppendJoinWords(CKuvUcStr& out) const {
    out.Append(" UNION JOIN ");
}

CKuvQualifiedJoinBase::CKuvQualifiedJoinBase(const CKuvQualifiedJoinBase& other)
    : CKuvJoinBase(other),
      natural_(other.natural_),
      using_(KuvCloneNode(other.using_)),
      on_(KuvCloneNode(other.on_)) {}

CKuvQualifiedJoinBase::~CKuvQualifiedJoinBase() {
    delete using_;
    delete on_;
}

void CKuvQualifiedJoinBase::AppendJoinWords(CKuvUcStr& out) const {
    if (natural_ == 1) out.Append(" NATURAL ");
    // The type word has spaces on both sides, so a natural inner join prints " NATURAL  INNER JOIN
    // " with a double space, which SQL ignores.
    out.Append(TypeWord());
    out.Append("JOIN ");
}

void CKuvQualifiedJoinBase::AppendJoinCondition(CKuvUcStr& out) const {
    // ON takes precedence: when both are set, the USING list is not printed.
    if (on_) {
        KuvAppendCall(out, " ON ", on_, "");
    } else if (using_) {
        KuvAppendCall(out, " USING (", using_, ")");
    }
}
