// The error codes of the value-expression, name and data-type rules (their texts and SQLSTATEs
// are the runtime's condition table's).
#pragma once

#include "sqldriver/runtime/error_codes.h"

// The number in each trailing comment is the code plus 22920: 14088 + 22920 = 37008. Keep to that
// when adding a line. As inline constants they can be included in many source files and still have
// one definition.
inline constexpr EKuvErrorCode kKuvErrInvalidCollate = 14088;        // 37008
inline constexpr EKuvErrorCode kKuvErrTimeZoneSpec = 14089;          // 37009
inline constexpr EKuvErrorCode kKuvErrMissingZone = 14090;           // 37010
inline constexpr EKuvErrorCode kKuvErrUnbalancedParen = 14092;       // 37012
inline constexpr EKuvErrorCode kKuvErrExpressionExpected = 14093;    // 37013
inline constexpr EKuvErrorCode kKuvErrMissingColumn = 14094;         // 37014
inline constexpr EKuvErrorCode kKuvErrWrongColumn = 14095;           // 37015
inline constexpr EKuvErrorCode kKuvErrLeftParenExpected = 14096;     // 37016
inline constexpr EKuvErrorCode kKuvErrMisleadingStar = 14097;        // 37017
inline constexpr EKuvErrorCode kKuvErrExpectedIn = 14098;            // 37018
inline constexpr EKuvErrorCode kKuvErrWrongExtractField = 14099;     // 37019
inline constexpr EKuvErrorCode kKuvErrExpectedFrom = 14100;          // 37020
inline constexpr EKuvErrorCode kKuvErrExpectedUsing = 14101;         // 37021
inline constexpr EKuvErrorCode kKuvErrUsingNameExpected = 14102;     // 37022
inline constexpr EKuvErrorCode kKuvErrMissingTimePrecision = 14103;  // 37023
// The numbering has gaps, such as 14104 just before this one, so a code must be looked up and not
// counted from its neighbour.
inline constexpr EKuvErrorCode kKuvErrNestedSetFunction = 14105;     // 37025
inline constexpr EKuvErrorCode kKuvErrMissingComma = 14106;          // 37026
inline constexpr EKuvErrorCode kKuvErrMissingWhen = 14107;           // 37027
inline constexpr EKuvErrorCode kKuvErrMissingThen = 14108;           // 37028
inline constexpr EKuvErrorCode kKuvErrMissingEnd = 14109;            // 37029
// The offset holds across the larger jumps too: 14126 + 22920 = 37046.
inline constexpr EKuvErrorCode kKuvErrMissingObjectName = 14126;     // 37046
inline constexpr EKuvErrorCode kKuvErrMissingAs = 14138;             // 37058
// KuvCastClasses passes this code to each of its checks. The other class rules raise
// kKuvErrDataTypesMismatch, which is not declared in this header, so a caller can tell a refused
// cast from operands that do not fit an operator.
inline constexpr EKuvErrorCode kKuvErrWrongCast = 14139;             // 37059
inline constexpr EKuvErrorCode kKuvErrCharExpected = 14141;          // 37061
inline constexpr EKuvErrorCode kKuvErrDataTypeExpected = 14142;      // 37062
inline constexpr EKuvErrorCode kKuvErrWrongLength = 14143;           // 37063
inline constexpr EKuvErrorCode kKuvErrScaleExpected = 14144;         // 37064
inline constexpr EKuvErrorCode kKuvErrWrongScale = 14145;            // 37065
inline constexpr EKuvErrorCode kKuvErrWrongWithTimeZone = 14146;     // 37066
inline constexpr EKuvErrorCode kKuvErrMissingVaryingLength = 14147;  // 37067
inline constexpr EKuvErrorCode kKuvErrCharacterSetExpected = 14197;  // 37117
inline constexpr EKuvErrorCode kKuvErrMissingServerName = 14237;     // 37157
