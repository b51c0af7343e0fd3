// The literal holders a lexer owns, one per kind of literal (the lexer's sources only).
#pragma once

#include <memory>

#include "sqldriver/parser/lexer.h"
#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/date.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/decimal.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/time_value.h"
#include "sqldriver/types/timestamp.h"
#include "sqldriver/types/year_month_interval.h"

struct CKuvLexer::Holders {
    enum Slot {
        kApprox,
        kExact,
        kInteger,
        kText,
        kBits,
        kDate,
        kTime,
        kTimestamp,
        kYearMonth,
        kDayTime,
        kSlotCount
    };

    Holders();

    // The slot that holds `value`, or -1.
    int SlotOf(const CKuvValue* value) const;

    CKuvDouble& Approx() { return static_cast<CKuvDouble&>(*slots[kApprox]); }
    CKuvDecimal& Exact() { return static_cast<CKuvDecimal&>(*slots[kExact]); }
    CKuvInteger& Integer() { return static_cast<CKuvInteger&>(*slots[kInteger]); }
    CKuvCharString& Text() { return static_cast<CKuvCharString&>(*slots[kText]); }
    CKuvBitString& Bits() { return static_cast<CKuvBitString&>(*slots[kBits]); }
    CKuvDate& Date() { return static_cast<CKuvDate&>(*slots[kDate]); }
    CKuvTime& Time() { return static_cast<CKuvTime&>(*slots[kTime]); }
    CKuvTimestamp& Timestamp() { return static_cast<CKuvTimestamp&>(*slots[kTimestamp]); }
    CKuvYearMonthInterval& YearMonth() {
        return static_cast<CKuvYearMonthInterval&>(*slots[kYearMonth]);
    }
    CKuvDayTimeInterval& DayTime() { return static_cast<CKuvDayTimeInterval&>(*slots[kDayTime]); }

    std::unique_ptr<CKuvValue> slots[kSlotCount];
};

// Raises `code` from inside the lexer's frame.
[[noreturn]] void KuvLexerFail(EKuvErrorCode code);

// The lexer's own error codes.
inline constexpr EKuvErrorCode kKuvErrStringFormat = 14081;   // 37001 more than 2048 binary digits
inline constexpr EKuvErrorCode kKuvErrStringTooLong = 14082;  // 37002
inline constexpr EKuvErrorCode kKuvErrMissingQuote = 14083;   // 37003
inline constexpr EKuvErrorCode kKuvErrHexDigit = 14084;       // 37004
inline constexpr EKuvErrorCode kKuvErrBinaryDigit = 14085;    // 37005
inline constexpr EKuvErrorCode kKuvErrWrongToken = 14152;     // 37072
inline constexpr EKuvErrorCode kKuvErrCharSetExpected = 14199;    // 37119
inline constexpr EKuvErrorCode kKuvErrMisleadingCharSet = 14247;  // 37167
