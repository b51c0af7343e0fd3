// DATE values: fields, text, store assignment, arithmetic, comparisons, packet form.
#include "sqldriver/types/date.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/endian.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/datetime_errors.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/text_input.h"
#include "sqldriver/types/timestamp.h"
#include "sqldriver/types/year_month_interval.h"

namespace {
constexpr int kDateText = 15;
// Four 16-bit fields: year, month, day and a zero.
constexpr int kDateRecordSize = 8;

// Reads "y-m-d" as scanf's "%d-%d-%d" does (blanks before each number, a sign, digits; each
// '-' right behind the number before it; anything after the day ignored), but a number beyond
// int's range gives INT_MAX or INT_MIN in place of wrapping. False when a number is missing.
// Each number is read by hand as strtol reads base 10 in the C locale: every date a scan
// fetches is read here.
bool read_date_fields(const char* text, int fields[3]) {
    for (int i = 0; i < 3; ++i) {
        // The separator is consumed before blanks and sign are looked at. So "2024- 3-5" is read,
        // "2024 -3-5" is not, and "2024--3-5" gives month -3, which SetFields refuses later.
        if (i > 0 && *text++ != '-') return false;
        while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
        const bool negative = *text == '-';
        if (*text == '-' || *text == '+') ++text;
        if (*text < '0' || *text > '9') return false;
        long long number = 0;
        for (; *text >= '0' && *text <= '9'; ++text) {
            // The number is held at 2147483648, one above INT_MAX, however many digits follow, so
            // the multiplication cannot overflow. Negated, that is exactly INT_MIN; unsigned input
            // is clamped to INT_MAX below.
            number = std::min<long long>(number * 10 + (*text - '0'), 1LL + INT_MAX);
        }
        fields[i] = static_cast<int>(std::clamp<long long>(negative ? -number : number, INT_MIN,
                                                           INT_MAX));
    }
    return true;
}
}  // namespace

// A month count is year * 12 + month - 1, so the calendar runs from 12 (January of year 1) to
// 119999 (December 9999). The day is never shortened to fit: 2024-01-31 is count 24288, and one
// month more gives 24289, a February of 29 days, so the move is refused. *m changes only on
// success.
int KuvMoveMonthCount(std::uint32_t* m, std::uint16_t day, std::int64_t months) {
    const std::int64_t moved = std::int64_t{*m} + months;
    if (moved < 0) return KuvRaiseError(kKuvErrDatetimeUnderflow);
    // Counts 0 to 11 would be year 0 and are reported as overflow; only a negative count is an
    // underflow.
    if (moved < 12 || moved > 9999 * 12 + 11) return KuvRaiseError(kKuvErrDatetimeOverflow);
    if (day > KuvMonthLength(static_cast<std::uint32_t>(moved))) {
        return KuvRaiseError(kKuvErrDatetimeOverflow);
    }
    *m = static_cast<std::uint32_t>(moved);
    return 1;
}

int KuvMoveDays(std::uint32_t* m, std::uint16_t* day, std::int64_t days) {
    // No walk of more than 9999 years' days stays inside the calendar.
    if (days > 3700000 || days < -3700000) return KuvRaiseError(kKuvErrDatetimeOverflow);
    // The limit above keeps the negation and the narrowing to 32 bits exact.
    const auto n = static_cast<std::uint32_t>(days < 0 ? -days : days);
    const int moved = days < 0 ? KuvDateSubtractDays(m, day, n) : KuvDateAddDays(m, day, n);
    return moved ? 1 : KuvRaiseError(kKuvErrDatetimeOverflow);
}

CKuvDate* CKuvDate::Clone() const {
    return new CKuvDate(*this);
}

// Narrower than IsCastableFrom: text and timestamps can be cast to a date but are not assignable
// by this test.
int CKuvDate::IsAssignableFrom(const CKuvValue* other) const {
    return other && other->GetDatetimeCode() == kKuvDate;
}

int CKuvDate::IsCastableFrom(const CKuvValue* other) const {
    if (!other) return 0;
    const int code = other->GetDatetimeCode();
    return other->IsCharString() || code == kKuvDate || code == kKuvTimestamp ||
           code == kKuvTimestampWithZone;
}

// For 2024-03-05 the bytes are E8 07 03 00 05 00 00 00. A NULL date leaves the record untouched
// and answers 0.
int CKuvDate::GetBinaryRecord(std::uint8_t* record) const {
    if (!record || IsNull()) return 0;
    platform::store_le16(record, GetYear());
    platform::store_le16(record + 2, GetMonth());
    platform::store_le16(record + 4, GetDay());
    platform::store_le16(record + 6, 0);
    return 1;
}

