// The error codes of the query, table-reference and search-condition rules (their texts and
// SQLSTATEs are the runtime's condition table's).
#pragma once

#include "sqldriver/runtime/error_codes.h"

// Fixes the numbers that the query, table-reference and condition rules raise, and declares the
// test that recognises them. The constants are compile-time values, so they can serve as case
// labels, and being inline they can be included in many source files. The number after each line
// is the SQLSTATE; apart from this first code it is the code plus 22920, as in 14110 + 22920 =
// 37030. A new constant must also be listed in KuvIsQueryErrorCode.
inline constexpr EKuvErrorCode kKuvErrCardinalityViolation = 8448;  // 21000
inline constexpr EKuvErrorCode kKuvErrWrongUsageOfNot = 14110;      // 37030
inline constexpr EKuvErrorCode kKuvErrNullExpected = 14111;         // 37031
inline constexpr EKuvErrorCode kKuvErrCompareOpExpected = 14112;    // 37032
inline constexpr EKuvErrorCode kKuvErrMaskNotCharacter = 14114;     // 37034
inline constexpr EKuvErrorCode kKuvErrEscapeExpected = 14115;       // 37035
inline constexpr EKuvErrorCode kKuvErrMissingBetweenAnd = 14117;    // 37037
inline constexpr EKuvErrorCode kKuvErrMissingJoin = 14119;          // 37039
inline constexpr EKuvErrorCode kKuvErrNaturalUnionJoin = 14120;     // 37040
inline constexpr EKuvErrorCode kKuvErrMisleadingJoinSpec = 14121;   // 37041
inline constexpr EKuvErrorCode kKuvErrMissingCorrelation = 14122;   // 37042
inline constexpr EKuvErrorCode kKuvErrWrongTableSpec = 14123;       // 37043
inline constexpr EKuvErrorCode kKuvErrEmptyColumnList = 14124;      // 37044
inline constexpr EKuvErrorCode kKuvErrMissingJoinSpec = 14125;      // 37045
inline constexpr EKuvErrorCode kKuvErrMissingQueryPrimary = 14127;  // 37047
inline constexpr EKuvErrorCode kKuvErrNotJoinedTable = 14129;       // 37049
inline constexpr EKuvErrorCode kKuvErrMissingValues = 14130;        // 37050
// The numbers have gaps that other rules use: 14131, just below this one, is kKuvErrMissingSelect
// in statement_errors.h.
inline constexpr EKuvErrorCode kKuvErrMissingColumnName = 14132;    // 37052
inline constexpr EKuvErrorCode kKuvErrGroupByMissed = 14133;        // 37053
inline constexpr EKuvErrorCode kKuvErrScalarExpected = 14134;       // 37054
inline constexpr EKuvErrorCode kKuvErrOverlapsDegree = 14136;       // 37056
inline constexpr EKuvErrorCode kKuvErrDegreeViolation = 14137;      // 37057
inline constexpr EKuvErrorCode kKuvErrOrderByExpected = 14148;      // 37068
inline constexpr EKuvErrorCode kKuvErrReadOnlyExpected = 14149;     // 37069
inline constexpr EKuvErrorCode kKuvErrWrongSortKey = 14150;         // 37070
inline constexpr EKuvErrorCode kKuvErrEmptySortList = 14151;        // 37071
// Lies among the statement codes 14175 and 14177 but belongs to this set, so a range test could
// not separate the two.
inline constexpr EKuvErrorCode kKuvErrMissingTableName = 14176;     // 37096
inline constexpr EKuvErrorCode kKuvErrDuplicateColumnName = 14213;  // 37133

// Whether `code` is one of the codes above.
bool KuvIsQueryErrorCode(EKuvErrorCode code);
