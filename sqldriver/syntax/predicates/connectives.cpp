// The printing of the connectives and simple predicates.
#include "sqldriver/syntax/predicates/connectives.h"

#include "sqldriver/runtime/list.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/values/operand_print.h"

namespace {

// An AND's operand, in parentheses when it is an OR.
void append_and_operand(CKuvUcStr& out, CKuvNode* operand) {
    // The null test comes first, since Kind() cannot be asked of a missing operand.
    KuvAppendOperand(out, operand, operand && operand->Kind() == kKuvNodeOr, false);
}

// A condition that would not read back as the operand of IS TRUE / FALSE / UNKNOWN without
// parentheses: the connectives, which bind looser, and a truth test, which cannot be tested again.
bool binds_looser_than_truth_test(const CKuvNode* operand) {
    if (!operand) return false;
    const int kind = operand->Kind();
    return kind == kKuvNodeOr || kind == kKuvNodeAnd || kind == kKuvNodeNot ||
           kind == kKuvNodeIsTruth;
}

// Any value other than 1, 0 and -1 adds nothing, so the condition is then printed without a test.
const char* truth_suffix(int truth) {
    switch (truth) {
        case 1:
            return " IS TRUE";
        case 0:
            return " IS FALSE";
        case -1:
            return " IS UNKNOWN";
        default:
            return "";
    }
}

}  // namespace

int CKuvNot::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { KuvAppendCall(out, " NOT (", GetOperand(), ")"); });
}

// Operands need no parentheses here, as no connective binds looser than OR.
int CKuvOr::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { KuvAppendInfix(out, GetLeft(), " OR ", GetRight()); });
}

// AND binds tighter than OR: without the parentheses, (a OR b) AND c would read back as a OR (b
// AND c).
int CKuvAnd::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        append_and_operand(out, GetLeft());
        out.Append(" AND ");
        append_and_operand(out, GetRight());
    });
}

CKuvNode* CKuvAnd::Detach(CKuvNode* target, CKuvList* removed) {
    CKuvNode* left = GetLeft();
    CKuvNode* right = GetRight();
    if (target && (target == left || target == right)) {
        // Clearing both operands keeps this node from still referring to the target or to the
        // operand answered below, now that the three go separate ways.
        SetLeft(nullptr);
        SetRight(nullptr);
        if (removed) {
            removed->AddTail(target);
            removed->AddTail(this);
        }
        return target == left ? right : left;
    }
    // The answer is stored back because a nested AND may drop out of the tree. Detaching b from (a
    // AND b) AND c makes the inner node answer a, so this node becomes a AND c, and `removed`
    // receives b, then the inner AND.
    if (left) SetLeft(left->Detach(target, removed));
    if (GetLeft() == left && right) SetRight(right->Detach(target, removed));
    return this;
}

int CKuvIsTruth::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        CKuvNode* operand = GetOperand();
        // Without parentheses, a AND b IS TRUE would test b alone.
        KuvAppendOperand(out, operand, binds_looser_than_truth_test(operand), false);
        out.Append(truth_suffix(truth_));
    });
}

int CKuvExists::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { KuvAppendCall(out, " EXISTS ", GetOperand(), ""); });
}

int CKuvUniquePredicate::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { KuvAppendCall(out, " UNIQUE ", GetOperand(), ""); });
}

int CKuvIsNull::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { KuvAppendCall(out, "", GetOperand(), " IS NULL "); });
}
