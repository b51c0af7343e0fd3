// The arithmetic operators of the number classes, for direct use of the classes (SQL
// evaluation computes through the result types, in DOUBLE PRECISION).
//
// In place (+=, -=, *=, /=), for every number class T, with a number, a 16-bit, 32-bit or wide
// integer or a double: nothing when T is NULL, NULL when a value operand is; the result is
// stored by T's SetDouble (so SMALLINT and INTEGER raise 8707 instead of overflowing, NUMERIC
// checks its range, both truncate). A zero divisor raises 8716 and leaves the value.
//
// Giving a new value (+, -, *, /), between two numbers or a number and an integer or double on
// either side: the result class is DOUBLE PRECISION when either operand is DOUBLE PRECISION,
// else REAL when either is REAL, else FLOAT when either is FLOAT (with the larger precision of
// the two, at most 32; FLOAT(16) with an integer or double), else DOUBLE PRECISION:
//   SMALLINT + NUMERIC -> DOUBLE PRECISION   REAL + FLOAT -> REAL   FLOAT(5) * NUMERIC(12,2) ->
//   FLOAT(12)
// The result is NULL when an operand is NULL; else the plain double result, with no range
// check. A zero divisor raises 8716 and the result stays NULL.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <type_traits>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/types/decimal.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/float.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/number_limits.h"
#include "sqldriver/types/numeric.h"
#include "sqldriver/types/real.h"
#include "sqldriver/types/smallint.h"

template <class T>
concept KuvNumberClass = std::is_base_of_v<CKuvNumber, std::remove_cvref_t<T>>;

template <class T>
concept KuvScalar = std::same_as<T, std::int16_t> || std::same_as<T, std::int32_t> ||
    std::same_as<T, long> || std::same_as<T, double>;

namespace kuv_arithmetic {

// The result class of a number of class A with one of class B (B = A for a scalar operand).
template <class A, class B>
using Result = std::conditional_t<
    std::is_same_v<A, CKuvDouble> || std::is_same_v<B, CKuvDouble>, CKuvDouble,
    std::conditional_t<
        std::is_same_v<A, CKuvReal> || std::is_same_v<B, CKuvReal>, CKuvReal,
        std::conditional_t<std::is_same_v<A, CKuvFloat> || std::is_same_v<B, CKuvFloat>, CKuvFloat,
                           CKuvDouble>>>;

// A NULL result of the class, with the precision a FLOAT result takes.
template <class R>
R MakeResult(std::uint32_t precision) {
    if constexpr (std::is_same_v<R, CKuvFloat>) {
        return CKuvFloat(precision);
    } else {
        return R();
    }
}

// Combines x and y into `result` unless an operand is NULL; 8716 for a zero divisor.
template <class R>
R Combine(R result, CKuvNumber::EKuvArithmetic op, double x, double y, bool any_null) {
    if (any_null) return result;
    if (op == CKuvNumber::kKuvDivide && y == 0.0) {
        KuvRaiseError(kKuvErrDivisionByZero);
        return result;
    }
    result.SetDouble(op == CKuvNumber::kKuvAdd        ? x + y
                     : op == CKuvNumber::kKuvSubtract ? x - y
                     : op == CKuvNumber::kKuvMultiply ? x * y
                                                      : x / y);
    return result;
}

template <class A, class B>
Result<A, B> Values(CKuvNumber::EKuvArithmetic op, const A& a, const B& b) {
    const auto precision = static_cast<std::uint32_t>(std::max(a.GetPrecision(), b.GetPrecision()));
    return Combine(MakeResult<Result<A, B>>(std::min<std::uint32_t>(precision, 32)), op,
                   a.AsDouble(), b.AsDouble(), a.IsNull() || b.IsNull());
}

template <class A>
Result<A, A> WithScalar(CKuvNumber::EKuvArithmetic op, double x, double y, const A& a) {
    return Combine(MakeResult<Result<A, A>>(kKuvFloatDefaultPrecision), op, x, y, a.IsNull() != 0);
}

}  // namespace kuv_arithmetic

#define KUV_NUMBER_OPERATOR(symbol, op)                                                 \
    template <KuvNumberClass A, KuvNumberClass B>                                       \
    auto operator symbol(const A& a, const B& b) {                                      \
        return kuv_arithmetic::Values(op, a, b);                                        \
    }                                                                                   \
    template <KuvNumberClass A, KuvScalar S>                                            \
    auto operator symbol(const A& a, S y) {                                             \
        return kuv_arithmetic::WithScalar(op, a.AsDouble(), static_cast<double>(y), a); \
    }                                                                                   \
    template <KuvScalar S, KuvNumberClass A>                                            \
    auto operator symbol(S y, const A& a) {                                             \
        return kuv_arithmetic::WithScalar(op, static_cast<double>(y), a.AsDouble(), a); \
    }                                                                                   \
    template <KuvNumberClass T>                                                         \
    T& operator symbol##=(T& a, const CKuvNumber& b) {                                  \
        a.ApplyInPlace(op, b.AsDouble(), b.IsNull() != 0);                              \
        return a;                                                                       \
    }                                                                                   \
    template <KuvNumberClass T, KuvScalar S>                                            \
    T& operator symbol##=(T& a, S y) {                                                  \
        a.ApplyInPlace(op, static_cast<double>(y));                                     \
        return a;                                                                       \
    }

KUV_NUMBER_OPERATOR(+, CKuvNumber::kKuvAdd)
KUV_NUMBER_OPERATOR(-, CKuvNumber::kKuvSubtract)
KUV_NUMBER_OPERATOR(*, CKuvNumber::kKuvMultiply)
KUV_NUMBER_OPERATOR(/, CKuvNumber::kKuvDivide)
#undef KUV_NUMBER_OPERATOR

// Increment and decrement in place (SMALLINT and INTEGER raise 8707 at the end of their range).
template <KuvNumberClass T>
T& operator++(T& a) {
    a.Increment(1);
    return a;
}

template <KuvNumberClass T>
T& operator--(T& a) {
    a.Increment(-1);
    return a;
}
