// Datetime and interval literals and arithmetic of our value classes, checked by a throw-away
// PostgreSQL 15 cluster: every literal we print must be accepted and equal PostgreSQL's own
// construction of the same value, and each arithmetic result we compute must equal
// PostgreSQL's result of the same expression. Where we deliberately differ, the case names the
// difference and checks that PostgreSQL still disagrees (refuses our form, or answers false).
//
// Deliberate differences:
//   - a negative interval literal has its sign before the quoted string, as SQL-92 writes it
//     (INTERVAL -'05:30' HOUR TO MINUTE); PostgreSQL refuses that form;
//   - leading field precisions other than the default (DAY(2), SECOND(4,2)) are printed in the
//     qualifier; PostgreSQL knows no leading precision;
//   - the leading field of MINUTE TO SECOND may exceed 59, as SQL-92 allows ('90:10' is 90
//     minutes); PostgreSQL refuses minutes above 59 there;
//   - year-month arithmetic that reaches a day the month lacks raises 8712; PostgreSQL moves
//     to the month's last day.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/tests/support/postgres_cluster.h"
#include "sqldriver/types/tests/value_maker.h"
#include "sqldriver/types/timestamp.h"
#include "sqldriver/types/year_month_interval.h"

namespace {

using kuv_value_test::Literal;

// One row of the comparison. The test places both expressions into one SQL equality, so they need
// types that PostgreSQL can compare: a date with a date, an interval with an interval.
struct DatetimeCase {
    // Runs when the test body calls it, not when the table is built. The word "error" goes into
    // the script unquoted, where PostgreSQL reads it as an unknown column and refuses the
    // statement, so a raise on our side can never count as agreement.
    std::function<std::string()> ours;  // an SQL expression: our literal, or "error"
    // Pasted into the script verbatim. Adding an interval to a DATE gives a timestamp in
    // PostgreSQL, which is why those rows end in ::date; subtracting two DATEs gives an integer,
    // which is why those rows wrap it in make_interval(days => ...).
    std::string theirs;                 // PostgreSQL's expression of the same value
    // Null means the row must agree. A reason turns the expectation round and also appears in the
    // failure message.
    const char* difference = nullptr;   // why the two deliberately disagree
};

// Our literal of a value read from `text`.
template <class T, class... Args>
std::function<std::string()> literal(const char* text, Args... args) {
    // Captures by value because the closure is called after this function has returned. Only the
    // pointer of `text` is copied, so callers must pass text that lives as long as the closure, as
    // the string literals in the table do.
    return [=] {
        T value(args...);
        std::string answer = "error";
        KuvTry([&] {
            value.SetText(text, 64);
            answer = Literal(value);
        });
        return answer;
    };
}

// Our literal of a computed result.
std::function<std::string()> computed(std::function<CKuvValue*()> op) {
    // The operation runs inside KuvTry, and so does the parsing of its operands, because each row
    // builds them within `op`. The operation returns a raw pointer that this closure owns and
    // frees after printing.
    return [=] {
        std::string answer = "error";
        KuvTry([&] {
            std::unique_ptr<CKuvValue> result(op());
            answer = Literal(*result);
        });
        return answer;
    };
}

// Operands are temporaries held by shared_ptr, so they live until the end of the full expression
// that uses them, past the return of the arithmetic call. There is no KuvTry here; the one in
// computed() surrounds the call.
template <class T, class... Args>
std::shared_ptr<T> parsed(const char* text, Args... args) {
    auto value = std::make_shared<T>(args...);
    value->SetText(text, 64);
    return value;
}

std::vector<DatetimeCase> datetime_cases() {
    using DT = CKuvDayTimeInterval;
    using YM = CKuvYearMonthInterval;
    // These three helpers are locals, but the rows' lambdas copy them through [=], so they remain
    // usable after this function returns. Capturing them by reference would leave the closures
    // dangling.
    auto date = [](const char* t) { return parsed<CKuvDate>(t); };
    // Precision 6 keeps the fractions of operands such as 23:59:59.5, so the rows test the
    // arithmetic and not the rounding of its input.
    auto stamp = [](const char* t) { return parsed<CKuvTimestamp>(t, 6); };
    auto time = [](const char* t) { return parsed<CKuvTime>(t, 6); };
    // PostgreSQL compares intervals by their total length, counting a day as 24 hours, so a row
    // checks the value and not how it is split into fields. The two TIME rows of precision 0 pin
    // the rounding: 12:30:00.51 becomes 12:30:01, while 23:59:59.5 stays 23:59:59 and does not
    // reach 24:00:00.
    return {
        // Literals.
        {literal<CKuvDate>("1995-3-7"), "make_date(1995, 3, 7)"},
        {literal<CKuvDate>("1-1-1"), "make_date(1, 1, 1)"},
        {literal<CKuvDate>("9999-12-31"), "make_date(9999, 12, 31)"},
        {literal<CKuvDate>("2000-02-29"), "make_date(2000, 2, 29)"},
        {literal<CKuvTime>("9:05:07.25", 2), "make_time(9, 5, 7.25)"},
        {literal<CKuvTime>("23:59:59.5", 0), "make_time(23, 59, 59)"},
        {literal<CKuvTime>("12:30:00.51", 0), "make_time(12, 30, 1)"},
        {literal<CKuvTimestamp>("1995-03-07 10:30:00.125", 3),
         "make_timestamp(1995, 3, 7, 10, 30, 0.125)"},
        {literal<CKuvTimestamp>("0001-01-01 00:00:00", 0), "make_timestamp(1, 1, 1, 0, 0, 0)"},
        {literal<DT>("1 02:03:04.5", kKuvDayToSecond, 4, 1),
         "make_interval(days => 1, hours => 2, mins => 3, secs => 4.5)"},
        {literal<DT>("26:03", kKuvHourToMinute), "make_interval(hours => 26, mins => 3)"},
        {literal<DT>("90:10", kKuvMinuteToSecond), "make_interval(mins => 90, secs => 10)",
         "leading minutes above 59"},
        {literal<DT>("50:10", kKuvMinuteToSecond), "make_interval(mins => 50, secs => 10)"},
        {literal<DT>("7.25", kKuvSecond, 4, 2), "make_interval(secs => 7.25)",
         "leading precision in the qualifier"},
        {literal<DT>("5", kKuvSecond), "make_interval(secs => 5)"},
        {literal<DT>("1 23", kKuvDayToHour), "make_interval(days => 1, hours => 23)"},
        {literal<DT>("1 23:59", kKuvDayToMinute),
         "make_interval(days => 1, hours => 23, mins => 59)"},
        {literal<DT>("1:02:03.5", kKuvHourToSecond, 4, 1),
         "make_interval(hours => 1, mins => 2, secs => 3.5)"},
        {literal<DT>("12", kKuvDay), "make_interval(days => 12)"},
        {literal<DT>("12", kKuvDay, 2), "make_interval(days => 12)",
         "leading precision in the qualifier"},
        {literal<DT>("40", kKuvHour), "make_interval(hours => 40)"},
        {literal<DT>("-05:30", kKuvHourToMinute), "make_interval(hours => -5, mins => -30)",
         "sign before the quoted string"},
        {literal<YM>("3-6", kKuvYearToMonth), "make_interval(years => 3, months => 6)"},
        {literal<YM>("1-15", kKuvYearToMonth), "make_interval(years => 2, months => 3)"},
        {literal<YM>("5", kKuvYear), "make_interval(years => 5)"},
        {literal<YM>("27", kKuvMonth), "make_interval(months => 27)"},
        // Arithmetic.
        {computed(
             [=] { return date("1996-02-28")->AddDayTimeInterval(*parsed<DT>("1", kKuvDay)); }),
         "(DATE '1996-02-28' + INTERVAL '1' DAY)::date"},
        {computed([=] {
             // Crosses the leap day backwards: five days before 5 March 1996 is 29 February, and
             // six is 28 February.
             return date("1996-03-05")->SubtractDayTimeInterval(*parsed<DT>("6", kKuvDay));
         }),
         "(DATE '1996-03-05' - INTERVAL '6' DAY)::date"},
        {computed(
             [=] { return date("1996-01-29")->AddYearMonthInterval(*parsed<YM>("1", kKuvMonth)); }),
         "(DATE '1996-01-29' + INTERVAL '1' MONTH)::date"},
        {computed([=] {
             // Borrows across a year: 18 months before May 1995 is November 1993, and the day
             // stays 15.
             return date("1995-05-15")
                 ->SubtractYearMonthInterval(*parsed<YM>("1-6", kKuvYearToMonth));
         }),
         "(DATE '1995-05-15' - INTERVAL '1-6' YEAR TO MONTH)::date"},
        {computed(
             [=] { return date("1995-01-31")->AddYearMonthInterval(*parsed<YM>("1", kKuvMonth)); }),
         "(DATE '1995-01-31' + INTERVAL '1' MONTH)::date", "a month that lacks the day raises"},
        {computed(
             [=] { return date("2000-03-01")->DiffDayTime(*date("1999-03-01"), DT(kKuvDay, 6)); }),
         "make_interval(days => DATE '2000-03-01' - DATE '1999-03-01')",
         "leading precision in the qualifier"},
        {computed(
             [=] { return date("2000-03-01")->DiffDayTime(*date("1900-02-28"), DT(kKuvDay, 5)); }),
         "make_interval(days => DATE '2000-03-01' - DATE '1900-02-28')",
         "leading precision in the qualifier"},
        {computed(
             [=] { return date("2001-01-01")->DiffDayTime(*date("1999-12-31"), DT(kKuvDay)); }),
         "make_interval(days => DATE '2001-01-01' - DATE '1999-12-31')"},
        {computed([=] {
             return stamp("1995-03-07 23:00:00")->AddDayTimeInterval(*parsed<DT>("2", kKuvHour));
         }),
         "TIMESTAMP '1995-03-07 23:00:00' + INTERVAL '2' HOUR"},
        {computed([=] {
             // Borrows through every field: one day back is 6 March 23:00:00, and 1.25 seconds
             // less is 22:59:58.75.
             return stamp("1995-03-07 23:00:00")
                 ->SubtractDayTimeInterval(*parsed<DT>("1 00:00:01.25", kKuvDayToSecond, 4, 2));
         }),
         "TIMESTAMP '1995-03-07 23:00:00' - INTERVAL '1 00:00:01.25' DAY TO SECOND"},
        {computed([=] {
             // Four years lead to 29 February 2000, which exists, so nothing raises.
             return stamp("1996-02-29 12:00:00")->AddYearMonthInterval(*parsed<YM>("4", kKuvYear));
         }),
         "TIMESTAMP '1996-02-29 12:00:00' + INTERVAL '4' YEAR"},
        {computed([=] {
             // The carry runs from the fraction up to the year, giving 2000-01-01 00:00:00.25.
             return stamp("1999-12-31 23:59:59.5")
                 ->AddDayTimeInterval(*parsed<DT>("0.75", kKuvSecond, 4, 2));
         }),
         "TIMESTAMP '1999-12-31 23:59:59.5' + INTERVAL '0.75' SECOND"},
        {computed([=] {
             // The second argument carries no text; it gives the qualifier in which the difference
             // of two hours is expressed.
             return stamp("1995-03-08 01:00:00")
                 ->DiffDayTime(*stamp("1995-03-07 23:00:00"), DT(kKuvHourToMinute));
         }),
         "justify_hours(TIMESTAMP '1995-03-08 01:00:00' - TIMESTAMP '1995-03-07 23:00:00')"},
        {computed([=] {
             // The result is negative, so this row only shows that PostgreSQL does not accept the
             // signed form. The next row swaps the operands to compare the magnitude, 1 day
             // 01:00:00.5.
             return stamp("1995-03-07 00:00:00")
                 ->DiffDayTime(*stamp("1995-03-08 01:00:00.5"), DT(kKuvDayToSecond, 4, 1));
         }),
         "TIMESTAMP '1995-03-07 00:00:00' - TIMESTAMP '1995-03-08 01:00:00.5'",
         "sign before the quoted string"},
        {computed([=] {
             return stamp("1995-03-08 01:00:00.5")
                 ->DiffDayTime(*stamp("1995-03-07 00:00:00"), DT(kKuvDayToSecond, 4, 1));
         }),
         "TIMESTAMP '1995-03-08 01:00:00.5' - TIMESTAMP '1995-03-07 00:00:00'"},
        {computed([=] { return time("23:00:00")->AddInterval(*parsed<DT>("2", kKuvHour)); }),
         "TIME '23:00:00' + INTERVAL '2' HOUR"},
        {computed([=] {
             // A TIME wraps at midnight: 01:00 less 2:30 is 22:30 of the day before, with no day
             // kept.
             return time("01:00:00")->SubtractInterval(*parsed<DT>("2:30", kKuvHourToMinute));
         }),
         "TIME '01:00:00' - INTERVAL '2:30' HOUR TO MINUTE"},
        {computed([=] { return parsed<DT>("1", kKuvDay)->Multiply(3); }), "INTERVAL '1' DAY * 3",
         "leading precision in the qualifier"},
        {computed([=] {
             return parsed<DT>("1:30", kKuvHourToMinute)->Add(*parsed<DT>("45", kKuvMinute));
         }),
         "INTERVAL '1:30' HOUR TO MINUTE + INTERVAL '45' MINUTE",
         "leading precision in the qualifier"},
        {computed([=] { return parsed<YM>("7", kKuvMonth)->Multiply(3); }),
         "INTERVAL '7' MONTH * 3", "leading precision in the qualifier"},
    };
}

// Prints our side of every row first, sends all comparisons as one script, then judges each row by
// its index.
TEST(DatetimePostgresTest, LiteralsAndArithmeticAgree) {
    const std::string unavailable = PostgresCluster::Unavailable();
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    PostgresCluster cluster;
    ASSERT_EQ(cluster.Start(), "");
    const std::vector<DatetimeCase> table = datetime_cases();
    // Keeps the printed text so that a failure shows exactly what was sent, without running the
    // operation again.
    std::vector<std::string> ours;
    std::ostringstream script;
    for (std::size_t i = 0; i < table.size(); ++i) {
        ours.push_back(table[i].ours());
        // Row 0 becomes SELECT '0|' || ((ours) = (theirs))::text; and answers 0|true or 0|false.
        // The inner parentheses keep each expression whole beside the equals sign, and the index
        // ties an answer to its row even when other statements fail.
        script << "SELECT '" << i << "|' || ((" << ours[i] << ") = (" << table[i].theirs
               << "))::text;\n";
    }
    const auto rows = cluster.Query(script.str());
    // Without this check an empty answer would satisfy every row that expects a difference.
    ASSERT_FALSE(rows.empty()) << "psql answered nothing";
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto row = rows.find(std::to_string(i));
        // A missing row means PostgreSQL refused the statement; it counts as disagreement just as
        // "false" does.
        const bool agree = row != rows.end() && row->second == "true";
        if (table[i].difference) {
            // Fails once the two sides agree, so a change that removes a difference must also
            // remove the reason from its row.
            EXPECT_FALSE(agree) << ours[i] << " vs " << table[i].theirs << ": expected to differ ("
                                << table[i].difference << ")";
        } else {
            EXPECT_TRUE(agree) << ours[i] << " vs " << table[i].theirs << ": PostgreSQL answered "
                               << (row == rows.end() ? "an error" : row->second);
        }
    }
}

}  // namespace
