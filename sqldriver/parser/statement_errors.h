// The error codes of the statement rules: data changes, transactions, SET, schema definitions
// and privileges (their texts and SQLSTATEs are the runtime's condition table's).
#pragma once

#include "sqldriver/runtime/error_codes.h"

// Fixes the numbers that the statement rules raise and declares the test that recognises them.
// Each constant is a compile-time value, which lets statement_errors.cpp build its array from them
// without any start-up code. The number after each line is the SQLSTATE, and throughout this set
// it equals the code plus 22920: 14131 + 22920 = 37051. The codes run upwards but with gaps, so
// membership is decided by the array and not by a first and last value.
inline constexpr EKuvErrorCode kKuvErrMissingSelect = 14131;               // 37051
inline constexpr EKuvErrorCode kKuvErrWrongTableName = 14153;              // 37073
inline constexpr EKuvErrorCode kKuvErrMissingOf = 14154;                   // 37074
inline constexpr EKuvErrorCode kKuvErrMissingCursorName = 14155;           // 37075
inline constexpr EKuvErrorCode kKuvErrMissingSet = 14156;                  // 37076
inline constexpr EKuvErrorCode kKuvErrSetClauseEqual = 14157;              // 37077
inline constexpr EKuvErrorCode kKuvErrMissingInto = 14158;                 // 37078
// Not the same as kKuvErrMissingValues, 14130, which belongs to the query rules.
inline constexpr EKuvErrorCode kKuvErrMissingValuesWord = 14159;           // 37079
inline constexpr EKuvErrorCode kKuvErrMissingTarget = 14160;               // 37080
inline constexpr EKuvErrorCode kKuvErrDuplicateAccessMode = 14161;         // 37081
inline constexpr EKuvErrorCode kKuvErrMissingSize = 14162;                 // 37082
inline constexpr EKuvErrorCode kKuvErrWrongDiagnosticsSize = 14163;        // 37083
// Stands for another condition than kKuvErrWrongTransactionMode, 14241, further down; the two must
// stay distinct.
inline constexpr EKuvErrorCode kKuvErrNoTransactionModes = 14164;          // 37084
inline constexpr EKuvErrorCode kKuvErrIncompatibleModes = 14165;           // 37085
inline constexpr EKuvErrorCode kKuvErrWrongCheckingMode = 14166;           // 37086
inline constexpr EKuvErrorCode kKuvErrWrongConstraintName = 14167;         // 37087
inline constexpr EKuvErrorCode kKuvErrMissingRead = 14168;                 // 37088
// Easily confused with kKuvErrAuthorizationExpected, 14212; both are listed and carry different
// SQLSTATEs, 37089 and 37132.
inline constexpr EKuvErrorCode kKuvErrMissingAuthorization = 14169;        // 37089
inline constexpr EKuvErrorCode kKuvErrMissingTemporary = 14170;            // 37090
inline constexpr EKuvErrorCode kKuvErrMissingTable = 14171;                // 37091
inline constexpr EKuvErrorCode kKuvErrOnCommitExpected = 14172;            // 37092
inline constexpr EKuvErrorCode kKuvErrCommitOnlyTemporary = 14173;         // 37093
inline constexpr EKuvErrorCode kKuvErrWrongCommitBehavior = 14174;         // 37094
inline constexpr EKuvErrorCode kKuvErrMissingRows = 14175;                 // 37095
// 14176 is skipped because query_errors.h uses it for kKuvErrMissingTableName. Giving it a second
// meaning here would make both membership tests accept the same code.
inline constexpr EKuvErrorCode kKuvErrWrongConstraintTime = 14177;         // 37097
inline constexpr EKuvErrorCode kKuvErrDeferredNotDeferrable = 14179;       // 37099
inline constexpr EKuvErrorCode kKuvErrNotNullExpected = 14180;             // 37100
inline constexpr EKuvErrorCode kKuvErrPrimaryKeyExpected = 14181;          // 37101
inline constexpr EKuvErrorCode kKuvErrMissingConstraint = 14182;           // 37102
inline constexpr EKuvErrorCode kKuvErrMissingReferences = 14183;           // 37103
inline constexpr EKuvErrorCode kKuvErrReferencedTableExpected = 14184;     // 37104
inline constexpr EKuvErrorCode kKuvErrWrongMatchType = 14185;              // 37105
inline constexpr EKuvErrorCode kKuvErrTriggeredActionExpected = 14186;     // 37106
inline constexpr EKuvErrorCode kKuvErrDuplicateTriggeredAction = 14187;    // 37107
inline constexpr EKuvErrorCode kKuvErrMissingTriggeredRule = 14188;        // 37108
inline constexpr EKuvErrorCode kKuvErrForeignKeyExpected = 14189;          // 37109
inline constexpr EKuvErrorCode kKuvErrNoColumnDefinitions = 14190;         // 37110
inline constexpr EKuvErrorCode kKuvErrMissingAlterAction = 14191;          // 37111
inline constexpr EKuvErrorCode kKuvErrDropDefaultExpected = 14192;         // 37112
inline constexpr EKuvErrorCode kKuvErrSetDefaultExpected = 14193;          // 37113
inline constexpr EKuvErrorCode kKuvErrMissingDropBehavior = 14194;         // 37114
inline constexpr EKuvErrorCode kKuvErrCheckOptionExpected = 14196;         // 37116
// The number just below, 14197, is raised by the data-type rule for text such as CHAR(3) CHARACTER
// x, so it is not part of this set.
inline constexpr EKuvErrorCode kKuvErrCharSetSourceExpected = 14198;       // 37118
inline constexpr EKuvErrorCode kKuvErrPadAttributeExpected = 14200;        // 37120
inline constexpr EKuvErrorCode kKuvErrMissingTranslationName = 14201;      // 37121
inline constexpr EKuvErrorCode kKuvErrCollationExpected = 14202;           // 37122
inline constexpr EKuvErrorCode kKuvErrMissingExternalCollation = 14203;    // 37123
inline constexpr EKuvErrorCode kKuvErrMissingTo = 14204;                   // 37124
inline constexpr EKuvErrorCode kKuvErrMissingOn = 14205;                   // 37125
inline constexpr EKuvErrorCode kKuvErrGrantOptionExpected = 14206;         // 37126
inline constexpr EKuvErrorCode kKuvErrMissingFor = 14207;                  // 37127
inline constexpr EKuvErrorCode kKuvErrMissingPrivilegeObject = 14208;      // 37128
inline constexpr EKuvErrorCode kKuvErrMissingGrantee = 14209;              // 37129
inline constexpr EKuvErrorCode kKuvErrAllPrivilegesExpected = 14210;       // 37130
inline constexpr EKuvErrorCode kKuvErrIndexExpected = 14211;               // 37131
inline constexpr EKuvErrorCode kKuvErrAuthorizationExpected = 14212;       // 37132
// From here the numbers jump past 14213, the query rules' kKuvErrDuplicateColumnName, and no
// longer run on from the block above.
inline constexpr EKuvErrorCode kKuvErrSetClauseDuplicates = 14232;         // 37152
inline constexpr EKuvErrorCode kKuvErrMissingDefaultValue = 14236;         // 37156
inline constexpr EKuvErrorCode kKuvErrWrongTransactionMode = 14241;        // 37161
// Separate from kKuvErrMissingIsolationLevel, 14246, so a caller can tell the two apart by code.
inline constexpr EKuvErrorCode kKuvErrMissingLevel = 14242;                // 37162
inline constexpr EKuvErrorCode kKuvErrCommittedExpected = 14243;           // 37163
inline constexpr EKuvErrorCode kKuvErrDuplicateIsolation = 14244;          // 37164
// The diagnostics size has three codes: 14162 when it is missing, 14163 when it is wrong and this
// one when it is repeated.
inline constexpr EKuvErrorCode kKuvErrDuplicateDiagnosticsSize = 14245;    // 37165
inline constexpr EKuvErrorCode kKuvErrMissingIsolationLevel = 14246;       // 37166

// Whether `code` is one of the codes above.
bool KuvIsStatementErrorCode(EKuvErrorCode code);
