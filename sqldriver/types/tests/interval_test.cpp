// Interval qualifiers and interval values: the texts of every qualifier, reading and printing
// day-time and year-month values with their refusals, conversions, arithmetic, comparisons, and
// intervals read as numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/tests/raised.h"
#include "sqldriver/types/tests/value_maker.h"
#include "sqldriver/types/year_month_interval.h"

namespace {

using kuv_value_test::Literal;
using kuv_value_test::Text;
using kuv_value_test::TextOf;

// A precision is printed only when it differs from its default, 4 for the leading field and 0 for
// the fraction. A fraction forces the leading precision out in SECOND(4,2), but in a range it goes
// after the end field, as in DAY TO SECOND(1). DAY(0) shows that a leading 0 is a real setting,
// and MONTH ignores a fraction.
TEST(IntervalQualifierTest, TextsOfEveryQualifier) {
    struct Case {
        int code, leading, fractional;
        const char* text;
    } cases[] = {
        {kKuvYear, 4, 0, "YEAR"},
        {kKuvYear, 2, 0, "YEAR(2)"},
        {kKuvMonth, 4, 0, "MONTH"},
        {kKuvMonth, 6, 3, "MONTH(6)"},
        {kKuvDay, 4, 0, "DAY"},
        {kKuvDay, 0, 0, "DAY(0)"},
        {kKuvHour, 4, 0, "HOUR"},
        {kKuvHour, 3, 0, "HOUR(3)"},
        {kKuvMinute, 4, 0, "MINUTE"},
        {kKuvMinute, 5, 0, "MINUTE(5)"},
        {kKuvSecond, 4, 0, "SECOND"},
        {kKuvSecond, 4, 2, "SECOND(4,2)"},
        {kKuvSecond, 2, 0, "SECOND(2)"},
        {kKuvSecond, 6, 8, "SECOND(6,8)"},
        {kKuvYearToMonth, 4, 0, "YEAR TO MONTH"},
        {kKuvYearToMonth, 2, 0, "YEAR(2) TO MONTH"},
        {kKuvDayToHour, 4, 0, "DAY TO HOUR"},
        {kKuvDayToHour, 1, 0, "DAY(1) TO HOUR"},
        {kKuvDayToMinute, 4, 0, "DAY TO MINUTE"},
        {kKuvDayToMinute, 5, 0, "DAY(5) TO MINUTE"},
        {kKuvDayToSecond, 4, 0, "DAY TO SECOND"},
        {kKuvDayToSecond, 6, 8, "DAY(6) TO SECOND(8)"},
        {kKuvDayToSecond, 4, 1, "DAY TO SECOND(1)"},
        {kKuvHourToMinute, 4, 0, "HOUR TO MINUTE"},
        {kKuvHourToMinute, 2, 0, "HOUR(2) TO MINUTE"},
        {kKuvHourToSecond, 4, 0, "HOUR TO SECOND"},
        {kKuvHourToSecond, 2, 3, "HOUR(2) TO SECOND(3)"},
        {kKuvMinuteToSecond, 4, 0, "MINUTE TO SECOND"},
        {kKuvMinuteToSecond, 3, 6, "MINUTE(3) TO SECOND(6)"},
        // Out-of-range precisions fall back to the defaults.
        {kKuvDay, 7, 0, "DAY"},
        {kKuvSecond, 4, 9, "SECOND"},
    };
    for (const Case& c : cases) {
        CKuvIntervalQualifier qualifier(c.code, c.leading, c.fractional);
        CKuvUcStr text;
        qualifier.GetTypeName(text);
        EXPECT_EQ(Text(text), c.text);
        // The interval class must give the same text behind its prefix, so each row also guards
        // against the two classes drifting apart.
        CKuvInterval interval(c.code, c.leading, c.fractional);
        interval.GetTypeName(text);
        EXPECT_EQ(Text(text), std::string("INTERVAL ") + c.text);
    }
    CKuvUcStr untouched("kept");
    // A qualifier built without a code has no text, and the output is left as it was rather than
    // cleared.
    CKuvIntervalQualifier().FormatQualifier(untouched);
    EXPECT_EQ(Text(untouched), "kept");
}

// The object is the proposed end field and the argument is the start. HOUR may end a range begun
// by DAY but not one begun by MINUTE, and a field cannot end a range begun by itself. The answer
// has three values: a qualifier with code 0 gives -1, so a plain truth test would take it for yes.
TEST(IntervalQualifierTest, RangesTheParserMayBuild) {
    const CKuvIntervalQualifier day(kKuvDay), hour(kKuvHour), minute(kKuvMinute),
        second(kKuvSecond), month(kKuvMonth), day_to_hour(kKuvDayToHour);
    EXPECT_EQ(hour.CanEndQualifier(&day), 1);
    EXPECT_EQ(hour.CanEndQualifier(&minute), 0);
    EXPECT_EQ(minute.CanEndQualifier(&day_to_hour), 1);
    EXPECT_EQ(minute.CanEndQualifier(&second), 0);
    EXPECT_EQ(second.CanEndQualifier(&minute), 1);
    EXPECT_EQ(day.CanEndQualifier(&day), 0);
    EXPECT_EQ(month.CanEndQualifier(&day), 1);
    EXPECT_EQ(CKuvIntervalQualifier(0).CanEndQualifier(&day), -1);
    EXPECT_EQ(day.CanEndQualifier(nullptr), 1);
}

// The leading field is padded to its precision and may pass its usual limit, as in 90:10 or
// 26:03:04. Later fields are bounded: hour 24 raises 8718, while a leading field with too many
// digits raises 8719. A missing field or a sign inside the text raises 14086, and text that is no
// number raises 8722. Excess fraction digits are cut, so .125 at precision 2 prints .12.
TEST(DayTimeIntervalTest, TextsReadAndPrinted) {
    struct Case {
        int code, leading, fractional;
        const char* text;
        // A null pointer means the row must be refused, and the print check is skipped.
        const char* printed;  // when accepted
        EKuvErrorCode raised;
    } cases[] = {
        {kKuvDayToSecond, 4, 1, "1 02:03:04.5", "0001 02:03:04.5", 0},
        {kKuvHourToMinute, 2, 0, "-05:30", "-05:30", 0},
        {kKuvHourToMinute, 4, 0, "-05:30", "-0005:30", 0},
        {kKuvSecond, 2, 3, "5.25", "05.25", 0},
        {kKuvSecond, 2, 3, "5", "05.", 0},
        {kKuvSecond, 6, 0, "100000", "100000", 0},
        {kKuvSecond, 4, 1, "-7.5", "-0007.5", 0},
        {kKuvMinuteToSecond, 4, 0, "90:10", "0090:10", 0},
        {kKuvDay, 4, 0, "5 12:00:00", "0005", 0},
        {kKuvDayToHour, 4, 0, "1 23", "0001 23", 0},
        {kKuvDayToMinute, 4, 0, "-2 03:04", "-0002 03:04", 0},
        {kKuvHourToSecond, 2, 2, "26:03:04.125", "26:03:04.12", 0},
        {kKuvDay, 2, 0, "100", nullptr, 8719},
        {kKuvDayToHour, 4, 0, "1 24", nullptr, 8718},
        {kKuvHourToSecond, 4, 0, "1:00:59.5", nullptr, 8718},
        {kKuvMinuteToSecond, 4, 0, "1:-5", nullptr, 14086},
        {kKuvDayToHour, 4, 0, "1", nullptr, 14086},
        {kKuvDay, 4, 0, "x", nullptr, 8722},
        {kKuvSecond, 4, 0, "x", nullptr, 8722},
        {0, 4, 0, "1", nullptr, 8722},
        {kKuvSecond, 4, 0, "nan", nullptr, 8719},
        {kKuvMinuteToSecond, 4, 0, "1:nan", nullptr, 8718},
        {kKuvDay, 6, 0, "-9223372036854775808", nullptr, 8719},
    };
    for (const Case& c : cases) {
        CKuvDayTimeInterval value(c.code, c.leading, c.fractional);
        // The length 64 is larger than the texts, so it works as an upper bound and reading has to
        // stop at the terminator. The nan rows matter because every ordered comparison with NaN is
        // false: a check that only looks for too large or too small would let it through. The row
        // with -9223372036854775808 has a magnitude that does not fit in a signed 64-bit integer.
        EXPECT_EQ(Raised([&] { value.SetText(c.text, 64); }), c.raised) << c.text;
        EXPECT_EQ(value.IsNull(), c.raised != 0) << c.text;
        if (c.printed) {
            EXPECT_EQ(TextOf(value), c.printed) << c.text;
        }
    }
    CKuvDayTimeInterval value(kKuvDayToSecond, 4, 1);
    value.SetText("1 02:03:04.5", 64);
    EXPECT_EQ(Literal(value), "INTERVAL '0001 02:03:04.5' DAY TO SECOND(1)");
    value.Negate();
    // In a literal the sign stands before the quote, while GetText puts it directly before the
    // digits.
    EXPECT_EQ(Literal(value), "INTERVAL -'0001 02:03:04.5' DAY TO SECOND(1)");
    EXPECT_EQ(Literal(CKuvDayTimeInterval(kKuvDay)), "null");
    char small[5];
    // Five bytes hold four characters and the terminator, so the text is cut to "-000" and the
    // answer 0 reports that it is incomplete.
    EXPECT_EQ(value.GetText(small, sizeof small), 0);  // cut
    EXPECT_STREQ(small, "-000");
    // A year code does not belong to the day-time class: construction raises 40971 and the object
    // reports code 0.
    EXPECT_EQ(Raised([] {
                  CKuvDayTimeInterval wrong(kKuvYear);
                  EXPECT_EQ(wrong.GetIntervalCode(), 0);
              }),
              40971);
}

// Conversion goes through the whole duration and not field by field: 1 day 02:03:04.5 is 26 hours
// and 3 minutes, and the seconds are dropped because the target ends at MINUTE.
TEST(DayTimeIntervalTest, ConversionsAndNumbers) {
    CKuvDayTimeInterval source(kKuvDayToSecond);
    source.SetText("1 02:03:04.5", 64);
    CKuvDayTimeInterval hours(kKuvHourToMinute);
    // The cast makes overload resolution see a CKuvValue instead of the derived class.
    EXPECT_EQ(hours.Assign(static_cast<const CKuvValue&>(source)), 1);
    EXPECT_EQ(TextOf(hours), "0026:03");
    CKuvDayTimeInterval ten_days(kKuvDay);
    ten_days.SetText("10", 64);
    CKuvDayTimeInterval narrow(kKuvDay, 1);
    // DAY(1) has room for one digit, so 10 days raise 8719 instead of losing a digit.
    EXPECT_EQ(Raised([&] { narrow.Assign(static_cast<const CKuvValue&>(ten_days)); }), 8719);

    CKuvInteger number;
    number.SetLong(-3);
    CKuvDayTimeInterval days(kKuvDay);
    // A number can stand only for an interval with a single field, here -3 days. The DAY TO SECOND
    // value below refuses the same number with 14235, refuses SetLong with 8709, and answers 0
    // when read as a number.
    EXPECT_EQ(days.Assign(number), 1);
    EXPECT_EQ(TextOf(days), "-0003");
    std::int32_t out = 0;
    EXPECT_EQ(days.GetLong(&out), 1);
    EXPECT_EQ(out, -3);
    EXPECT_EQ(Raised([&] { source.Assign(number); }), 14235);
    EXPECT_EQ(source.GetLong(&out), 0);
    CKuvDayTimeInterval many_hours(kKuvHour, 5);
    many_hours.SetLong(40000);
    std::int16_t short_out = 0;
    // 40000 hours exceed a 16-bit integer, and the answer is 0. An INTEGER holding 40000 raises
    // 8707 for the same call.
    EXPECT_EQ(many_hours.GetShort(&short_out), 0);
    EXPECT_EQ(Raised([&] { source.SetLong(1); }), 8709);
    // A number beyond the leading field is recorded in a request context; without one (here)
    // it is raised.
    CKuvDayTimeInterval small_day(kKuvDay, 2);
    EXPECT_EQ(Raised([&] { small_day.SetLong(100); }), 8719);

    // The number classes read a single-field interval as its signed field.
    CKuvDouble as_double;
    CKuvDayTimeInterval seconds(kKuvSecond, 4, 2);
    seconds.SetText("-7.25", 64);
    EXPECT_EQ(as_double.Assign(seconds), 1);
    EXPECT_EQ(as_double.AsDouble(), -7.25);
}

TEST(DayTimeIntervalTest, ArithmeticAndComparisons) {
    CKuvDayTimeInterval day(kKuvDay), hours(kKuvHour), three(kKuvSecond);
    day.SetText("1", 64);
    hours.SetText("24", 64);
    three.SetText("3", 64);
    // Comparison uses the total length, so 1 day equals 24 hours although the qualifiers differ.
    EXPECT_TRUE(day.Equal(hours));
    EXPECT_FALSE(day.NotEqual(hours));
    CKuvDayTimeInterval null_value(kKuvDay);
    // With a NULL operand all six relations answer 0, NotEqual included, so NotEqual must not be
    // written as the negation of Equal.
    for (auto relation : {&CKuvDayTimeInterval::GreaterThan, &CKuvDayTimeInterval::GreaterOrEqual,
                          &CKuvDayTimeInterval::Equal, &CKuvDayTimeInterval::LessOrEqual,
                          &CKuvDayTimeInterval::LessThan, &CKuvDayTimeInterval::NotEqual}) {
        EXPECT_EQ((day.*relation)(null_value), 0);
    }
    // The operators return a new object that the caller owns; each reset below deletes the
    // previous result.
    std::unique_ptr<CKuvDayTimeInterval> r(day.Multiply(2));
    // The result gets the widest qualifier, DAY(6) TO SECOND(8), and not the DAY of the operand,
    // so the product has room for more digits.
    EXPECT_EQ(Literal(*r), "INTERVAL '000002 00:00:00.' DAY(6) TO SECOND(8)");
    r.reset(day.Multiply(-1));
    EXPECT_TRUE(r->IsNegative());
    r.reset(three.Divide(2));
    EXPECT_EQ(r->Magnitude(), 1);  // fractional precision 0: floored
    EXPECT_EQ(Raised([&] { r.reset(three.Divide(0)); }), 8716);
    CKuvDayTimeInterval big(kKuvDay, 6);
    big.SetText("999999", 64);
    // 999999 days is the largest value with six leading digits, so multiplying by 1 passes.
    // Multiplying by 2 gives 1999998, seven digits, and raises 8719.
    EXPECT_EQ(Raised([&] { r.reset(big.Multiply(1)); }), 0);
    EXPECT_EQ(Raised([&] { r.reset(big.Multiply(2)); }), 8719);
    r.reset(day.Add(hours));
    EXPECT_EQ(r->Magnitude(), 2 * 86400);
    r.reset(day.Subtract(three));
    // One day is 86400 seconds, and taking away 3 leaves 86397.
    EXPECT_EQ(r->SignedSeconds(), 86397);
    CKuvDouble factor;
    factor.SetDouble(1.5);
    r.reset(day.Multiply(factor));
    EXPECT_EQ(r->Magnitude(), 1.5 * 86400);
    factor.SetNull();
    // A NULL factor still yields an object, one that is NULL, so the pointer may be used without a
    // check here.
    r.reset(day.Multiply(factor));
    EXPECT_TRUE(r->IsNull());
}

// Unlike the later fields of a day-time text, a month count above 11 is carried: 1-15 is 12 + 15 =
// 27 months and prints as 0002-03. A missing month or a second minus sign raises 8722, where the
// day-time class uses 14086.
TEST(YearMonthIntervalTest, TextsReadAndPrinted) {
    struct Case {
        int code, leading;
        const char* text;
        const char* printed;
        EKuvErrorCode raised;
    } cases[] = {
        {kKuvYearToMonth, 4, "3-6", "0003-06", 0},
        {kKuvYearToMonth, 2, "3-6", "03-06", 0},
        {kKuvYearToMonth, 4, "-3-6", "-0003-06", 0},
        {kKuvYearToMonth, 4, "1-15", "0002-03", 0},
        {kKuvYearToMonth, 2, "99-11", "99-11", 0},
        {kKuvYear, 4, "5", "0005", 0},
        {kKuvMonth, 4, "-7", "-0007", 0},
        {kKuvMonth, 3, "100", "100", 0},
        {kKuvYearToMonth, 2, "100-0", nullptr, 8719},
        {kKuvMonth, 2, "100", nullptr, 8719},
        {kKuvYearToMonth, 4, "3", nullptr, 8722},
        {kKuvYearToMonth, 4, "3--6", nullptr, 8722},
        {kKuvYear, 4, "x", nullptr, 8722},
    };
    for (const Case& c : cases) {
        CKuvYearMonthInterval value(c.code, c.leading);
        EXPECT_EQ(Raised([&] { value.SetText(c.text, 64); }), c.raised) << c.text;
        if (c.printed) {
            EXPECT_EQ(TextOf(value), c.printed) << c.text;
        }
    }
    CKuvYearMonthInterval value(kKuvYearToMonth);
    value.SetText("3-6", 64);
    // The magnitude is kept in months whatever the qualifier: 3 * 12 + 6 = 42.
    EXPECT_EQ(value.Magnitude(), 42u);
    EXPECT_EQ(Literal(value), "INTERVAL '0003-06' YEAR TO MONTH");
}

TEST(YearMonthIntervalTest, ConversionsArithmeticAndSign) {
    CKuvYearMonthInterval months(kKuvMonth), years(kKuvYear), narrow(kKuvYear, 1);
    months.SetText("27", 64);
    years.Assign(static_cast<const CKuvValue&>(months));
    // 27 months hold two full years. The other 3 months are dropped from the value itself, not
    // just hidden in print, so 24 remain.
    EXPECT_EQ(years.Magnitude(), 24u);
    CKuvYearMonthInterval ten_years(kKuvMonth);
    ten_years.SetText("120", 64);
    // 120 months are 10 years, one digit more than YEAR(1) can hold.
    EXPECT_EQ(Raised([&] { narrow.Assign(static_cast<const CKuvValue&>(ten_years)); }), 8719);

    // Read as a number, a negative interval stays negative.
    CKuvYearMonthInterval minus_two(kKuvYear);
    minus_two.SetText("-2", 64);
    std::int32_t out = 0;
    EXPECT_EQ(minus_two.GetLong(&out), 1);
    // GetLong answers in months, so -2 years read as -24, while assigning the same interval to an
    // INTEGER reads its YEAR field and gives -2. Code that swaps one way for the other changes the
    // result by a factor of 12.
    EXPECT_EQ(out, -24);
    CKuvInteger as_integer;
    EXPECT_EQ(as_integer.Assign(minus_two), 1);
    EXPECT_EQ(as_integer.AsLong(), -2);
    EXPECT_EQ(CKuvYearMonthInterval(kKuvYearToMonth).GetLong(&out), 0);

    CKuvYearMonthInterval seven(kKuvMonth);
    seven.SetText("7", 64);
    std::unique_ptr<CKuvYearMonthInterval> r(seven.Multiply(3));
    EXPECT_EQ(Literal(*r), "INTERVAL '000021' MONTH(6)");
    r.reset(seven.Divide(2));
    // Division drops the remainder toward zero: 7 / 2 gives 3 months, and dividing by -2 gives -3,
    // not -4.
    EXPECT_EQ(r->Magnitude(), 3u);
    r.reset(seven.Divide(-2));
    EXPECT_EQ(r->SignedMonths(), -3);
    EXPECT_EQ(Raised([&] { r.reset(seven.Divide(0)); }), 8716);
    // 7000000 months need seven digits, one more than MONTH(6) has.
    EXPECT_EQ(Raised([&] { r.reset(seven.Multiply(1000000)); }), 8719);
    // The product, 2800000000, is beyond a signed 32-bit integer, so the limit has to be tested on
    // a value that has not wrapped.
    EXPECT_EQ(Raised([&] { r.reset(seven.Multiply(400000000)); }), 8719);
    r.reset(seven.Subtract(minus_two));
    // Subtracting -2 years adds 24 months: 7 + 24 = 31.
    EXPECT_EQ(r->SignedMonths(), 31);

    CKuvYearMonthInterval year(kKuvYear), twelve(kKuvMonth);
    year.SetText("1", 64);
    twelve.SetText("12", 64);
    EXPECT_TRUE(year.Equal(twelve));
    EXPECT_TRUE(minus_two.LessThan(year));
    EXPECT_EQ(year.NotEqual(CKuvYearMonthInterval(kKuvYear)), 0);
    const CKuvDayTimeInterval day_time(kKuvDay);
    // Year-month and day-time intervals have no common sum, because a month has no fixed number of
    // days. The null pointer says that no result type exists.
    std::unique_ptr<CKuvValue> none(year.AddResultType(&day_time));
    EXPECT_EQ(none, nullptr);
}

// The record starts with the seconds as an 8-byte double, followed by four 4-byte fields, 24 bytes
// in all. The single-byte checks read the lowest byte of each field and so expect the low byte
// first.
TEST(IntervalTest, BinaryRecords) {
    CKuvDayTimeInterval value(kKuvDayToSecond, 4, 2);
    value.SetText("-1 02:03:04.5", 64);
    std::uint8_t record[24] = {};
    // ASSERT ends the test here on a wrong size, so the checks below do not read bytes that were
    // never written.
    ASSERT_EQ(value.GetBinary(record, 0, 24), 24);
    double seconds = 0;
    // Copying the bytes avoids reading a double through a byte array that may not be aligned for
    // it.
    std::memcpy(&seconds, record, 8);
    EXPECT_EQ(seconds, 4.5);
    EXPECT_EQ(record[8], 1);   // sign
    EXPECT_EQ(record[12], 1);  // days
    EXPECT_EQ(record[16], 2);  // hours
    EXPECT_EQ(record[20], 3);  // minutes
    EXPECT_EQ(value.GetBinary(nullptr, 0, 24), 0);
    // Offset 24 is the end of the record, so nothing is left to copy and the answer is 0, as for a
    // null buffer.
    EXPECT_EQ(value.GetBinary(record, 24, 1), 0);
    // Without seconds a record is the sign plus 4 bytes a field: DAY is 8 and DAY TO MINUTE 16.
    // With seconds the size is a multiple of 8: HOUR TO SECOND needs 8 + 3 * 4 = 20 bytes and
    // takes 24.
    for (auto [code, size] : {std::pair{kKuvDay, 8},
                              {kKuvSecond, 16},
                              {kKuvDayToHour, 12},
                              {kKuvDayToMinute, 16},
                              {kKuvHourToSecond, 24},
                              {kKuvMinuteToSecond, 16}}) {
        EXPECT_EQ(CKuvDayTimeInterval(code).GetBinarySize(), size) << code;
    }
    CKuvYearMonthInterval ym(kKuvYearToMonth);
    ym.SetText("3-6", 64);
    // The year-month record is 12 bytes, with the years at byte 4 and the months at byte 8. The
    // months are the remainder, 6, and not the total of 42.
    ASSERT_EQ(ym.GetBinary(record, 0, 24), 12);
    EXPECT_EQ(record[4], 3);
    EXPECT_EQ(record[8], 6);
}

}  // namespace
