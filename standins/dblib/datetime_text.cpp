// Parsing and formatting of stored datetime texts; civil-date day counts.
#include "standins/dblib/datetime_text.h"

#include <cstdio>

namespace dblib {
namespace {

// Reads 1..max_digits decimal digits at `pos`; false when there is none.
bool read_number(std::string_view text, std::size_t& pos, int max_digits, int& value) {
    int digits = 0;
    value = 0;
    // Stopping at `max_digits` leaves further digits unread, and the caller then fails on them: in
    // "123:00" the hour takes 12 and the colon is not found.
    while (pos < text.size() && digits < max_digits && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    return digits > 0;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
    // Advances only on a match, so a false result leaves the position for another try.
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

bool is_leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // `month` has to be 1 to 12, as it indexes the table directly.
    return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

// "h:m[:s[.f]]" at `pos`.
bool parse_time(std::string_view text, std::size_t& pos, DateTimeParts& parts) {
    if (!read_number(text, pos, 2, parts.hour) || !expect(text, pos, ':') ||
        !read_number(text, pos, 2, parts.minute)) {
        return false;
    }
    // Without a second colon the time ends here and the seconds keep their default of 0. The
    // caller checks that no text is left over.
    if (!expect(text, pos, ':')) return true;
    if (!read_number(text, pos, 2, parts.second)) return false;
    if (!expect(text, pos, '.')) return true;
    // Up to nine fraction digits, rounded to milliseconds (at most 999 so the second stays).
    long fraction = 0;
    long scale = 1;
    int digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 9) {
        fraction = fraction * 10 + (text[pos] - '0');
        scale *= 10;
        ++pos;
        ++digits;
    }
    if (digits == 0) return false;
    // Adding half the scale rounds to nearest: "5" gives (5000 + 5) / 10 = 500. "9996" would round
    // to 1000, so it is held at 999 and no carry into the seconds is needed.
    const long millis = (fraction * 1000 + scale / 2) / scale;
    parts.millisecond = static_cast<int>(millis > 999 ? 999 : millis);
    return true;
}

}  // namespace

std::optional<DateTimeParts> parse_datetime_text(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    DateTimeParts parts;
    std::size_t pos = 0;
    std::size_t digits_end = 0;
    // The count of leading digits tells the two date forms apart: eight for the compact form, four
    // for the dashed one. Any other count is refused.
    while (digits_end < text.size() && text[digits_end] >= '0' && text[digits_end] <= '9') {
        ++digits_end;
    }
    if (digits_end == 8) {  // yyyymmdd
        parts.year =
            (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
        parts.month = (text[4] - '0') * 10 + (text[5] - '0');
        parts.day = (text[6] - '0') * 10 + (text[7] - '0');
        pos = 8;
    } else if (!(digits_end == 4 && read_number(text, pos, 4, parts.year) &&
                 expect(text, pos, '-') && read_number(text, pos, 2, parts.month) &&
                 expect(text, pos, '-') && read_number(text, pos, 2, parts.day))) {
        return std::nullopt;
    }
    if (pos < text.size()) {
        // A blank or a T has to part date and time, and once it is there a time must follow:
        // "1995-06-08T" fails in parse_time.
        if (text[pos] != ' ' && text[pos] != 'T') return std::nullopt;
        while (pos < text.size() && text[pos] == ' ') ++pos;
        if (pos < text.size() && text[pos] == 'T') ++pos;
        if (!parse_time(text, pos, parts) || pos != text.size()) return std::nullopt;
    }
    // The month is tested before days_in_month uses it as an index; reordering these tests would
    // read outside its table.
    if (parts.year < 1 || parts.month < 1 || parts.month > 12 || parts.day < 1 ||
        parts.day > days_in_month(parts.year, parts.month) || parts.hour > 23 ||
        parts.minute > 59 || parts.second > 59) {
        return std::nullopt;
    }
    return parts;
}

std::string format_datetime_text(const DateTimeParts& parts) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", parts.year,
                  parts.month, parts.day, parts.hour, parts.minute, parts.second,
                  parts.millisecond);
    return buffer;
}

// Civil-date arithmetic on the proleptic Gregorian calendar, counting from 0000-03-01 so that
// the leap day ends each 400-year era.
std::int32_t days_since_1900(int year, int month, int day) {
    // January and February count as the end of the previous year, which puts the leap day last.
    const int y = month <= 2 ? year - 1 : year;
    // Division truncates toward zero, so negative years are shifted first to round down.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int year_of_era = y - era * 400;
    // Months counted from March start at (153 * m + 2) / 5 days: 0, 31, 61, 92 and so on. For
    // 1900-01-01 the month index is 10, giving day 306; with era 4 and year 299 the sum is 693901,
    // so the result is 0.
    const int day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    constexpr std::int32_t kDaysTo1900 = 693901;  // 0000-03-01 .. 1900-01-01
    return era * 146097 + day_of_era - kDaysTo1900;
}

void date_from_days_since_1900(std::int32_t days, int& year, int& month, int& day) {
    // Undoes days_since_1900 step by step, with the same shift to the March-based count.
    const std::int32_t z = days + 693901;
    const std::int32_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int32_t day_of_era = z - era * 146097;
    // Takes out the leap days gathered so far, so that dividing by 365 gives the year. Day 0 gives
    // 109513 - 75 + 2 - 0 = 109440, hence year 299 of the era, which ends as 1900-01-01.
    const std::int32_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int32_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int32_t mp = (5 * day_of_year + 2) / 153;
    day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the calendar year they were taken from.
    year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace dblib
