// The calendar and the datetime base's type rules.
#include "sqldriver/types/datetime.h"

#include "sqldriver/types/date.h"
#include "sqldriver/types/interval.h"
#include "sqldriver/types/time_value.h"
#include "sqldriver/types/timestamp.h"

namespace {

// The index is the month count modulo 12, so 0 is January. February stands at 28 days, and
// KuvMonthLength supplies the 29th in a leap year.
constexpr int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::uint32_t kFirstMonth = 12;             // January of year 1
constexpr std::uint32_t kLastMonth = 9999 * 12 + 11;  // December of year 9999

}  // namespace

int KuvDatetimeClass(const CKuvValue& value) {
    switch (value.GetDatetimeCode()) {
        case kKuvTime:
        case kKuvTimeWithZone:
            return kKuvTime;
        case kKuvTimestamp:
        case kKuvTimestampWithZone:
            return kKuvTimestamp;
        default:
            return kKuvDate;
    }
}

int KuvIsLeapYear(int year) {
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

int KuvMonthLength(std::uint32_t month_count) {
    const int month = static_cast<int>(month_count % 12);
    if (month == 1 && KuvIsLeapYear(static_cast<int>(month_count / 12))) return 29;
    return kMonthLengths[month];
}

// Adds 365 days and the leap days for the y full years before, then the full months of this year,
// then the day. For 2000-03-01, 1999 years give 729635 + 499 - 19 + 4 = 730119, January and
// February add 60 and the day adds 1: 730180.
std::int32_t KuvDayNumber(int year, int month, int day) {
    const std::int32_t y = year - 1;
    std::int32_t n = 365 * y + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month; ++m)
        n += KuvMonthLength(static_cast<std::uint32_t>(year * 12 + m - 1));
    return n + day;
}

int KuvDateAddDays(std::uint32_t* month_count, std::uint16_t* day, std::uint32_t n) {
    std::uint32_t m = *month_count;
    // c counts from the first of the current month, in 64 bits so that a large n cannot wrap.
    // January 30 plus 3 gives 33; taking off 31 leaves February 2. The outputs are written only
    // after the walk succeeds.
    std::uint64_t c = std::uint64_t{*day} + n;
    for (std::uint64_t length = KuvMonthLength(m); c > length; length = KuvMonthLength(m)) {
        c -= length;
        if (++m > kLastMonth) return 0;
    }
    *month_count = m;
    *day = static_cast<std::uint16_t>(c);
    return 1;
}

int KuvDateSubtractDays(std::uint32_t* month_count, std::uint16_t* day, std::uint32_t n) {
    std::uint32_t m = *month_count;
    std::uint32_t d = *day;
    while (n > 0) {
        if (n < d) {
            d -= n;
            break;
        }
        // Taking off all d days lands on the last day of the month before: March 1, 2023 minus 1
        // becomes February 28. The lower limit is tested before m steps down.
        n -= d;
        if (m <= kFirstMonth) return 0;
        d = static_cast<std::uint32_t>(KuvMonthLength(--m));
    }
    *month_count = m;
    *day = static_cast<std::uint16_t>(d);
    return 1;
}

int CKuvDatetime::IsComparableWith(const CKuvValue* other) const {
    return other && other->IsDatetime() && KuvDatetimeClass(*other) == KuvDatetimeClass(*this);
}

CKuvValue* CKuvDatetime::AddResultType(const CKuvValue* other) const {
    if (!other || !other->IsInterval()) return nullptr;
    const int interval = other->GetIntervalCode();
    const bool has_day = KuvIntervalHasDay(interval);
    switch (GetDatetimeCode()) {
        case kKuvDate:
            // A DATE has no time part, so a day-time interval is accepted only when its qualifier
            // is plain DAY. The caller receives a newly allocated object.
            return other->IsYearMonthInterval() || interval == kKuvDay ? new CKuvDate : nullptr;
        case kKuvTime:
        case kKuvTimeWithZone: {
            if (has_day || !other->IsDayTimeInterval()) return nullptr;
            auto* time = new CKuvTime(6);
            time->SetWithTimeZone(GetDatetimeCode() == kKuvTimeWithZone);
            return time;
        }
        case kKuvTimestamp:
        case kKuvTimestampWithZone: {
            auto* timestamp = new CKuvTimestamp(6);
            timestamp->SetWithTimeZone(GetDatetimeCode() == kKuvTimestampWithZone);
            return timestamp;
        }
        default:
            return nullptr;
    }
}

CKuvValue* CKuvDatetime::SubtractResultType(const CKuvValue* other) const {
    return AddResultType(other);
}
