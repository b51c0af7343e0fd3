// The lexer's DATE, TIME, TIMESTAMP and INTERVAL literals: their texts, fields and errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sqldriver/parser/tests/lexer_fixture.h"
#include "sqldriver/types/datetime.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/year_month_interval.h"

namespace {

using kuv_parser_test::LiteralOf;
using kuv_parser_test::ScanAll;

// Checks how datetime and interval literals lex: by value, by error code and by what the scan does
// afterwards. Two tables go through LiteralOf, which scans one token and clones its holder; an
// accepted row then has its fields read back through a cast to the concrete value type, while a
// refused row ends at the comparison of codes. Token streams from ScanAll show where a keyword
// stays a keyword and where a literal ends. The last test calls ReadIntervalQualifier directly,
// which needs NextToken to have made the qualifier's first word current.
struct DatetimeCase {
    const char* text;
    EKuvErrorCode error;
    int datetime_code = 0;  // of the value when it is accepted
    // Parts that a literal's kind lacks are expected as 0: a TIME row compares year, month and day
    // with 0.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
};

TEST(LexerDatetimeTest, DateTimeAndTimestampTexts) {
    // A displacement may run from -12:00 to +13:00: both ends are accepted, while -13:00 and
    // +14:00 raise 8713. The fields stay local, as written: 01:02:03+05:30 must give hour 1 on day
    // 29, where a shift to UTC would give 19:32:03 on day 28. Impossible dates split between two
    // codes, so 1996-02-30 raises 8712 but 1996-04-31 raises 8711. A blank before the closing
    // quote gets 14083, the code of a missing quote.
    const DatetimeCase cases[] = {
        {"DATE '1996-02-29'", 0, kKuvDate, 1996, 2, 29},
        {"date  '2000-02-29'", 0, kKuvDate, 2000, 2, 29},
        {"DATE '1995-02-29'", 8711},
        {"DATE '1900-02-29'", 8711},
        {"DATE '1996-02-30'", 8712},
        {"DATE '1996-13-01'", 8712},
        {"DATE '1996-00-01'", 8712},
        {"DATE '1996-04-31'", 8711},
        {"DATE '1996-01'", 8711},
        {"DATE '-01-01'", 8711},
        {"DATE '1996/01/01'", 8711},
        {"DATE '1996-01-01 '", 14083},
        {"DATE '1996-01-01", 14083},
        {"TIME '12:30:15.25'", 0, kKuvTime, 0, 0, 0, 12, 30, 15.25},
        {"TIME '00:00:00'", 0, kKuvTime, 0, 0, 0, 0, 0, 0},
        {"TIME '12:30:15.25+13:00'", 0, kKuvTimeWithZone, 0, 0, 0, 12, 30, 15.25},
        {"TIME '12:30:15-12:00'", 0, kKuvTimeWithZone, 0, 0, 0, 12, 30, 15},
        {"TIME '12:30:15.25-13:00'", 8713},
        {"TIME '12:30:15+14:00'", 8713},
        {"TIME '12:30:15+01:60'", 8712},
        {"TIME '12:30:15+01'", 8711},
        {"TIME '12:30:60'", 8712},
        {"TIME '24:00:00'", 8712},
        {"TIME '12:60:00'", 8712},
        {"TIME '12:30'", 8711},
        {"TIME '12-30-00'", 8711},
        {"TIME '12:30:'", 8712},
        {"TIME '12:30:1.'", 8712},
        {"TIME ':30:00'", 8712},
        {"TIMESTAMP '1996-02-29 23:59:59.5'", 0, kKuvTimestamp, 1996, 2, 29, 23, 59, 59.5},
        {"TIMESTAMP '1996-02-29 01:02:03+05:30'", 0, kKuvTimestampWithZone, 1996, 2, 29, 1, 2, 3},
        {"TIMESTAMP '1996-02-29  01:02:03'", 8711},
        {"TIMESTAMP '1996-02-29'", 8711},
        {"TIMESTAMP '1996-02-29T01:02:03'", 8711},
        {"TIMESTAMP '1996-02-30 01:02:03'", 8712},
    };
    for (const auto& c : cases) {
        const auto first = LiteralOf(c.text);
        EXPECT_EQ(first.error, c.error) << c.text;
        if (c.error) continue;
        // The value is null when the scan raised or the first token was no literal, so the test
        // must end here, before the lines below dereference it.
        ASSERT_TRUE(first.value) << c.text;
        EXPECT_EQ(first.value->GetDatetimeCode(), c.datetime_code) << c.text;
        // The cast has no run-time check, so an accepted row has to hold a datetime literal.
        const auto& value = static_cast<const CKuvDatetime&>(*first.value);
        EXPECT_EQ(value.GetYear(), c.year) << c.text;
        EXPECT_EQ(value.GetMonth(), c.month) << c.text;
        EXPECT_EQ(value.GetDay(), c.day) << c.text;
        EXPECT_EQ(value.GetHour(), c.hour) << c.text;
        EXPECT_EQ(value.GetMinute(), c.minute) << c.text;
        EXPECT_DOUBLE_EQ(value.GetSecond(), c.second) << c.text;
    }
}

TEST(LexerDatetimeTest, TheWordsStayKeywordsWithoutAText) {
    // With no quote after them the words give their reserved-word codes, 73 for DATE and 131 for
    // INTERVAL, and the 5 is a literal of its own. A sign after INTERVAL is different: INTERVAL -
    // x raises 8718 in the interval table.
    EXPECT_EQ(ScanAll(std::string("DATE x TIME, TIMESTAMP) INTERVAL 5")).tokens,
              (std::vector<int>{73, 2, 209, 24, 210, 23, 131, 1}));
}

struct IntervalCase {
    const char* text;
    EKuvErrorCode error;
    int code = 0;  // the qualifier the value takes
    int negative = 0;
    // Magnitudes without a sign, which is held apart in negative: INTERVAL -'2' YEAR expects
    // negative 1 and years 2.
    std::uint32_t years = 0, months = 0, days = 0, hours = 0, minutes = 0;
    double seconds = 0;
    // The defaults are the precisions expected when the qualifier writes none, so DAY TO SECOND(3)
    // expects 4 and 3.
    int leading = 4, fractional = 0;
};

TEST(LexerDatetimeTest, IntervalTextsAndQualifiers) {
    // 8719 marks a field out of range: 12 months after a year, 25 hours after a day, 100 under
    // YEAR(2). 8718 covers a text that does not fit its qualifier, a wrong or missing qualifier,
    // and even the unclosed quote that gives 14083 in a DATE. HOUR TO SECOND may leave out the
    // seconds, so '1:30' is 1 hour 30 minutes, yet HOUR TO MINUTE refuses a lone '2'. Seconds keep
    // their fraction under a fractional precision of 0, as 3.25 does.
    const IntervalCase cases[] = {
        {"INTERVAL '1-6' YEAR TO MONTH", 0, kKuvYearToMonth, 0, 1, 6},
        {"INTERVAL '1-12' YEAR TO MONTH", 8719},
        {"INTERVAL -'2' YEAR", 0, kKuvYear, 1, 2},
        {"INTERVAL + '7' MONTH", 0, kKuvMonth, 0, 0, 7},
        {"INTERVAL '99' YEAR(2)", 0, kKuvYear, 0, 99, 0, 0, 0, 0, 0, 2},
        {"INTERVAL '100' YEAR(2)", 8719},
        {"INTERVAL '5' DAY", 0, kKuvDay, 0, 0, 0, 5},
        {"INTERVAL '3 4' DAY TO HOUR", 0, kKuvDayToHour, 0, 0, 0, 3, 4},
        {"INTERVAL '3 25' DAY TO HOUR", 8719},
        {"INTERVAL '3 4:5' DAY TO MINUTE", 0, kKuvDayToMinute, 0, 0, 0, 3, 4, 5},
        {"INTERVAL '3 4:60' DAY TO MINUTE", 8719},
        {"INTERVAL '3 4:5:6.5' DAY TO SECOND(3)", 0, kKuvDayToSecond, 0, 0, 0, 3, 4, 5, 6.5, 4, 3},
        {"INTERVAL '3 4:5:60' DAY TO SECOND", 8719},
        {"INTERVAL '2:30' HOUR TO MINUTE", 0, kKuvHourToMinute, 0, 0, 0, 0, 2, 30},
        {"INTERVAL '2' HOUR TO MINUTE", 8718},
        {"INTERVAL '2:60' HOUR TO MINUTE", 8719},
        {"INTERVAL '1:30' HOUR TO SECOND", 0, kKuvHourToSecond, 0, 0, 0, 0, 1, 30, 0},
        {"INTERVAL '1:2:3.25' HOUR TO SECOND", 0, kKuvHourToSecond, 0, 0, 0, 0, 1, 2, 3.25},
        {"INTERVAL '1:60:0' HOUR TO SECOND", 8719},
        {"INTERVAL '1:30.5' MINUTE TO SECOND", 0, kKuvMinuteToSecond, 0, 0, 0, 0, 0, 1, 30.5},
        {"INTERVAL '1:60' MINUTE TO SECOND", 8719},
        {"INTERVAL '5.5' SECOND(2,3)", 0, kKuvSecond, 0, 0, 0, 0, 0, 0, 5.5, 2, 3},
        {"INTERVAL '5' SECOND", 0, kKuvSecond, 0, 0, 0, 0, 0, 0, 5},
        {"INTERVAL '1.5' DAY", 8718},
        {"INTERVAL '1-2.5' YEAR TO MONTH", 8718},
        {"INTERVAL '1:2:3:4' HOUR TO SECOND", 8718},
        {"INTERVAL '1 2:3:4:5' DAY TO SECOND", 8718},
        {"INTERVAL '1-2' DAY", 8718},
        {"INTERVAL '1 2' DAY TO MINUTE", 8718},
        {"INTERVAL '' DAY", 8718},
        {"INTERVAL 'x' DAY", 8718},
        {"INTERVAL '1' DAY(7)", 8718},
        {"INTERVAL '1' DAY(2,1)", 8718},
        {"INTERVAL '1' SECOND(2,9)", 8718},
        {"INTERVAL '1' DAY(2", 8718},
        {"INTERVAL '1' MONTH TO YEAR", 8718},
        {"INTERVAL '1' SECOND TO MINUTE", 8718},
        {"INTERVAL '1'", 8718},
        {"INTERVAL '1' x", 8718},
        {"INTERVAL '1' INTERVAL '2' DAY", 8718},
        {"INTERVAL - x", 8718},
        {"INTERVAL '1", 8718},
    };
    for (const auto& c : cases) {
        const auto first = LiteralOf(c.text);
        EXPECT_EQ(first.error, c.error) << c.text;
        if (c.error) continue;
        ASSERT_TRUE(first.value) << c.text;
        const CKuvValue& value = *first.value;
        EXPECT_EQ(value.GetIntervalCode(), c.code) << c.text;
        EXPECT_EQ(value.GetLeadingPrecision(), c.leading) << c.text;
        EXPECT_EQ(value.GetFractionalPrecision(), c.fractional) << c.text;
        // No row expects -1, so a sign that GetFields left unset would fail the comparison after
        // the branches.
        int negative = -1;
        // The two interval families have different holders and GetFields signatures, so the value
        // itself picks the cast. The row's columns for the other family are not compared.
        if (value.IsYearMonthInterval()) {
            std::uint32_t years = 0, months = 0;
            static_cast<const CKuvYearMonthInterval&>(value).GetFields(&negative, &years, &months);
            EXPECT_EQ(years, c.years) << c.text;
            EXPECT_EQ(months, c.months) << c.text;
        } else {
            std::uint32_t days = 0, hours = 0, minutes = 0;
            double seconds = -1;
            static_cast<const CKuvDayTimeInterval&>(value).GetFields(&negative, &days, &hours,
                                                                     &minutes, &seconds);
            EXPECT_EQ(days, c.days) << c.text;
            EXPECT_EQ(hours, c.hours) << c.text;
            EXPECT_EQ(minutes, c.minutes) << c.text;
            EXPECT_DOUBLE_EQ(seconds, c.seconds) << c.text;
        }
        EXPECT_EQ(negative, c.negative) << c.text;
    }
}

// The qualifier is part of the literal, so INTERVAL '1' DAY(2) x yields one 1 and then 2. Finding
// the end of a qualifier must not swallow the token after it. After SECOND the plus stays an
// operator, giving {1, 10, 1}; folded into the number it would give {1, 1}.
TEST(LexerDatetimeTest, TheScanGoesOnAfterTheQualifier) {
    const struct {
        const char* text;
        std::vector<int> tokens;
    } cases[] = {
        {"INTERVAL '1' DAY x", {1, 2}},
        {"INTERVAL '1' DAY(2) x", {1, 2}},
        {"INTERVAL '1' SECOND + 1", {1, 10, 1}},
        {"INTERVAL '1:2' MINUTE TO SECOND(2), y", {1, 24, 2}},
        {"(INTERVAL '1' YEAR)", {22, 1, 23}},
    };
    for (const auto& c : cases) {
        const auto scan = ScanAll(std::string(c.text));
        EXPECT_EQ(scan.error, 0) << c.text;
        EXPECT_EQ(scan.tokens, c.tokens) << c.text;
    }
}

TEST(LexerDatetimeTest, QualifierOfADataType) {
    // The parser's own use: the qualifier starts at the current token and ends at its last.
    const struct {
        const char* text;
        int code, leading, fractional;
        // The current token once the qualifier is read: for HOUR(2) TO SECOND(5) x the right
        // parenthesis, with x still to be scanned.
        EKuvToken last;
        EKuvErrorCode error;
    } cases[] = {
        {"DAY x", kKuvDay, 4, 0, kKuvTokenDay, 0},
        {"HOUR(2) TO SECOND(5) x", kKuvHourToSecond, 2, 5, kKuvTokenRightParen, 0},
        {"SECOND(3,2)", kKuvSecond, 3, 2, kKuvTokenRightParen, 0},
        {"YEAR TO MONTH", kKuvYearToMonth, 4, 0, kKuvTokenMonth, 0},
        {"DAY TO SECOND", kKuvDayToSecond, 4, 0, kKuvTokenSecond, 0},
        {"x", 0, 0, 0, kKuvTokenIdentifier, 8718},
        {"MONTH TO DAY", 0, 0, 0, kKuvTokenDay, 8718},
    };
    for (const auto& c : cases) {
        CKuvLexer lexer(kuv_parser_test::Units(c.text));
        int code = 0, leading = -1, fractional = -1;
        // KuvTry returns 0 when the body raises, and KuvErrorCode is asked for the code in that
        // case alone. The assignment to code is then skipped.
        const int done = KuvTry([&] {
            lexer.NextToken();
            code = lexer.ReadIntervalQualifier(&leading, &fractional);
        });
        EXPECT_EQ(done ? 0 : KuvErrorCode(), c.error) << c.text;
        // A refused row stops here, so its last token, such as the DAY of MONTH TO DAY, is not
        // compared.
        if (c.error) continue;
        EXPECT_EQ(code, c.code) << c.text;
        EXPECT_EQ(leading, c.leading) << c.text;
        EXPECT_EQ(fractional, c.fractional) << c.text;
        EXPECT_EQ(lexer.Token(), c.last) << c.text;
    }
}

}  // namespace
