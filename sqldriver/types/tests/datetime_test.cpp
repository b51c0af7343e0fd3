// DATE, TIME and TIMESTAMP: the calendar against an independent day count, texts and their
// refusals, rounding of fractional seconds, time zones, arithmetic and comparisons.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "sqldriver/types/date.h"
#include "sqldriver/types/tests/raised.h"
#include "sqldriver/types/tests/value_maker.h"
#include "sqldriver/types/timestamp.h"
#include "sqldriver/types/year_month_interval.h"

namespace {

using kuv_value_test::Literal;
using kuv_value_test::TextOf;
using kuv_value_test::TypeName;

// The Julian Day Number of a proleptic Gregorian date (Fliegel and Van Flandern), shifted so
// that 0001-01-01 is day 1: computed without month tables or leap-year tests.
long julian_day_number(long y, long m, long d) {
    // a is 1 for January and February and 0 from March on, so those two months count as months 10
    // and 11 of the year before. A leap day then falls at the end of the counted year and shifts
    // no later month.
    const long a = (14 - m) / 12;
    const long yy = y + 4800 - a;
    const long mm = m + 12 * a - 3;
    // (153 * mm + 2) / 5 gives the days before month mm counted from March: 0, 31 and 61 for mm 0,
    // 1 and 2. For 0001-01-01, yy is 4800 and mm is 10, so the sum is 1 + 306 + 1752000 + 1200 -
    // 48 + 12 - 32045 = 1721426. The caller subtracts the offset that turns this into day 1.
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

template <class T>
std::unique_ptr<T> parsed(const char* text, int precision = -1) {
    std::unique_ptr<T> value;
    // The branch not taken is not instantiated, so CKuvDate needs no constructor that takes a
    // precision.
    if constexpr (std::is_same_v<T, CKuvDate>) {
        value = std::make_unique<T>();
    } else {
        // A negative precision selects the type's own default, while 0 is a real precision and is
        // passed on.
        value = precision < 0 ? std::make_unique<T>() : std::make_unique<T>(precision);
    }
    // 64 is an upper limit on the bytes read, not the text's length, so these shorter literals
    // rely on their terminating zero. A refusal is reported as a failure, but the value is still
    // returned and the test goes on.
    EXPECT_EQ(Raised([&] { value->SetText(text, 64); }), 0) << text;
    return value;
}

template <class I>
std::unique_ptr<I> interval(int code, const char* text) {
    // The code chooses the interval's fields; the precisions stay at their defaults, so a text has
    // to fit those.
    auto value = std::make_unique<I>(code);
    EXPECT_EQ(Raised([&] { value->SetText(text, 64); }), 0) << text;
    return value;
}

// Two implementations are checked on each date from 0001-01-01 to 9999-12-31: KuvDayNumber, which
// works from the fields, and a date moved one day at a time by KuvDateAddDays. The month lengths
// that drive the loops come from the Julian formula, so neither implementation supplies its own
// expected values.
TEST(CalendarTest, DayNumbersAndDayWalksOfEveryDate) {
    // 1721425, the Julian number of the day before 0001-01-01; subtracting it makes that date day
    // 1.
    const long offset = julian_day_number(1, 1, 1) - 1;
    // The walking functions take a month count of year * 12 + month - 1, so 0001-01 is 12 and
    // 9999-12 is 119999.
    std::uint32_t walk_month = 12;  // 0001-01
    std::uint16_t walk_day = 1;
    for (int year = 1; year <= 9999; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const long first = julian_day_number(year, month, 1);
            // A month's length is the distance between its first day and the next month's. For
            // December, month % 12 + 1 is 1 and the year moves on, which reaches year 10000 at the
            // very end; the formula has no upper limit on years, so that still works.
            const long length =
                julian_day_number(month == 12 ? year + 1 : year, month % 12 + 1, 1) - first;
            CKuvDate date;
            // The last day of the month has to be accepted and the day after it refused, for
            // example 2000-02-29 and 2000-02-30.
            ASSERT_EQ(Raised([&] { date.SetFields(year, month, length); }), 0);
            ASSERT_EQ(Raised([&] { date.SetFields(year, month, length + 1); }), 8711);
            for (int day = 1; day <= length; ++day) {
                // For 0001-01-01 this is 1721426 + 1 - 1 - 1721425 = 1.
                ASSERT_EQ(KuvDayNumber(year, month, day), first + day - 1 - offset)
                    << year << "-" << month << "-" << day;
                ASSERT_EQ(walk_month, static_cast<std::uint32_t>(year * 12 + month - 1));
                ASSERT_EQ(walk_day, day);
                // The step follows the comparisons, so the walk holds the current day while it is
                // checked. The call made on 9999-12-31 has nowhere to go, which is what the
                // expectations after the loops look at.
                KuvDateAddDays(&walk_month, &walk_day, 1);
            }
        }
    }
    // The walk stops at the calendar's end and leaves the date.
    EXPECT_EQ(walk_month, 9999u * 12 + 11);
    EXPECT_EQ(walk_day, 31);
    std::uint32_t m = 12;
    std::uint16_t d = 1;
    // The refused step has to leave m and d at 0001-01-01, because the next call starts from them.
    EXPECT_EQ(KuvDateSubtractDays(&m, &d, 1), 0);
    // The calendar has 3652059 days, so 3652058 steps lead from the first to the last, and the
    // same number leads back.
    EXPECT_EQ(KuvDateAddDays(&m, &d, 3652058), 1);
    EXPECT_EQ(m, 9999u * 12 + 11);
    EXPECT_EQ(d, 31);
    EXPECT_EQ(KuvDateSubtractDays(&m, &d, 3652058), 1);
    EXPECT_EQ(m, 12u);
    EXPECT_EQ(d, 1);
}

TEST(CalendarTest, LeapYears) {
    EXPECT_TRUE(KuvIsLeapYear(2000));
    EXPECT_TRUE(KuvIsLeapYear(4));
    EXPECT_FALSE(KuvIsLeapYear(1900));
    EXPECT_FALSE(KuvIsLeapYear(2100));
    // This year-long span contains 2000-02-29, hence 366. The next one is the 366 days of 2000
    // plus the step from 31 December to 1 January.
    EXPECT_EQ(KuvDayNumber(2000, 3, 1) - KuvDayNumber(1999, 3, 1), 366);
    EXPECT_EQ(KuvDayNumber(2001, 1, 1) - KuvDayNumber(1999, 12, 31), 367);
}

// A month or day may have one digit or follow blanks, and text after the day is ignored, but a
// blank before a hyphen is refused. The year 75535 is 65536 + 9999, so a year cut to sixteen bits
// would pass as 9999.
TEST(DateTest, TextsAcceptedAndRefused) {
    struct Case {
        const char* text;
        const char* printed;  // null: refused with 8722 (after 8711 for a refused field)
    } cases[] = {
        {"1995-03-07", "1995-03-07"},
        {"1995-3-7", "1995-03-07"},
        {" 1995-03-07 and more", "1995-03-07"},
        {"2000-02-29", "2000-02-29"},
        {"0001-01-01", "0001-01-01"},
        {"9999-12-31", "9999-12-31"},
        {"99-1-5", "0099-01-05"},
        {"+1995- 3-\t7", "1995-03-07"},
        {"1995-03-07-08", "1995-03-07"},
        {"1995/03/07", nullptr},
        {"1995 -03-07", nullptr},
        {"1995-02-29", nullptr},
        {"1900-02-29", nullptr},
        {"2100-02-29", nullptr},
        {"0000-01-01", nullptr},
        {"10000-01-01", nullptr},
        {"75535-01-01", nullptr},
        {"4294969296-01-01", nullptr},  // would wrap to 2000 as an int
        {"1995-03-", nullptr},
        {"1995-03", nullptr},
        {"-1995-03-07", nullptr},
        {"1995-13-01", nullptr},
    };
    for (const Case& c : cases) {
        CKuvDate date;
        // A well-formed text with an impossible field, such as 1995-13-01, ends in 8722 here,
        // although SetFields on its own raises 8711 for a bad day.
        EXPECT_EQ(Raised([&] { date.SetText(c.text, 64); }), c.printed ? 0 : 8722) << c.text;
        // A refused text leaves the date NULL, and a NULL prints as empty text.
        EXPECT_EQ(TextOf(date), c.printed ? c.printed : "") << c.text;
    }
    CKuvDate date;
    EXPECT_EQ(Literal(date), "null");
    date.SetText("1995-3-7", 64);
    EXPECT_EQ(Literal(date), "DATE '1995-03-07'");
    EXPECT_EQ(TypeName(date), "DATE");
    // Only the first 64 bytes are read.
    const std::string long_text = std::string(64, ' ') + "1995-03-07";
    // The date begins at byte 64, just past the limit, so nothing but blanks is seen even though a
    // length of 80 is passed.
    EXPECT_EQ(Raised([&] { date.SetText(long_text.c_str(), 80); }), 8722);
}

// Adding months keeps the day of the month and never clamps it: 1995-01-31 plus a month is
// refused, while 1996-01-29 gives 1996-02-29. In month counts, 0001-03 is 14; a year less is 2,
// which lies in year 0 and raises 8712, and two years less is -10, which raises 8732.
TEST(DateTest, Arithmetic) {
    // The interval is a temporary that lives until the end of the expression using it. That is
    // long enough, since each operation returns a separate date that the caller owns.
    auto ym = [](int code, const char* t) { return interval<CKuvYearMonthInterval>(code, t); };
    auto dt = [](int code, const char* t) { return interval<CKuvDayTimeInterval>(code, t); };
    struct Case {
        const char* date;
        std::function<CKuvDate*(const CKuvDate&)> op;
        const char* result;  // the result's text, or empty for a NULL result
        EKuvErrorCode raised;
    } cases[] = {
        {"1995-01-31",
         [&](const CKuvDate& d) { return d.AddYearMonthInterval(*ym(kKuvMonth, "1")); }, "", 8712},
        {"1996-01-29",
         [&](const CKuvDate& d) { return d.AddYearMonthInterval(*ym(kKuvMonth, "1")); },
         "1996-02-29", 0},
        {"1995-01-30",
         [&](const CKuvDate& d) { return d.SubtractYearMonthInterval(*ym(kKuvMonth, "1")); },
         "1994-12-30", 0},
        {"1995-05-15",
         [&](const CKuvDate& d) { return d.AddYearMonthInterval(*ym(kKuvYearToMonth, "-1-6")); },
         "1993-11-15", 0},
        // Years outside 1..9999 are refused, below month count 0 as an underflow.
        {"0001-03-01",
         [&](const CKuvDate& d) { return d.SubtractYearMonthInterval(*ym(kKuvYear, "1")); }, "",
         8712},
        {"0001-03-01",
         [&](const CKuvDate& d) { return d.SubtractYearMonthInterval(*ym(kKuvYear, "2")); }, "",
         8732},
        {"9999-03-01",
         [&](const CKuvDate& d) { return d.AddYearMonthInterval(*ym(kKuvYear, "1")); }, "", 8712},
        {"1996-02-28", [&](const CKuvDate& d) { return d.AddDayTimeInterval(*dt(kKuvDay, "1")); },
         "1996-02-29", 0},
        {"1996-12-31", [&](const CKuvDate& d) { return d.AddDayTimeInterval(*dt(kKuvDay, "1")); },
         "1997-01-01", 0},
        {"1995-03-01",
         [&](const CKuvDate& d) {
             // The hours, minutes and seconds do not move a DATE: 1 day 23:59:59 adds one day, not
             // two.
             return d.AddDayTimeInterval(*dt(kKuvDayToSecond, "1 23:59:59"));
         },
         "1995-03-02", 0},
        {"1996-03-05",
         [&](const CKuvDate& d) { return d.SubtractDayTimeInterval(*dt(kKuvDay, "5")); },
         "1996-02-29", 0},
        {"1996-03-05",
         [&](const CKuvDate& d) { return d.SubtractDayTimeInterval(*dt(kKuvDay, "6")); },
         "1996-02-28", 0},
        {"0001-01-01",
         [&](const CKuvDate& d) { return d.SubtractDayTimeInterval(*dt(kKuvDay, "1")); }, "", 8712},
        {"9999-12-31", [&](const CKuvDate& d) { return d.AddDayTimeInterval(*dt(kKuvDay, "1")); },
         "", 8712},
    };
    for (const Case& c : cases) {
        auto date = parsed<CKuvDate>(c.date);
        std::unique_ptr<CKuvDate> result;
        EXPECT_EQ(Raised([&] { result.reset(c.op(*date)); }), c.raised)
            << c.date << " " << c.result;
        // After a raise the reset was not reached and result is still empty, so it must not be
        // dereferenced.
        if (c.raised == 0) {
            EXPECT_EQ(TextOf(*result), c.result) << c.date;
        }
    }
}

TEST(DateTest, DifferencesAndComparisons) {
    auto later = parsed<CKuvDate>("2000-03-01");
    auto earlier = parsed<CKuvDate>("1999-03-01");
    std::unique_ptr<CKuvDayTimeInterval> days(
        later->DiffDayTime(*earlier, CKuvDayTimeInterval(kKuvDay, 6)));
    // The leading field is padded with zeros to its precision, here 6.
    EXPECT_EQ(TextOf(*days), "000366");
    days.reset(earlier->DiffDayTime(*later, CKuvDayTimeInterval(kKuvDay, 6)));
    EXPECT_EQ(TextOf(*days), "-000366");
    // 366 does not fit two digits and raises 8719. The next check asks for a difference in hours,
    // which a DATE refuses with 40971 whatever the size.
    EXPECT_EQ(
        Raised([&] { days.reset(later->DiffDayTime(*earlier, CKuvDayTimeInterval(kKuvDay, 2))); }),
        8719);
    EXPECT_EQ(
        Raised([&] { days.reset(later->DiffDayTime(*earlier, CKuvDayTimeInterval(kKuvHour))); }),
        40971);
    std::unique_ptr<CKuvYearMonthInterval> months(
        parsed<CKuvDate>("1995-03-01")
            ->DiffYearMonth(*parsed<CKuvDate>("1995-02-28"), CKuvYearMonthInterval(kKuvMonth)));
    // Month differences ignore the day: 1995-03 is 23942 and 1995-02 is 23941, so one calendar day
    // apart still counts as one month.
    EXPECT_EQ(TextOf(*months), "0001");
    months.reset(earlier->DiffYearMonth(*later, CKuvYearMonthInterval(kKuvYearToMonth)));
    EXPECT_EQ(TextOf(*months), "-0001-00");

    CKuvDate null_date;
    EXPECT_TRUE(later->GreaterThan(*earlier));
    EXPECT_TRUE(earlier->LessThan(*later));
    EXPECT_TRUE(later->NotEqual(*earlier));
    EXPECT_TRUE(later->Equal(*parsed<CKuvDate>("2000-3-1")));
    // NotEqual also answers 0 when either side is NULL, so a 0 from it does not mean that the
    // values are equal.
    for (auto relation : {&CKuvDate::GreaterThan, &CKuvDate::GreaterOrEqual, &CKuvDate::Equal,
                          &CKuvDate::LessOrEqual, &CKuvDate::LessThan, &CKuvDate::NotEqual}) {
        EXPECT_EQ((later.get()->*relation)(null_date), 0);
        EXPECT_EQ((null_date.*relation)(*later), 0);
    }
}

TEST(DateTest, AssignmentAndBinary) {
    CKuvDate date;
    auto timestamp = parsed<CKuvTimestamp>("1995-03-07 10:30:00");
    // The time of day is dropped. The opposite mismatch, a TIME assigned to a DATE, has no date to
    // take and raises 14235.
    EXPECT_EQ(date.Assign(*timestamp), 1);
    EXPECT_EQ(TextOf(date), "1995-03-07");
    EXPECT_EQ(Raised([&] { date.Assign(*parsed<CKuvTime>("10:00:00")); }), 14235);
    std::uint8_t record[8] = {};
    EXPECT_EQ(date.GetBinary(record, 0, 8), 8);
    // The year is stored low byte first: 203 + 7 * 256 = 1995. The month starts at byte 2 and the
    // day at byte 4.
    EXPECT_EQ(record[0] | record[1] << 8, 1995);
    EXPECT_EQ(record[2], 3);
    EXPECT_EQ(record[4], 7);
    // Bad arguments report failure.
    EXPECT_EQ(date.GetBinary(nullptr, 0, 8), 0);
    EXPECT_EQ(date.GetBinary(record, 8, 1), 0);
    EXPECT_EQ(date.GetBinary(record, 0, 0), 0);
    std::uint8_t tail[8] = {};
    // GetBinary returns the number of bytes copied. From offset 6 of an 8-byte record 2 remain,
    // although 8 were asked for.
    EXPECT_EQ(date.GetBinary(tail, 6, 8), 2);
    CKuvDate copy;
    EXPECT_EQ(copy.SetBinaryRecord(record), 1);
    EXPECT_TRUE(copy.Equal(date));
}

// Rounding happens when the text is read, to the value's own precision. Trailing zeros of the
// fraction are not printed, so .250 at precision 3 comes out as .25.
TEST(TimeTest, RoundingAndTexts) {
    struct Case {
        const char* text;
        int precision;
        const char* printed;
    } cases[] = {
        {"12:30:00.5", 0, "12:30:00"},  // an exact half rounds down
        {"12:30:00.51", 0, "12:30:01"},
        {"12:30:00.25", 1, "12:30:00.2"},  // 2.5 tenths: the half rounds down
        {"12:30:00.251", 1, "12:30:00.3"},
        {"23:59:59.999", 2, "00:00:00"},  // 86400 seconds read as hour 0
        {"10:30:00.250", 3, "10:30:00.25"},
        {"10:30:00.000", 3, "10:30:00"},
        {"9:05:07.25", 2, "09:05:07.25"},
        {"02:00:00+05:00", 0, "02:00:00"},  // the displacement is kept but not printed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextOf(*parsed<CKuvTime>(c.text, c.precision)), c.printed) << c.text;
    }
    // 8713 is kept for a well-formed displacement out of range. Together with the extremes
    // accepted in the TimeZones test, the range runs from -12:59 to +13:00 and is not symmetric.
    struct Refused {
        const char* text;
        EKuvErrorCode raised;
    } refused[] = {{"10:30", 8722},     {"24:00:00", 8722},       {"10:60:00", 8722},
                   {"10:00:60", 8722},  {"10:00:00+13:01", 8713}, {"10:00:00-13:00", 8713},
                   {"10:00:00+x", 8722}};
    for (const Refused& r : refused) {
        CKuvTime time;
        EXPECT_EQ(Raised([&] { time.SetText(r.text, 64); }), r.raised) << r.text;
    }
    // The precision is printed when it differs from the type's default, which is 0 for TIME and 6
    // for TIMESTAMP.
    EXPECT_EQ(TypeName(CKuvTime(0)), "TIME");
    CKuvDayTimeInterval zone(kKuvHourToMinute, 2);
    zone.SetText("05:00", 64);
    EXPECT_EQ(TypeName(CKuvTime(3, zone)), "TIME(3) WITH TIME ZONE");
    EXPECT_EQ(TypeName(CKuvTimestamp(6)), "TIMESTAMP");
    EXPECT_EQ(TypeName(CKuvTimestamp(0)), "TIMESTAMP(0)");
    EXPECT_EQ(Literal(*parsed<CKuvTime>("10:30:00")), "TIME '10:30:00'");
}

// A zoned TIME stores UTC seconds and prints local time with its displacement. Passing an interval
// to the constructor is what makes the type zoned.
TEST(TimeTest, TimeZones) {
    CKuvDayTimeInterval utc(kKuvHourToMinute, 2);
    utc.SetText("00:00", 64);
    CKuvTime morning(utc);
    morning.SetText("10:00:00+05:00", 64);
    EXPECT_EQ(morning.StoredSeconds(), 5 * 3600);
    EXPECT_EQ(TextOf(morning), "10:00:00+05:00");
    CKuvTime early(utc);
    early.SetText("02:00:00+05:00", 64);
    // 02:00 less 5 hours is -3 hours, which wraps to 21:00; a TIME has no date to carry the day
    // into.
    EXPECT_EQ(early.StoredSeconds(), 21 * 3600);
    EXPECT_EQ(TextOf(early), "02:00:00+05:00");
    CKuvTime west(utc);
    west.SetText("10:30:00 -03:30", 64);
    EXPECT_EQ(TextOf(west), "10:30:00-03:30");
    EXPECT_EQ(west.StoredSeconds(), 14 * 3600);
    // The extreme displacements are accepted.
    EXPECT_EQ(Raised([&] { west.SetText("10:00:00+13:00", 64); }), 0);
    EXPECT_EQ(Raised([&] { west.SetText("10:00:00-12:59", 64); }), 0);
    // A new displacement keeps the local time.
    CKuvDayTimeInterval east(kKuvHourToMinute, 2);
    east.SetText("01:00", 64);
    EXPECT_EQ(morning.SetTimeZone(east), 1);
    EXPECT_EQ(TextOf(morning), "10:00:00+01:00");
    // An interval that was never given a value passes although its range is HOUR. The same range
    // holding 1 raises 14091.
    EXPECT_EQ(Raised([&] { morning.SetTimeZone(CKuvDayTimeInterval(kKuvHour)); }), 0);
    CKuvDayTimeInterval hour(kKuvHour);
    hour.SetText("1", 64);
    EXPECT_EQ(Raised([&] { morning.SetTimeZone(hour); }), 14091);
    CKuvDayTimeInterval far(kKuvHourToMinute, 2);
    far.SetText("14:00", 64);
    EXPECT_EQ(Raised([&] { morning.SetTimeZone(far); }), 8713);

    // The binary record carries local fields and the displacement.
    std::uint8_t record[24] = {};
    ASSERT_EQ(early.GetBinary(record, 0, 24), 24);
    EXPECT_EQ(record[12], 5);  // displacement hours
    // Byte 20 holds the local hour 2, not the stored 21, so SetBinaryRecord has to apply the
    // displacement again to get an equal value.
    EXPECT_EQ(record[20], 2);  // local hour
    CKuvTime copy(utc);
    EXPECT_EQ(copy.SetBinaryRecord(record), 1);
    EXPECT_EQ(TextOf(copy), "02:00:00+05:00");
    EXPECT_TRUE(copy.Equal(early));
}

TEST(TimeTest, ArithmeticAndComparisons) {
    auto dt = [](int code, const char* t) { return interval<CKuvDayTimeInterval>(code, t); };
    std::unique_ptr<CKuvTime> result(parsed<CKuvTime>("23:00:00")->AddInterval(*dt(kKuvHour, "2")));
    EXPECT_EQ(TextOf(*result), "01:00:00");
    result.reset(parsed<CKuvTime>("01:00:00")->SubtractInterval(*dt(kKuvHour, "2")));
    EXPECT_EQ(TextOf(*result), "23:00:00");
    // An interval of days is refused with 40971 for a TIME, while hours wrap around midnight in
    // both directions.
    EXPECT_EQ(
        Raised([&] { result.reset(parsed<CKuvTime>("01:00:00")->AddInterval(*dt(kKuvDay, "1"))); }),
        40971);

    // Arithmetic does not round: TIME(0) values 0.4 s apart compare equal, 0.5 s apart not.
    auto base = parsed<CKuvTime>("10:00:00", 0);
    auto near = std::make_unique<CKuvTime>(0), half = std::make_unique<CKuvTime>(0);
    // Copying the stored seconds puts the unrounded 36000.4 and 36000.5 into values of precision
    // 0, so both sides are compared at that precision whatever precision the sum has.
    near->SetStoredSeconds(
        std::unique_ptr<CKuvTime>(base->AddInterval(*dt(kKuvSecond, "0.4")))->StoredSeconds());
    half->SetStoredSeconds(
        std::unique_ptr<CKuvTime>(base->AddInterval(*dt(kKuvSecond, "0.5")))->StoredSeconds());
    EXPECT_TRUE(base->Equal(*near));
    EXPECT_FALSE(base->Equal(*half));
    EXPECT_TRUE(base->LessThan(*half));
    EXPECT_TRUE(half->GreaterOrEqual(*base));
    CKuvTime null_time;
    EXPECT_EQ(base->NotEqual(null_time), 0);

    std::unique_ptr<CKuvDayTimeInterval> diff(
        parsed<CKuvTime>("10:00:00")
            ->Diff(*parsed<CKuvTime>("12:30:00"), CKuvDayTimeInterval(kKuvHourToMinute)));
    // 10:00 minus 12:30 is -150 minutes; the sign applies to the whole interval and the hours take
    // the default four digits.
    EXPECT_EQ(TextOf(*diff), "-0002:30");
}

TEST(TimestampTest, TextsAndParts) {
    auto timestamp = parsed<CKuvTimestamp>("1995-03-07 10:30:00.5+01:00");
    // The type has no time zone, so the displacement is accepted but not printed.
    EXPECT_EQ(TextOf(*timestamp), "1995-03-07 10:30:00.5");
    EXPECT_EQ(Literal(*parsed<CKuvTimestamp>("1995-3-7 9:05:00")),
              "TIMESTAMP '1995-03-07 09:05:00'");
    CKuvTimestamp refused;
    EXPECT_EQ(Raised([&] { refused.SetText("1995-03-07", 64); }), 8722);
    EXPECT_EQ(Raised([&] { refused.SetText("1995-03-07T10:30:00", 64); }), 8722);
    EXPECT_EQ(Raised([&] { refused.SetText("1995-03-07 25:00:00", 64); }), 8722);
    // The last text had a valid date and a bad hour; nothing of it may remain.
    EXPECT_TRUE(refused.IsNull());

    CKuvTimestamp from_date;
    from_date.Assign(*parsed<CKuvDate>("1995-03-07"));
    EXPECT_EQ(TextOf(from_date), "1995-03-07 00:00:00");
    CKuvTimestamp from_time;
    from_time.Assign(*parsed<CKuvTime>("10:00:00"));
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // A TIME assigned to a TIMESTAMP takes the current local date, so the expected year has to
    // come from the clock.
    EXPECT_EQ(from_time.GetYear(), local.tm_year + 1900);
    EXPECT_EQ(from_time.GetHour(), 10);
}

TEST(TimestampTest, ArithmeticCases) {
    auto dt = [](int code, const char* t) { return interval<CKuvDayTimeInterval>(code, t); };
    auto ym = [](int code, const char* t) { return interval<CKuvYearMonthInterval>(code, t); };
    auto t = parsed<CKuvTimestamp>("1995-03-07 23:00:00");
    std::unique_ptr<CKuvTimestamp> result(t->AddDayTimeInterval(*dt(kKuvHour, "2")));
    EXPECT_EQ(TextOf(*result), "1995-03-08 01:00:00");
    result.reset(t->SubtractDayTimeInterval(*dt(kKuvDayToSecond, "1 00:00:01")));
    EXPECT_EQ(TextOf(*result), "1995-03-06 22:59:59");
    auto january = parsed<CKuvTimestamp>("1995-01-31 10:00:00");
    // result keeps its previous timestamp here, since the raise comes before reset; the next
    // addition replaces it.
    EXPECT_EQ(Raised([&] { result.reset(january->AddYearMonthInterval(*ym(kKuvMonth, "1"))); }),
              8712);
    result.reset(january->AddYearMonthInterval(*ym(kKuvYear, "1")));
    EXPECT_EQ(TextOf(*result), "1996-01-31 10:00:00");
    auto last = parsed<CKuvTimestamp>("9999-12-31 23:00:00");
    EXPECT_EQ(Raised([&] { result.reset(last->AddDayTimeInterval(*dt(kKuvHour, "1"))); }), 8712);

    auto later = parsed<CKuvTimestamp>("1995-03-08 01:00:00");
    auto earlier = parsed<CKuvTimestamp>("1995-03-07 23:00:00");
    // The two instants are 2 hours apart across midnight. A template of DAY alone compares the
    // dates and gives 1, while DAY TO MINUTE uses the elapsed time and gives 0 days 02:00.
    struct Diff {
        CKuvDayTimeInterval templ;
        const char* later_minus_earlier;
    } diffs[] = {
        {CKuvDayTimeInterval(kKuvDay), "0001"},
        {CKuvDayTimeInterval(kKuvHour), "0002"},
        {CKuvDayTimeInterval(kKuvMinute), "0120"},
        {CKuvDayTimeInterval(kKuvSecond), "7200"},
        {CKuvDayTimeInterval(kKuvDayToMinute), "0000 02:00"},
        {CKuvDayTimeInterval(kKuvHourToSecond), "0002:00:00"},
    };
    for (Diff& d : diffs) {
        std::unique_ptr<CKuvDayTimeInterval> diff(later->DiffDayTime(*earlier, d.templ));
        EXPECT_EQ(TextOf(*diff), d.later_minus_earlier);
    }
    auto a = parsed<CKuvTimestamp>("1995-03-07 00:00:00");
    auto b = parsed<CKuvTimestamp>("1995-03-08 01:00:00");
    std::unique_ptr<CKuvDayTimeInterval> diff(
        a->DiffDayTime(*b, CKuvDayTimeInterval(kKuvDayToSecond)));
    // The elapsed time is -25 hours, written as a negative 1 day and 1 hour.
    EXPECT_EQ(TextOf(*diff), "-0001 01:00:00");
}

TEST(TimestampTest, TimeZonesNormaliseDateAndTimeTogether) {
    CKuvDayTimeInterval utc(kKuvHourToMinute, 2);
    utc.SetText("00:00", 64);
    CKuvTimestamp east(utc), west(utc);
    east.SetText("1995-03-07 02:00:00+05:00", 64);
    west.SetText("1995-03-07 20:00:00+00:00", 64);
    EXPECT_TRUE(east.LessThan(west));
    EXPECT_TRUE(west.GreaterThan(east));
    // 02:00+05:00 is 21:00 of the day before: 23 hours before 20:00 of the day.
    std::unique_ptr<CKuvDayTimeInterval> diff(
        west.DiffDayTime(east, CKuvDayTimeInterval(kKuvHour)));
    EXPECT_EQ(TextOf(*diff), "0023");
    // In UTC the dates are 7 and 6 March, so the DAY difference is 1 although 23 hours have
    // passed.
    diff.reset(west.DiffDayTime(east, CKuvDayTimeInterval(kKuvDay)));
    EXPECT_EQ(TextOf(*diff), "0001");
    CKuvTimestamp same(utc);
    same.SetText("1995-03-06 21:00:00+00:00", 64);
    EXPECT_TRUE(same.Equal(east));
}

}  // namespace
