// The printing and copying of the set operations.
#include "sqldriver/syntax/queries/set_operations.h"

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/values/operand_print.h"

namespace {

// Prints and copies set operations; the operator classes differ only in their word and in which
// operands they wrap, which PrintSql asks them through virtual calls. Parentheses are derived from
// the tree shape, not stored, so the text parses back to the same grouping.
bool is_union_or_except(const CKuvNode& node) {
    return node.Kind() == kKuvNodeUnion || node.Kind() == kKuvNodeExcept;
}

}  // namespace

CKuvQueryExpr::CKuvQueryExpr(const CKuvQueryExpr& other)
    : CKuvBinaryNode(other),
      all_(other.all_),
      corresponding_(other.corresponding_),
      by_(KuvCloneNode(other.by_)) {}

CKuvQueryExpr::~CKuvQueryExpr() {
    delete by_;
}

bool CKuvQueryExpr::WrapsLeft(const CKuvNode&) const {
    return false;
}

// With c EXCEPT d as right operand of b UNION, bare text would regroup as (b UNION c) EXCEPT d. An
// INTERSECT needs no wrapping here, since it binds tighter.
bool CKuvQueryExpr::WrapsRight(const CKuvNode& operand) const {
    return is_union_or_except(operand);
}

bool CKuvIntersect::WrapsLeft(const CKuvNode& operand) const {
    return is_union_or_except(operand);
}

bool CKuvIntersect::WrapsRight(const CKuvNode& operand) const {
    return is_union_or_except(operand) || operand.Kind() == kKuvNodeIntersect;
}

int CKuvQueryExpr::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        CKuvNode* left = GetLeft();
        CKuvNode* right = GetRight();
        KuvAppendOperand(out, left, left && WrapsLeft(*left), false);
        out.Append(OperatorWord());
        if (all_ == 1) out.Append("ALL ");
        if (corresponding_ == 1) {
            out.Append("CORRESPONDING ");
            if (by_) KuvAppendCall(out, "BY (", by_, ")");
        }
        KuvAppendOperand(out, right, right && WrapsRight(*right), false);
    });
}
