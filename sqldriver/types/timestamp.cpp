// TIMESTAMP values: the parts, text, store assignment, arithmetic, comparisons, packet form.
#include "sqldriver/types/timestamp.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "platform/clock.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/datetime_errors.h"
#include "sqldriver/types/year_month_interval.h"

namespace {

// Holds one part's text with its NUL. The longest TIME text, such as "12:30:00.123456+05:00", has
// 21 characters.
constexpr int kPartText = 31;
constexpr int kTimestampText = 63;
constexpr double kDay = 86400;

}  // namespace

CKuvTimestamp* CKuvTimestamp::Clone() const {
    return new CKuvTimestamp(*this);
}

int CKuvTimestamp::GetDatetimeCode() const {
    return time_.GetDatetimeCode() == kKuvTimeWithZone ? kKuvTimestampWithZone : kKuvTimestamp;
}

int CKuvTimestamp::GetDisplayLength() const {
    const int p = time_.GetTimePrecision();
    // 19 is the length of date, blank and "hh:mm:ss"; a fraction adds the point and p digits, a
    // printed displacement six more. TIMESTAMP(6) WITH TIME ZONE gives 26 + 6 = 32.
    return (p == 0 ? 19 : p + 20) + (GetDatetimeCode() == kKuvTimestampWithZone ? 6 : 0);
}

int CKuvTimestamp::IsAssignableFrom(const CKuvValue* other) const {
    // Narrower than Assign, which also stores character strings, DATE and TIME.
    return other && other->IsDatetime() && KuvDatetimeClass(*other) == kKuvTimestamp;
}

int CKuvTimestamp::IsCastableFrom(const CKuvValue* other) const {
    return other && (other->IsCharString() || other->IsDatetime());
}

int CKuvTimestamp::GetBinaryRecord(std::uint8_t* record) const {
    // A NULL value leaves the record untouched; GetBinary relies on this to hand out zeros.
    if (!record || IsNull()) return 0;
    return time_.GetBinaryRecord(record) && date_.GetBinaryRecord(record + 24);
}

int CKuvTimestamp::SetBinaryRecord(const std::uint8_t* record) {
    if (!record) return 0;
    // The value is NULL while the parts are being replaced, so a refused part leaves the timestamp
    // NULL even if the time part was already taken. A null record pointer changes nothing.
    SetNull();
    if (!time_.SetBinaryRecord(record) || !date_.SetBinaryRecord(record + 24)) return 0;
    ClearNull();
    return 1;
}

int CKuvTimestamp::GetBinary(void* destination, int offset, int count) const {
    // Zeroed beforehand because a NULL timestamp writes nothing into it; the caller then gets zero
    // bytes.
    std::uint8_t record[32] = {};
    GetBinaryRecord(record);
    return KuvCopyBinary(record, sizeof record, destination, offset, count);
}

// The parts go NULL together with the timestamp's own flag. ReadFrom depends on it: it decides
// from the parts' flags whether a value arrived.
int CKuvTimestamp::SetNull() {
    time_.SetNull();
    date_.SetNull();
    return CKuvDatetime::SetNull();
}

