// Condition codes (EKuvErrorCode), their SQLSTATEs and texts, and the recording of operating-
// system errors as conditions.
//
// Code scheme (signed 32 bits):
//   0                 no condition, SQLSTATE "00000"; any negative code gives "FFFFF"
//   below 0xA000      class x 256 + subclass: the class as two hexadecimal digits, the subclass
//                     as three decimal digits (2560 = 0x0A00 -> "0A000", 8709 -> "22005")
//   0xA000..0xA022    the runtime's own errors: "A" and four decimal digits (40971 -> "A0011")
//   0xB001..0xB023    configuration, driver start and inter-process errors ("B0001".."B0035")
//   0xCF00            a condition passed on from the database server, "CF000"
#pragma once

#include <cstdint>

class CKuvUcStr;

using EKuvErrorCode = std::int32_t;

// The codes the runtime itself raises.
inline constexpr EKuvErrorCode kKuvErrNotInRepertoire = 8725;         // 22021
inline constexpr EKuvErrorCode kKuvErrProfileCorrupt = 40965;         // A0005
inline constexpr EKuvErrorCode kKuvErrInsufficientMemory = 40968;     // A0008
inline constexpr EKuvErrorCode kKuvErrInvalidArguments = 40971;       // A0011
inline constexpr EKuvErrorCode kKuvErrInternal = 40972;               // A0012
inline constexpr EKuvErrorCode kKuvErrFunctionNotSupported = 40973;   // A0013
inline constexpr EKuvErrorCode kKuvErrTryOverflow = 40974;            // A0014
inline constexpr EKuvErrorCode kKuvErrOperationNotSupported = 40975;  // A0015
inline constexpr EKuvErrorCode kKuvErrIndexOutOfRange = 40977;        // A0017
inline constexpr EKuvErrorCode kKuvErrInvalidUcStr = 40978;           // A0018
inline constexpr EKuvErrorCode kKuvErrInvalidDescriptor = 40979;      // A0019
inline constexpr EKuvErrorCode kKuvErrEndOfFile = 40980;              // A0020
inline constexpr EKuvErrorCode kKuvErrFileLocked = 40981;             // A0021
inline constexpr EKuvErrorCode kKuvErrNoMessageFile = 40994;          // A0034
inline constexpr EKuvErrorCode kKuvErrPathNotFound = 45058;           // B0002
inline constexpr EKuvErrorCode kKuvErrNoProfile = 45075;              // B0019
inline constexpr EKuvErrorCode kKuvErrAccessViolation = 45089;        // B0033
inline constexpr EKuvErrorCode kKuvErrOperatingSystem = 45090;        // B0034

// One row of the code table.
struct KuvErrorEntry {
    EKuvErrorCode code;
    const char* sqlstate;  // five characters
    int message_index;     // message number in group 1 of the runtime message file
    const char* text;      // built-in text, used when the message file lacks the message
};

// The code table, ascending by code, and its length.
const KuvErrorEntry* KuvErrorTable();
int KuvErrorTableSize();

// The table row of `code`, or null.
const KuvErrorEntry* KuvFindError(EKuvErrorCode code);

// Writes the five characters of code's SQLSTATE into `target` (no terminator). 0 for a null
// target, else 1.
int KuvSqlState(EKuvErrorCode code, char* target);

// Sets `target` to the code's text: the runtime message file's (group 1) when it has one, else
// the built-in text; a code not in the table has message 279, "undefined error code". Code 0
// empties the target. 0 for a null target, else 1.
int KuvErrorText(EKuvErrorCode code, CKuvUcStr* target);

// Records operating-system error `system_error` (a Win32 error number) as a condition 45090 of
// the current request context, with the text of the operating-system error table (group 3), or
// "operation system error: " and the number for numbers not in it. Nothing without a current
// context. Does not raise.
void KuvRecordOsError(std::uint32_t system_error);

// Removes every `ch` from both ends of `text` in place (the trailing ones are overwritten with
// terminators) and returns the new start.
char* KuvTrimChar(char* text, char ch);
