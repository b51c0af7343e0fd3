// The operand of an operator object as the class its family needs, for the operator objects'
// bodies (compare_ops.cpp, arith_ops.cpp, concat_ops.cpp).
#pragma once

#include "sqldriver/runtime/raise.h"
#include "sqldriver/types/value.h"

// `value` as a T, or null when it is missing or of another class.
template <class T>
const T* KuvOperandAs(const CKuvValue* value) {
    return dynamic_cast<const T*>(value);
}

// The same, raising 40971 (invalid function arguments) for a missing or foreign operand; null
// when that raise returns.
template <class T>
const T* KuvRequireOperand(const CKuvValue* value) {
    const T* operand = KuvOperandAs<T>(value);
    if (!operand) KuvRaise(kKuvErrInvalidArguments);
    return operand;
}