void CKuvTimestamp::SetToday() {
    const std::tm local = platform::local_time().fields;
    // std::tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 1 is February
    // 2024.
    date_.SetFields(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

int CKuvTimestamp::Assign(const CKuvValue& other) {
    if (&other == this) return 1;
    if (other.IsNull()) return SetNull();
    if (other.IsCharString()) {
        char text[kKuvValueTextSize];
        other.GetText(text, sizeof text);
        // The length passed is the buffer's size, not the text's length; SetText ends its search
        // for the blank at the NUL.
        return SetText(text, sizeof text);
    }
    if (!other.IsDatetime()) return KuvRaiseError(kKuvErrCannotCast);
    switch (KuvDatetimeClass(other)) {
        case kKuvDate:
            date_.CopyValue(static_cast<const CKuvDate&>(other));
            // Midnight is local: with a displacement of +05:00 the time part stores 0 - 18000 +
            // 86400 = 68400 seconds and still reads as 00:00:00.
            time_.SetFields(0, 0, 0);
            break;
        case kKuvTime: {
            // The date must be in place before the time is copied and carried: 23:59:59.7 rounded
            // to precision 0 becomes 00:00:00 of tomorrow.
            SetToday();
            int next_day = 0;
            time_.CopyValue(static_cast<const CKuvTime&>(other), &next_day);
            if (!CarryIntoDate(next_day)) return 0;
            break;
        }
        default:
            // CopyValue settles the null flag itself, a NULL source included, so this case
            // bypasses the ClearNull below.
            CopyValue(static_cast<const CKuvTimestamp&>(other));
            return 1;
    }
    ClearNull();
    return 1;
}

int CKuvTimestamp::SetString(const CKuvUcStr& text) {
    char native[kTimestampText + 2];  // one byte past the longest text, and the NUL
    text.ToNative(native, sizeof native);
    return SetText(native, sizeof native);
}

int CKuvTimestamp::SetText(const char* text, int length) {
    int blank = -1;
    for (int i = 0; text && i < length && text[i] != '\0'; ++i) {
        if (text[i] == ' ') {
            blank = i;
            break;
        }
    }
    // Refuses a text without a blank, a null pointer (the loop never runs) and a blank in the last
    // position, which leaves no room for a time.
    if (blank < 0 || blank == length - 1) return KuvRaiseError(kKuvErrInvalidCast);
    int next_day = 0;
    // The time is read first and its carry kept in next_day until the date is known. At precision
    // 0, "2024-02-28 23:59:59.7" has its blank at 10; the time becomes 00:00:00 with next_day 1,
    // and the date then moves to 2024-02-29.
    if (!time_.SetTextCarrying(text + blank + 1, length - blank - 1, &next_day)) return 0;
    // The order matters: CarryIntoDate moves whatever date_ holds, so the new date has to be
    // stored before it.
    if (!date_.SetText(text, blank + 1) || !CarryIntoDate(next_day)) return 0;
    ClearNull();
    return 1;
}

int CKuvTimestamp::GetText(char* buffer, int size) const {
    // Emptied first, so that a NULL value or a refused part leaves an empty string rather than old
    // contents.
    if (size > 0) buffer[0] = '\0';
    if (IsNull()) return 0;
    char date[kPartText], time[kPartText];
    if (!date_.GetText(date, sizeof date) || !time_.GetText(time, sizeof time)) return 0;
    // Room for two parts of up to 30 characters, the blank and the NUL: 62 of 64 bytes.
    char text[2 * kPartText + 2];
    std::snprintf(text, sizeof text, "%s %s", date, time);
    KuvCopyText(text, buffer, size);
    return 1;
}

int CKuvTimestamp::GetString(CKuvUcStr& out) const {
    char text[kTimestampText];
    if (!GetText(text, sizeof text)) return 0;
    out = text;
    return 1;
}

int CKuvTimestamp::GetTypeName(CKuvUcStr& out) const {
    char text[48];
    const int p = time_.GetTimePrecision();
    int n = std::snprintf(text, sizeof text, "TIMESTAMP");
    // Precision 6, the default, is not written. Precision 3 with a time zone gives "TIMESTAMP(3)
    // WITH TIME ZONE"; n marks where the next piece starts.
    if (p != 6) n += std::snprintf(text + n, sizeof text - n, "(%d)", p);
    if (GetDatetimeCode() == kKuvTimestampWithZone) {
        std::snprintf(text + n, sizeof text - n, " WITH TIME ZONE");
    }
    out = text;
    return 1;
}

int CKuvTimestamp::GetLiteral(CKuvUcStr& out) const {
    CKuvUcStr text;
    // A NULL value still yields usable text, the word null, but returns 0.
    if (!GetString(text)) {
        out = "null";
        return 0;
    }
    out = "TIMESTAMP '";
    out.AppendStr(text);
    out.Append("'");
    return 1;
}

std::uint32_t CKuvTimestamp::WriteTo(CKuvPacket& packet) {
    // ReadFrom takes the blocks in this same order, so the two methods must change together.
    time_.WriteTo(packet);
    date_.WriteTo(packet);
    packet.PutLong(kKuvPacketEnd, kKuvTimestamp);
    return packet.Size();
}

int CKuvTimestamp::ReadFrom(CKuvPacket& packet) {
    // Reading replaces the precision and the time zone flag as well, so the old time part is kept
    // to give the type back when the read fails.
    const CKuvTime time_before(time_);
    return KuvReadOrRestore(
        [&] {
            SetNull();
            time_.ReadFrom(packet);
            date_.ReadFrom(packet);
            // Skips whatever is left before the timestamp's end item, so that the next read starts
            // behind this value.
            while (packet.Next() != kKuvPacketEnd) {
            }
            // One NULL part is enough to keep the whole timestamp NULL.
            if (!time_.IsNull() && !date_.IsNull()) ClearNull();
            return 1;
        },
        [&] {
            time_.TakeNullType(time_before);
            date_.SetNull();
            SetNull();
        });
}

int CKuvTimestamp::SetFields(int year, int month, int day, int hour, int minute, double seconds) {
    int next_day = 0;
    // Evaluated left to right: the carry needs both the new date and next_day. A refusal leaves
    // the null flag as it was, though the parts before it have already changed.
    if (!date_.SetFields(year, month, day) || !time_.SetFields(hour, minute, seconds, &next_day) ||
        !CarryIntoDate(next_day))
        return 0;
    ClearNull();
    return 1;
}

void CKuvTimestamp::CopyValue(const CKuvTimestamp& other) {
    if (other.IsNull()) {
        SetNull();
        return;
    }
    date_.CopyValue(other.date_);
    int next_day = 0;
    // Rounding to this value's precision can pass midnight: 2023-12-31 23:59:59.9 copied into a
    // TIMESTAMP(0) becomes 2024-01-01 00:00:00.
    time_.CopyValue(other.time_, &next_day);
    if (CarryIntoDate(next_day)) ClearNull();
}

int CKuvTimestamp::CarryIntoDate(int next_day) {
    if (!next_day) return 1;
    std::uint32_t month_count = date_.MonthCount();
    std::uint16_t day = date_.GetDay();
    // Works on copies, so date_ stays unchanged when the move is refused.
    if (!KuvMoveDays(&month_count, &day, 1)) return 0;
    date_.SetMonthCount(month_count, day);
    return 1;
}

void CKuvTimestamp::AssignDate(const CKuvDate& date) {
    if (date.IsNull()) {
        SetNull();
        return;
    }
    date_.CopyValue(date);
    // Must be tested before ClearNull; on a timestamp that has a value the time part is kept.
    if (IsNull()) time_.SetFields(0, 0, 0);
    ClearNull();
}

void CKuvTimestamp::AssignTime(const CKuvTime& time) {
    if (time.IsNull()) {
        SetNull();
        return;
    }
    // Today's date has to be set before the copy below, whose carry may move it on by a day.
    if (IsNull()) SetToday();
    int next_day = 0;
    time_.CopyValue(time, &next_day);
    if (CarryIntoDate(next_day)) ClearNull();
}

int CKuvTimestamp::SetDateTime(const CKuvDate& date, const CKuvTime& time) {
    date_.CopyValue(date);
    int next_day = 0;
    time_.CopyValue(time, &next_day);
    if (!CarryIntoDate(next_day)) return 0;
    ClearNull();
    return 1;
}

void CKuvTimestamp::Instant(std::int64_t* day, double* seconds) const {
    const CKuvDayTimeInterval& zone = time_.GetTimeZone();
    // Starts from the local seconds because the stored ones are wrapped into one day and no longer
    // tell which day they belong to. 02:00+05:00 gives 7200 - 18000 = -10800, which the loop below
    // turns into 75600 of the day before. A NULL displacement counts as zero.
    double s = time_.LocalSeconds() - (zone.IsNull() ? 0 : zone.SignedSeconds());
    std::int64_t d = date_.DayNumber();
    while (s < 0) s += kDay, --d;
    while (s >= kDay) s -= kDay, ++d;
    *day = d;
    *seconds = s;
}

CKuvTimestamp* CKuvTimestamp::AddDayTimeInterval(const CKuvDayTimeInterval& interval) const {
    auto result = std::make_unique<CKuvTimestamp>(6);
    // Each early return hands the caller a NULL TIMESTAMP(6) to own, never a null pointer.
    if (IsNull() || interval.IsNull()) return result.release();
    const double m = interval.Magnitude();
    std::int64_t n = 0;
    double r = m;
    // Without a DAY field n stays 0 and r keeps the whole magnitude; the loops below then count
    // the days. 10:00 plus 30 hours is 144000 seconds, giving 16:00 and n = 1.
    if (KuvIntervalHasDay(interval.GetIntervalCode())) {
        n = static_cast<std::int64_t>(std::floor(m / kDay));
        r = m - kDay * static_cast<double>(n);
    }
    double local = time_.LocalSeconds();
    if (interval.IsNegative()) {
        local -= r;
        // n is still a positive count here, so each borrowed day adds to it and the sign is
        // applied afterwards. 10:00 less 1 day 12 hours: n = 1, local = 36000 - 43200 = -7200,
        // then 79200 (22:00) with n = 2, so the date moves by -2.
        for (; local < 0; ++n) local += kDay;
        n = -n;
    } else {
        local += r;
        for (; local >= kDay; ++n) local -= kDay;
    }
    std::uint32_t month_count = date_.MonthCount();
    std::uint16_t day = date_.GetDay();
    if (!KuvMoveDays(&month_count, &day, n)) return result.release();
    // The displacement goes in before the seconds: SetTimeZone keeps the local time by recomputing
    // the stored one, so calling it after SetStoredSeconds would shift the time a second time.
    result->time_.SetTimeZone(time_.GetTimeZone());
    result->time_.SetStoredSeconds(KuvApplyTimeZone(time_.GetTimeZone(), local));
    result->date_.SetMonthCount(month_count, day);
    result->ClearNull();
    return result.release();
}

CKuvTimestamp* CKuvTimestamp::SubtractDayTimeInterval(const CKuvDayTimeInterval& interval) const {
    // Negates a copy, leaving the caller's interval unchanged; the NULL checks are left to
    // AddDayTimeInterval.
    std::unique_ptr<CKuvDayTimeInterval> negated(interval.Clone());
    negated->Negate();
    return AddDayTimeInterval(*negated);
}

CKuvTimestamp* CKuvTimestamp::AddYearMonthInterval(const CKuvYearMonthInterval& interval) const {
    auto result = std::make_unique<CKuvTimestamp>(6);
    if (IsNull() || interval.IsNull()) return result.release();
    std::uint32_t month_count = date_.MonthCount();
    // The day goes along because the target month must have it: January 31 plus one month is
    // refused, not moved to the month's end, and the result stays NULL.
    if (!KuvMoveMonthCount(&month_count, date_.GetDay(), interval.SignedMonths())) {
        return result.release();
    }
    result->date_.SetMonthCount(month_count, date_.GetDay());
    result->time_.CopyValue(time_);
    result->ClearNull();
    return result.release();
}

CKuvTimestamp* CKuvTimestamp::SubtractYearMonthInterval(
    const CKuvYearMonthInterval& interval) const {
    std::unique_ptr<CKuvYearMonthInterval> negated(interval.Clone());
    negated->Negate();
    return AddYearMonthInterval(*negated);
}

CKuvYearMonthInterval* CKuvTimestamp::DiffYearMonth(const CKuvTimestamp& other,
                                                    const CKuvYearMonthInterval& templ) const {
    // Only the local dates take part; times of day and displacements have no influence.
    return date_.DiffYearMonth(other.date_, templ);
}

CKuvDayTimeInterval* CKuvTimestamp::DiffDayTime(const CKuvTimestamp& other,
                                                const CKuvDayTimeInterval& templ) const {
    std::unique_ptr<CKuvDayTimeInterval> result(templ.Clone());
    // The result stays NULL until a case below fills it, so the early returns and an unlisted
    // qualifier give NULL.
    result->SetNull();
    if (IsNull() || other.IsNull()) return result.release();
    std::int64_t day1 = 0, day2 = 0;
    double s1 = 0, s2 = 0;
    Instant(&day1, &s1);
    other.Instant(&day2, &s2);
    const std::int64_t d = day1 - day2;
    if (d > 65535 || d < -65535) {
        KuvRaiseError(kKuvErrIntervalOverflow);
        return result.release();
    }
    const auto w1 = static_cast<std::int64_t>(std::floor(s1));
    const auto w2 = static_cast<std::int64_t>(std::floor(s2));
    // Counts the hour boundaries crossed, not full hours elapsed: from 10:59:59 to 11:00:00 is
    // 39600 / 3600 - 39599 / 3600 = 11 - 10 = 1. Minutes work the same way, while seconds keep the
    // exact difference.
    const std::int64_t hours = 24 * d + w1 / 3600 - w2 / 3600;
    const std::int64_t minutes = 1440 * d + w1 / 60 - w2 / 60;
    const double seconds = kDay * static_cast<double>(d) + (s1 - s2);
    const int code = templ.GetIntervalCode();
    // The sign travels apart from the fields, which are magnitudes; `difference` is used only for
    // its sign.
    auto set = [&](double difference, std::uint32_t days, std::uint32_t h, std::uint32_t m,
                   double s) { result->SetFields(difference < 0, days, h, m, s); };
    auto above = [](std::int64_t v) { return v > 65535 || v < -65535; };
    const std::int64_t ah = hours < 0 ? -hours : hours, am = minutes < 0 ? -minutes : minutes;
    const double as = std::fabs(seconds);
    const auto u = [](std::int64_t v) { return static_cast<std::uint32_t>(v); };
    switch (code) {
        case kKuvDay:
            set(static_cast<double>(d), u(d < 0 ? -d : d), 0, 0, 0);
            break;
        case kKuvHour:
            // The limit on days does not cover this: 2731 days pass it but make 65544 hours.
            if (above(hours)) {
                KuvRaiseError(kKuvErrIntervalOverflow);
                return result.release();
            }
            set(static_cast<double>(hours), 0, u(ah), 0, 0);
            break;
        case kKuvMinute:
            // Reached much sooner than the limit on days: 46 days are 66240 minutes.
            if (above(minutes)) {
                KuvRaiseError(kKuvErrIntervalOverflow);
                return result.release();
            }
            set(static_cast<double>(minutes), 0, 0, u(am), 0);
            break;
        // The fields of a difference in seconds are those of its magnitude: set whole, so
        // that seconds above 59 of the last minute are not refused as a text's would be.
        case kKuvSecond:
        case kKuvDayToSecond:
        case kKuvHourToSecond:
        case kKuvMinuteToSecond:
            result->SetMagnitude(seconds < 0, as);
            break;
        // The hours are split by magnitude: 50 hours become 2 days 2 hours.
        case kKuvDayToHour:
            set(static_cast<double>(hours), u(ah / 24), u(ah % 24), 0, 0);
            break;
        // 1565 minutes become 1 day, 125 / 60 = 2 hours and 5 minutes.
        case kKuvDayToMinute:
            set(static_cast<double>(minutes), u(am / 1440), u(am % 1440 / 60), u(am % 60), 0);
            break;
        case kKuvHourToMinute:
            set(static_cast<double>(minutes), 0, u(am / 60), u(am % 60), 0);
            break;
        default:
            break;
    }
    return result.release();
}

int CKuvTimestamp::Compare(const CKuvTimestamp& other) const {
    std::int64_t day1 = 0, day2 = 0;
    double s1 = 0, s2 = 0;
    Instant(&day1, &s1);
    other.Instant(&day2, &s2);
    const double e =
        KuvHalfUnit[std::max(time_.GetTimePrecision(), other.time_.GetTimePrecision())];
    // Days and seconds are joined before the tolerance is applied, so that values on both sides of
    // midnight can be equal: 23:59:59.9999999 and 00:00:00 of the next day differ by 0.0000001,
    // less than half a unit at precision 6.
    const double d = kDay * static_cast<double>(day1 - day2) + (s1 - s2);
    if (std::fabs(d) < e) return 0;
    return d < 0 ? -1 : 1;
}

template <class Rule>
int CKuvTimestamp::Relate(const CKuvTimestamp& other, Rule rule) const {
    // Compare does not look at the null flags, so they are tested here for all six relations.
    if (IsNull() || other.IsNull()) return 0;
    return rule(Compare(other)) ? 1 : 0;
}

int CKuvTimestamp::GreaterThan(const CKuvTimestamp& o) const {
    return Relate(o, [](int c) { return c > 0; });
}
int CKuvTimestamp::GreaterOrEqual(const CKuvTimestamp& o) const {
    return Relate(o, [](int c) { return c >= 0; });
}
int CKuvTimestamp::Equal(const CKuvTimestamp& o) const {
    return Relate(o, [](int c) { return c == 0; });
}
int CKuvTimestamp::LessOrEqual(const CKuvTimestamp& o) const {
    return Relate(o, [](int c) { return c <= 0; });
}
int CKuvTimestamp::LessThan(const CKuvTimestamp& o) const {
    return Relate(o, [](int c) { return c < 0; });
}
// Not the complement of Equal: with a NULL operand both return 0.
int CKuvTimestamp::NotEqual(const CKuvTimestamp& o) const {
    return Relate(o, [](int c) { return c != 0; });
}
