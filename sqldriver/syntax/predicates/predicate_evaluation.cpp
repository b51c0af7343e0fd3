// Evaluating the connectives, IS NULL and the comparisons in three-valued logic: 1 true,
// 0 false, -1 unknown.
#include "sqldriver/syntax/predicates/comparisons.h"
#include "sqldriver/syntax/predicates/connectives.h"
#include "sqldriver/types/value.h"

int CKuvNot::EvaluatePredicate(CKuvPrepareContext& context) {
    const int c = GetOperand()->EvaluatePredicate(context);
    // Only false and true swap; unknown stays unknown.
    if (c == 0) return 1;
    return c == -1 ? -1 : 0;
}

int CKuvOr::EvaluatePredicate(CKuvPrepareContext& context) {
    const int l = GetLeft()->EvaluatePredicate(context);
    // A true left side decides the result, so the right side is not evaluated.
    if (l == 1) return 1;
    const int r = GetRight()->EvaluatePredicate(context);
    if (r == 1) return 1;
    // Neither side is true here, so one unknown outweighs false: 0 OR -1 gives -1.
    return l == -1 || r == -1 ? -1 : 0;
}

int CKuvAnd::EvaluatePredicate(CKuvPrepareContext& context) {
    const int l = GetLeft()->EvaluatePredicate(context);
    // False decides AND even against unknown, and skips the right side.
    if (l == 0) return 0;
    const int r = GetRight()->EvaluatePredicate(context);
    if (r == 0) return 0;
    return l == -1 || r == -1 ? -1 : 1;
}

int CKuvIsNull::EvaluatePredicate(CKuvPrepareContext& context) {
    const CKuvValue* value = GetOperand()->EvaluateValue(context);
    // The answer is never unknown; a null pointer counts as not NULL and gives 0.
    return value && value->IsNull() ? 1 : 0;
}

int CKuvComparison::EvaluatePredicate(CKuvPrepareContext& context) {
    const CKuvValue* left = GetLeft()->EvaluateValue(context);
    // A null pointer answers false, while an SQL NULL answers unknown.
    if (!left) return 0;
    if (left->IsNull()) return -1;
    const CKuvValue* right = GetRight()->EvaluateValue(context);
    if (!right) return 0;
    if (right->IsNull()) return -1;
    // PreparePredicate stores this operator, chosen by operand type; a node without one raises an
    // error.
    const auto* op = static_cast<const CKuvCompareOp*>(GetExtra());
    if (!op) return KuvRaise(kKuvErrFeatureNotSupported);
    return op->Compare(*left, *right);
}
