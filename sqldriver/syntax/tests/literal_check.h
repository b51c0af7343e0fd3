// The check of a literal against PostgreSQL 15: the query that reads a literal's SQL text, and
// the text its one column must give by the value that we hold for it. The syntax tests send the
// literals the nodes print, the parser's tests the texts the lexer reads.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/datetime.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/tests/string_fixture.h"
#include "sqldriver/types/value.h"
#include "sqldriver/types/year_month_interval.h"

namespace kuv_syntax_test {

// A query of PostgreSQL over a literal's text, and what its one column must be by our value.
struct LiteralCheck {
    std::string query;
    std::string ours;
};

inline std::string fixed(double x, const char* format) {
    char text[64];
    std::snprintf(text, sizeof text, format, x);
    return text;
}

inline std::string date_fields(const CKuvDatetime& v) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", v.GetYear(), v.GetMonth(), v.GetDay());
    return text;
}

inline std::string time_fields(const CKuvDatetime& v) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:", v.GetHour(), v.GetMinute());
    return text + fixed(v.GetSecond(), "%09.6f");
}

// The check of one literal: PostgreSQL's reading of `text`, the SQL text of a literal, beside
// the content of `value`, ours.
inline LiteralCheck LiteralCheckOf(const CKuvValue& value, const std::string& text) {
    if (value.IsNumeric()) {
        double x = 0;
        value.GetDouble(&x);
        // Our double in 17 digits stands for exactly that double.
        return {"SELECT ((" + text + ")::double precision = " + fixed(x, "%.17e") +
                    "::double precision)::text",
                "true"};
    }
    if (value.IsCharString()) {
        std::string seen = kuv_string_test::Seen(value);
        if (value.GetTypeCode() == kKuvTypeCharacter) seen.erase(seen.find_last_not_of(' ') + 1);
        return {"SELECT (" + text + ")::text", seen};
    }
    if (value.IsBitString()) {
        return {"SELECT (" + text + ")::text",
                kuv_string_test::Digits(static_cast<const CKuvBitString&>(value))};
    }
    if (value.IsYearMonthInterval()) {
        int negative = 0;
        std::uint32_t years = 0, months_field = 0;
        static_cast<const CKuvYearMonthInterval&>(value).GetFields(&negative, &years,
                                                                   &months_field);
        const long months = (negative ? -1 : 1) * (years * 12L + months_field);
        return {"SELECT (EXTRACT(YEAR FROM " + text + ") * 12 + EXTRACT(MONTH FROM " + text +
                    "))::text",
                std::to_string(months)};
    }
    if (value.IsDayTimeInterval()) {
        int negative = 0;
        std::uint32_t days = 0, hours = 0, minutes = 0;
        double rest = 0;
        static_cast<const CKuvDayTimeInterval&>(value).GetFields(&negative, &days, &hours, &minutes,
                                                                 &rest);
        const double seconds =
            (negative ? -1 : 1) * (days * 86400.0 + hours * 3600.0 + minutes * 60.0 + rest);
        return {"SELECT to_char(EXTRACT(EPOCH FROM " + text + "), 'FM999999999990.000000')",
                fixed(seconds, "%.6f")};
    }
    const auto& v = static_cast<const CKuvDatetime&>(value);
    switch (value.GetDatetimeCode()) {
        case kKuvDate:
            return {"SELECT to_char(" + text + ", 'YYYY-MM-DD')", date_fields(v)};
        case kKuvTime:
        case kKuvTimeWithZone:
            return {"SELECT to_char(" + text + ", 'HH24:MI:SS.US')", time_fields(v)};
        default:
            return {"SELECT to_char(" + text + ", 'YYYY-MM-DD HH24:MI:SS.US')",
                    date_fields(v) + " " + time_fields(v)};
    }
}

}  // namespace kuv_syntax_test