int CKuvDate::SetBinaryRecord(const std::uint8_t* record) {
    if (!record) return 0;
    // Setting NULL first means that a record SetFields refuses leaves a NULL date and not the
    // previous one. The last two bytes are not read.
    SetNull();
    return SetFields(platform::load_le16(record), platform::load_le16(record + 2),
                     platform::load_le16(record + 4));
}

int CKuvDate::GetBinary(void* destination, int offset, int count) const {
    // The zero fill matters for a NULL date, for which GetBinaryRecord writes nothing: the caller
    // then gets eight zero bytes.
    std::uint8_t record[kDateRecordSize] = {};
    GetBinaryRecord(record);
    return KuvCopyBinary(record, kDateRecordSize, destination, offset, count);
}

// NULL is tested before the kind of value, so a NULL of any class makes this date NULL without a
// cast error. Text is parsed through SetText, and a timestamp gives only its date part. The casts
// below rely on the datetime code matching the object's class.
int CKuvDate::Assign(const CKuvValue& other) {
    if (&other == this) return 1;
    if (other.IsNull()) return SetNull();
    if (other.IsCharString()) {
        char text[kKuvValueTextSize];
        other.GetText(text, sizeof text);
        return SetText(text, sizeof text);
    }
    const int code = other.GetDatetimeCode();
    if (code == kKuvDate) {
        CopyValue(static_cast<const CKuvDate&>(other));
        return 1;
    }
    if (code == kKuvTimestamp || code == kKuvTimestampWithZone) {
        CopyValue(static_cast<const CKuvTimestamp&>(other).DatePart());
        return 1;
    }
    return KuvRaiseError(kKuvErrCannotCast);
}

int CKuvDate::SetString(const CKuvUcStr& text) {
    char native[kDateText + 2];  // one byte past the longest text, and the NUL
    text.ToNative(native, sizeof native);
    return SetText(native, sizeof native);
}

int CKuvDate::SetText(const char* text, int length) {
    KuvTextInput bounded(text, length);
    char* const input = bounded.text;
    // Read as int, not short, so that a number too large for 16 bits is refused, not wrapped.
    int fields[3] = {};
    if (!read_date_fields(input, fields)) return KuvRaiseError(kKuvErrInvalidCast);
    // SetFields reports a format error of its own; catching it gives callers the same invalid-cast
    // error for text that does not parse and for an impossible date such as 2023-02-29. SetFields
    // checks before it stores, so the old value survives a refusal.
    if (!KuvTry([&] { SetFields(fields[0], fields[1], fields[2]); })) {
        return KuvRaiseError(kKuvErrInvalidCast);
    }
    return 1;
}

int CKuvDate::GetText(char* buffer, int size) const {
    // Emptied before the NULL test, so a NULL date leaves an empty string and not old buffer
    // content.
    if (size > 0) buffer[0] = '\0';
    if (IsNull()) return 0;
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", GetYear(), GetMonth(), GetDay());
    KuvCopyText(text, buffer, size);
    return 1;
}

int CKuvDate::GetString(CKuvUcStr& out) const {
    // Year and day are 16-bit and the month has two digits, so the longest text is 5 + 1 + 2 + 1 +
    // 5 = 14 characters, which fits with its NUL.
    char text[kDateText];
    if (!GetText(text, sizeof text)) return 0;
    out = text;
    return 1;
}

int CKuvDate::GetTypeName(CKuvUcStr& out) const {
    out = "DATE";
    return 1;
}

// A NULL date still fills the output, with the word null, but answers 0. Otherwise the form is
// DATE '2024-03-05'.
int CKuvDate::GetLiteral(CKuvUcStr& out) const {
    if (IsNull()) {
        out = "null";
        return 0;
    }
    char text[kDateText];
    GetText(text, sizeof text);
    out = "DATE '";
    out.Append(text);
    out.Append("'");
    return 1;
}

// Count 24290 gives 24290 / 12 = 2024 here and 24290 % 12 + 1 = 3 in GetMonth. For NULL the three
// getters answer 0, which no date accepted by SetFields contains.
std::uint16_t CKuvDate::GetYear() const {
    return IsNull() ? 0 : static_cast<std::uint16_t>(month_count_ / 12);
}

std::uint16_t CKuvDate::GetMonth() const {
    return IsNull() ? 0 : static_cast<std::uint16_t>(month_count_ % 12 + 1);
}

std::uint16_t CKuvDate::GetDay() const {
    return IsNull() ? 0 : day_;
}

