// The checked conversions of numbers to the integer and text forms they are read through.
#pragma once

#include <cstdint>

#include "sqldriver/runtime/error_codes.h"

inline constexpr EKuvErrorCode kKuvErrOutOfRange = 8707;      // 22003 numeric value out of range
inline constexpr EKuvErrorCode kKuvErrDivisionByZero = 8716;  // 22012
inline constexpr EKuvErrorCode kKuvErrInvalidCast = 8722;  // 22018 invalid character value for cast
inline constexpr EKuvErrorCode kKuvErrCannotCast = 14235;  // 37155 expression cannot be cast

// x truncated toward zero into *out: 1, or 8707 (0, *out untouched) when |x| is above
// 2147483647 (32767 for the short form) or x is not a number.
int KuvCheckedLong(double x, std::int32_t* out);
int KuvCheckedShort(double x, std::int16_t* out);

// Copies at most size - 1 characters of `text` into `buffer` and terminates it there (nothing
// when size is not positive).
void KuvCopyText(const char* text, char* buffer, int size);
