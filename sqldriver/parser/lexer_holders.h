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

    // The slot that holds `value`, or -1.
    int SlotOf(const CKuvValue* value) const;

    // Each holder is made when a literal of its kind is first read: a lexer copied to mark a
    // place in the text makes only the holder of its current literal.
    CKuvDouble& Approx() { return Held<CKuvDouble>(kApprox); }
    CKuvDecimal& Exact() { return Held<CKuvDecimal>(kExact, 32, 32); }
    CKuvInteger& Integer() { return Held<CKuvInteger>(kInteger); }
    CKuvCharString& Text() { return HeldVarying<CKuvCharString>(kText, kKuvMaxCharLength); }
    CKuvBitString& Bits() { return HeldVarying<CKuvBitString>(kBits, kKuvMaxBitLength); }
    CKuvDate& Date() { return Held<CKuvDate>(kDate); }
    CKuvTime& Time() { return Held<CKuvTime>(kTime, 6); }
    CKuvTimestamp& Timestamp() { return Held<CKuvTimestamp>(kTimestamp, 6); }
    CKuvYearMonthInterval& YearMonth() {
        return Held<CKuvYearMonthInterval>(kYearMonth, kKuvMonth, 6);
    }
    CKuvDayTimeInterval& DayTime() { return Held<CKuvDayTimeInterval>(kDayTime, kKuvSecond, 6, 8); }

    std::unique_ptr<CKuvValue> slots[kSlotCount];

  private:
    template <class Value, class... Args>
    Value& Held(Slot slot, Args... args) {
        if (!slots[slot]) slots[slot] = std::make_unique<Value>(args...);
        return static_cast<Value&>(*slots[slot]);
    }
    // A text or bit string holder varies up to its largest length.
    template <class Value>
    Value& HeldVarying(Slot slot, int length) {
        if (!slots[slot]) {
            auto value = std::make_unique<Value>(length);
            value->SetVarying();
            slots[slot] = std::move(value);
        }
        return static_cast<Value&>(*slots[slot]);
    }
};

// Raises `code` from inside the lexer's frame.
[[noreturn]] void KuvLexerFail(EKuvErrorCode code);