// A NULL date is written as the end item alone; ReadFrom depends on that. The end item carries the
// type code as its value.
std::uint32_t CKuvDate::WriteTo(CKuvPacket& packet) {
    if (!IsNull()) {
        packet.PutLong(0, static_cast<std::int32_t>(month_count_));
        packet.PutLong(1, day_);
    }
    packet.PutLong(kKuvPacketEnd, kKuvDate);
    return packet.Size();
}

int CKuvDate::ReadFrom(CKuvPacket& packet) {
    return KuvReadOrRestore(
        [&] {
            // Starting from NULL makes a packet without items 0 and 1 read as NULL. Either item
            // clears the NULL state, and they may come in any order.
            SetNull();
            for (std::uint16_t id = packet.Next(); id != kKuvPacketEnd; id = packet.Next()) {
                std::int32_t v = 0;
                if ((id == 0 || id == 1) && packet.GetLong(&v)) {
                    if (id == 0) month_count_ = static_cast<std::uint32_t>(v);
                    if (id == 1) day_ = static_cast<std::uint16_t>(v);
                    ClearNull();
                }
            }
            return 1;
        },
        [&] { SetNull(); });
}

int CKuvDate::SetFields(int year, int month, int day) {
    // The tests run left to right, so KuvMonthLength is only asked about a valid year and month.
    // For 2023-02-29 the count is 24277, whose month has 28 days, so the date is refused and the
    // held value stays.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > KuvMonthLength(static_cast<std::uint32_t>(year * 12 + month - 1))) {
        return KuvRaiseError(kKuvErrDatetimeFormat);
    }
    SetMonthCount(static_cast<std::uint32_t>(year * 12 + month - 1),
                  static_cast<std::uint16_t>(day));
    return 1;
}

int CKuvDate::SetYear(int year) {
    if (year < 1 || year > 9999 ||
        day_ > KuvMonthLength(static_cast<std::uint32_t>(year * 12) + month_count_ % 12)) {
        return KuvRaiseError(kKuvErrDatetimeFormat);
    }
    if (IsNull()) return 0;
    month_count_ = static_cast<std::uint32_t>(year * 12) + month_count_ % 12;
    return 1;
}

int CKuvDate::SetMonth(int month) {
    if (IsNull()) return 0;
    // The integer division drops the old month: 24290 / 12 * 12 = 24288, January 2024. m is used
    // only after the range test on month has passed.
    const std::uint32_t m = month_count_ / 12 * 12 + static_cast<std::uint32_t>(month - 1);
    if (month < 1 || month > 12 || day_ > KuvMonthLength(m))
        return KuvRaiseError(kKuvErrDatetimeFormat);
    month_count_ = m;
    return 1;
}

// The day is checked against the month now held, so the order of setter calls matters. Going from
// 2024-04-30 to 2024-05-31 needs SetMonth before SetDay; the way back needs SetDay first.
// SetFields checks all three together.
int CKuvDate::SetDay(int day) {
    if (IsNull()) return 0;
    if (day < 1 || day > KuvMonthLength(month_count_)) return KuvRaiseError(kKuvErrDatetimeFormat);
    day_ = static_cast<std::uint16_t>(day);
    return 1;
}

void CKuvDate::CopyValue(const CKuvDate& other) {
    if (other.IsNull()) {
        SetNull();
        return;
    }
    SetMonthCount(other.month_count_, other.day_);
}

std::int32_t CKuvDate::DayNumber() const {
    return KuvDayNumber(GetYear(), GetMonth(), GetDay());
}

// Stores without any range check, so callers must pass a count and day already checked. It also
// ends the NULL state.
void CKuvDate::SetMonthCount(std::uint32_t month_count, std::uint16_t day) {
    month_count_ = month_count;
    day_ = day;
    ClearNull();
}

// Works on a copy of the month count, so this date never changes. The caller owns the returned
// object, which stays as default-constructed when an operand is NULL or the move is refused.
CKuvDate* CKuvDate::AddYearMonthInterval(const CKuvYearMonthInterval& interval) const {
    auto result = std::make_unique<CKuvDate>();
    std::uint32_t m = month_count_;
    if (!IsNull() && !interval.IsNull() && KuvMoveMonthCount(&m, day_, interval.SignedMonths())) {
        result->SetMonthCount(m, day_);
    }
    return result.release();
}

CKuvDate* CKuvDate::SubtractYearMonthInterval(const CKuvYearMonthInterval& interval) const {
    auto result = std::make_unique<CKuvDate>();
    std::uint32_t m = month_count_;
    // Subtraction is the same move with the signed month count negated, under the same limits and
    // day rule.
    if (!IsNull() && !interval.IsNull() && KuvMoveMonthCount(&m, day_, -interval.SignedMonths())) {
        result->SetMonthCount(m, day_);
    }
    return result.release();
}

