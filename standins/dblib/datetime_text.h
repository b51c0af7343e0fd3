// Datetime values as the store keeps them: text "YYYY-MM-DD HH:MM:SS.mmm", so that text order is
// time order. Parsing accepts the forms Transact-SQL texts carry and turns each into that one
// stored form:
//
//   "1995-6-8 00:00:00"        ->  "1995-06-08 00:00:00.000"
//   "1900-1-1 10:15:30"        ->  "1900-01-01 10:15:30.000"
//   "19950608 10:15:30.5"      ->  "1995-06-08 10:15:30.500"
//   "1995-06-08T10:15"         ->  "1995-06-08 10:15:00.000"
//   "1995-06-08"               ->  "1995-06-08 00:00:00.000"
//
// Also the day arithmetic of the binary datetime forms (days since 1900-01-01).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dblib {

struct DateTimeParts {
    int year = 1900;
    int month = 1;  // 1..12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// The parts of a text in one of the forms above (surrounding blanks allowed; the fraction has
// 1 to 9 digits, rounded to milliseconds), or nothing when the text is not a valid date and time
// of years 1 to 9999.
std::optional<DateTimeParts> parse_datetime_text(std::string_view text);

// The stored form.
std::string format_datetime_text(const DateTimeParts& parts);

// Days from 1900-01-01 to the date (negative before it), and back.
std::int32_t days_since_1900(int year, int month, int day);
void date_from_days_since_1900(std::int32_t days, int& year, int& month, int& day);

}  // namespace dblib
