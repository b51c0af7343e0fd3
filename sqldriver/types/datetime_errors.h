// The condition codes of the datetime and interval values (the numeric ones they share are in
// number_limits.h).
#pragma once

#include "sqldriver/runtime/error_codes.h"
#include "sqldriver/types/number_limits.h"

inline constexpr EKuvErrorCode kKuvErrAssignment = 8709;         // 22005 error in assignment
inline constexpr EKuvErrorCode kKuvErrDatetimeFormat = 8711;     // 22007 invalid datetime format
inline constexpr EKuvErrorCode kKuvErrDatetimeOverflow = 8712;   // 22008 datetime field overflow
inline constexpr EKuvErrorCode kKuvErrTimeZoneValue = 8713;      // 22009 invalid displacement
inline constexpr EKuvErrorCode kKuvErrIntervalFormat = 8718;     // 22014 invalid interval format
inline constexpr EKuvErrorCode kKuvErrIntervalOverflow = 8719;   // 22015 interval field overflow
inline constexpr EKuvErrorCode kKuvErrDatetimeUnderflow = 8732;  // 22028 datetime field underflow
inline constexpr EKuvErrorCode kKuvErrIntervalString = 14086;    // 37006 wrong interval string
inline constexpr EKuvErrorCode kKuvErrNotTimeZone = 14091;       // 37011 not a time zone interval
