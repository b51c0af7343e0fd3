// The codes that preparing a query raises: name resolution, type checks, the FROM list, the
// ORDER BY clause, subqueries, set functions and the predicates; and the codes their
// evaluation raises.
#pragma once

#include "sqldriver/runtime/error_codes.h"

// Names the numeric codes that are raised while a query is prepared or evaluated, so that callers
// compare and raise constants instead of bare numbers. Each value packs the five-character
// SQLSTATE noted beside it: the high byte, read in hex, is the two-digit class, and the low byte,
// read in decimal, is the three-digit subclass. So 14087 is 0x3707, class 37 and subclass 007. A
// new code has to keep this packing, which limits a subclass to 255.
inline constexpr EKuvErrorCode kKuvErrDataTypesMismatch = 14087;     // 37007
inline constexpr EKuvErrorCode kKuvErrOverlapsDegree = 14136;        // 37056
inline constexpr EKuvErrorCode kKuvErrDegreeMismatch = 14137;        // 37057 degree violation
inline constexpr EKuvErrorCode kKuvErrAmbiguousTable = 14214;        // 37134
inline constexpr EKuvErrorCode kKuvErrTableUnaccessible = 14215;     // 37135
inline constexpr EKuvErrorCode kKuvErrColumnUnaccessible = 14216;    // 37136
inline constexpr EKuvErrorCode kKuvErrAmbiguousColumn = 14217;       // 37137
inline constexpr EKuvErrorCode kKuvErrParameterMisplaced = 14218;    // 37138
inline constexpr EKuvErrorCode kKuvErrColumnMustBeLocal = 14219;     // 37139
inline constexpr EKuvErrorCode kKuvErrColumnMustBeOuter = 14220;     // 37140
inline constexpr EKuvErrorCode kKuvErrDuplicateDistinct = 14221;     // 37141
inline constexpr EKuvErrorCode kKuvErrDistinctNotColumn = 14222;      // 37142
inline constexpr EKuvErrorCode kKuvErrColumnNotGrouped = 14225;      // 37145
inline constexpr EKuvErrorCode kKuvErrMisleadingSetFunction = 14226;  // 37146
inline constexpr EKuvErrorCode kKuvErrEscapeLength = 14227;          // 37147
inline constexpr EKuvErrorCode kKuvErrInvalidOrderBy = 14229;        // 37149
inline constexpr EKuvErrorCode kKuvErrSingleOuterReference = 14230;  // 37150
inline constexpr EKuvErrorCode kKuvErrDefaultOutsideInsert = 14233;  // 37153
inline constexpr EKuvErrorCode kKuvErrForUpdateColumn = 14239;       // 37159
inline constexpr EKuvErrorCode kKuvErrCollationNotCharacter = 14249; // 37169

// These two lie outside class 37 but are packed alike: 8448 is 0x2100, giving 21000, and 259 is
// 0x0103, giving 01003, whose class 01 is the SQL class of warnings.
inline constexpr EKuvErrorCode kKuvErrCardinality = 8448;  // 21000 cardinality violation
inline constexpr EKuvErrorCode kKuvWarnNullEliminated = 259;  // 01003
