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
