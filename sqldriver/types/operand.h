// The operand of an operator object as the class its family needs, for the operator objects'
// bodies (compare_ops.cpp, arith_ops.cpp, concat_ops.cpp).
#pragma once

#include <type_traits>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/number.h"
#include "sqldriver/types/value.h"

// `value` as a T, or null when it is missing or of another class. Numbers and character
// strings, the operands of most rows' operations, are told by the value's own answer instead
// of a run-time type search.
template <class T>
const T* KuvOperandAs(const CKuvValue* value) {
    if constexpr (std::is_same_v<T, CKuvNumber>) {
        return value && value->IsNumeric() ? static_cast<const CKuvNumber*>(value) : nullptr;
    } else if constexpr (std::is_same_v<T, CKuvCharString>) {
        return value && value->IsCharString() ? static_cast<const CKuvCharString*>(value)
                                              : nullptr;
    } else {
        return dynamic_cast<const T*>(value);
    }
}

// A result value as a T (results are written, so not const), or null as KuvOperandAs.
template <class T>
T* KuvResultAs(CKuvValue& value) {
    return const_cast<T*>(KuvOperandAs<T>(&value));
}

// KuvOperandAs, raising 40971 (invalid function arguments) for a missing or foreign operand;
// null when that raise returns.
template <class T>
const T* KuvRequireOperand(const CKuvValue* value) {
    const T* operand = KuvOperandAs<T>(value);
    if (!operand) KuvRaise(kKuvErrInvalidArguments);
    return operand;
}