CKuvDate* CKuvDate::AddDayTimeInterval(const CKuvDayTimeInterval& interval) const {
    auto result = std::make_unique<CKuvDate>();
    if (IsNull() || interval.IsNull()) return result.release();
    // The magnitude is in seconds and is cut to whole days before the sign is applied. An interval
    // of 36 hours is 129600 / 86400 = 1.5, so it moves the date one day, and a negative one moves
    // it one day back, not two.
    const auto days = static_cast<std::int64_t>(std::floor(interval.Magnitude() / 86400));
    std::uint32_t m = month_count_;
    std::uint16_t d = day_;
    if (KuvMoveDays(&m, &d, interval.IsNegative() ? -days : days)) result->SetMonthCount(m, d);
    return result.release();
}

CKuvDate* CKuvDate::SubtractDayTimeInterval(const CKuvDayTimeInterval& interval) const {
    // The interval is const, so a clone is negated and then added.
    std::unique_ptr<CKuvDayTimeInterval> negated(interval.Clone());
    negated->Negate();
    return AddDayTimeInterval(*negated);
}

// The clone keeps the template's attributes, but its value is cleared first, so a NULL operand
// yields NULL. Days are ignored: 2024-03-01 minus 2024-02-29 is 24290 - 24289 = 1 month.
CKuvYearMonthInterval* CKuvDate::DiffYearMonth(const CKuvDate& other,
                                               const CKuvYearMonthInterval& templ) const {
    std::unique_ptr<CKuvYearMonthInterval> result(templ.Clone());
    result->SetNull();
    if (IsNull() || other.IsNull()) return result.release();
    // The counts are unsigned; without the 64-bit widening an earlier date minus a later one would
    // wrap and not go negative.
    const std::int64_t d = std::int64_t{month_count_} - other.month_count_;
    result->Store(d < 0, static_cast<std::uint32_t>(d < 0 ? -d : d));
    return result.release();
}

CKuvDayTimeInterval* CKuvDate::DiffDayTime(const CKuvDate& other,
                                           const CKuvDayTimeInterval& templ) const {
    std::unique_ptr<CKuvDayTimeInterval> result(templ.Clone());
    result->SetNull();
    // The difference is stored purely as days, so only a template with the DAY interval code is
    // accepted.
    if (templ.GetIntervalCode() != kKuvDay) {
        KuvRaiseError(kKuvErrInvalidArguments);
        return result.release();
    }
    if (IsNull() || other.IsNull()) return result.release();
    // Day numbers make month lengths and leap years drop out: 2024-03-01 minus 2024-02-28 is 2.
    // The sign is passed apart from the magnitude.
    const std::int32_t d = DayNumber() - other.DayNumber();
    result->SetFields(d < 0, static_cast<std::uint32_t>(d < 0 ? -d : d), 0, 0, 0);
    return result.release();
}

template <class Rule>
int CKuvDate::Relate(const CKuvDate& other, Rule rule) const {
    if (IsNull() || other.IsNull()) return 0;
    // Month count and day are packed into one number that sorts like the date, since a day is
    // below 32. 2024-02-29 gives 24289 * 32 + 29 = 777277 and 2024-03-01 gives 777281.
    const std::int64_t a = std::int64_t{month_count_} * 32 + day_;
    const std::int64_t b = std::int64_t{other.month_count_} * 32 + other.day_;
    return rule(a, b) ? 1 : 0;
}

int CKuvDate::GreaterThan(const CKuvDate& o) const {
    return Relate(o, [](std::int64_t a, std::int64_t b) { return a > b; });
}
int CKuvDate::GreaterOrEqual(const CKuvDate& o) const {
    return Relate(o, [](std::int64_t a, std::int64_t b) { return a >= b; });
}
int CKuvDate::Equal(const CKuvDate& o) const {
    return Relate(o, [](std::int64_t a, std::int64_t b) { return a == b; });
}
int CKuvDate::LessOrEqual(const CKuvDate& o) const {
    return Relate(o, [](std::int64_t a, std::int64_t b) { return a <= b; });
}
int CKuvDate::LessThan(const CKuvDate& o) const {
    return Relate(o, [](std::int64_t a, std::int64_t b) { return a < b; });
}
// Not the opposite of Equal: with a NULL operand both answer 0, because Relate returns before
// calling the rule.
int CKuvDate::NotEqual(const CKuvDate& o) const {
    return Relate(o, [](std::int64_t a, std::int64_t b) { return a != b; });
}
