// The bodies of the concatenation operator objects.
#include "sqldriver/types/concat_ops.h"

#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/operand.h"

namespace {

// The result as the family's class (the families' assignments are not const).
template <class T>
T* result_as(CKuvValue& result) {
    // Where KuvRaise returns, the null goes back to Apply, which must test it before use.
    auto* target = KuvResultAs<T>(result);
    if (!target) KuvRaise(kKuvErrInvalidArguments);
    return target;
}

}  // namespace

CKuvValue& CKuvCharConcatOp::Apply(CKuvValue& result, const CKuvValue& left,
                                   const CKuvValue& right) const {
    // All three conversions are tested before anything is written, so a wrong operand leaves the
    // result as it was.
    auto* target = result_as<CKuvCharString>(result);
    const auto* l = KuvRequireOperand<CKuvCharString>(&left);
    const auto* r = KuvRequireOperand<CKuvCharString>(&right);
    if (!target || !l || !r) return result;
    // Joining into joined_ first lets the result be the same object as an operand, as in s = s ||
    // t. joined_ is changed inside a const method, so one operator object must not serve two
    // threads at once.
    l->Concat(joined_, *r);
    target->AssignString(joined_);
    return result;
}

CKuvValue& CKuvBitConcatOp::Apply(CKuvValue& result, const CKuvValue& left,
                                  const CKuvValue& right) const {
    auto* target = result_as<CKuvBitString>(result);
    const auto* l = KuvRequireOperand<CKuvBitString>(&left);
    const auto* r = KuvRequireOperand<CKuvBitString>(&right);
    if (!target || !l || !r) return result;
    // A local temporary keeps this operator free of state, and the result may again be one of the
    // operands.
    CKuvBitString joined;
    l->Concat(joined, *r);
    target->AssignBits(joined);
    return result;
}
