// Conversions: datetime texts to the stored form, dbconvert from every source type the back end
// converts (values fetched from the store and hand-made binary forms), and dbdatecrack.
#include <algorithm>
#include <cstring>

#include "platform/endian.h"
#include "standins/dblib/datetime_text.h"
#include "standins/dblib/tests/dblib_fixture.h"

namespace dblib::testing {
namespace {

// Each text is parsed and formatted again, and a null in the second column means that parsing must
// fail. A date without dashes needs exactly eight digits, so 12345 and 199506081 are refused.
// Digits beyond the millisecond are cut and not rounded: 23:59:59.9996 becomes .999, where
// rounding would carry it into the next day. February 29 is accepted in 2000 but not in 1995.
TEST(DatetimeText, EveryFormBecomesTheStoredForm) {
    const struct {
        const char* text;
        const char* stored;  // null: not a datetime
    } cases[] = {
        {"1995-6-8 00:00:00", "1995-06-08 00:00:00.000"},
        {"1900-1-1 10:15:30", "1900-01-01 10:15:30.000"},
        {"19950608 10:15:30.5", "1995-06-08 10:15:30.500"},
        {"19950608", "1995-06-08 00:00:00.000"},
        {"1995-06-08T10:15", "1995-06-08 10:15:00.000"},
        {" 2000-02-29 23:59:59.9996 ", "2000-02-29 23:59:59.999"},
        {"1995-13-01", nullptr},
        {"1995-02-29", nullptr},
        {"1995-6-8 24:00:00", nullptr},
        {"1995-6-8 10:15:30.", nullptr},
        {"12345", nullptr},
        {"199506081", nullptr},
        {"1995-6-8x", nullptr},
        {"it's 1995-6-8", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<DateTimeParts> parts = parse_datetime_text(c.text);
        if (c.stored == nullptr) {
            EXPECT_FALSE(parts.has_value()) << c.text;
        } else {
            // The optional is dereferenced on the next line, so an empty one has to end the test
            // here.
            ASSERT_TRUE(parts.has_value()) << c.text;
            EXPECT_EQ(format_datetime_text(*parts), c.stored) << c.text;
        }
    }
}

TEST(DatetimeText, DayCountsRoundTrip) {
    EXPECT_EQ(days_since_1900(1900, 1, 1), 0);
    EXPECT_EQ(days_since_1900(1899, 12, 31), -1);
    // The hundred years from 1900 hold 36500 days and 24 leap days, as 1900 itself is not a leap
    // year. January and February 2000 add 31 and 29, which makes 36584.
    EXPECT_EQ(days_since_1900(2000, 3, 1), 36584);
    // The range runs from 1735 to beyond the year 9999, so it covers negative counts and many
    // century years. The step of 997 days makes the samples fall on varying months and days.
    for (std::int32_t days = -60000; days < 3000000; days += 997) {
        int year = 0, month = 0, day = 0;
        date_from_days_since_1900(days, year, month, day);
        ASSERT_EQ(days_since_1900(year, month, day), days);
    }
}

using Conversion = DblibTest;

// One value of every server type, fetched through the stand-in and converted as the back end does.
TEST_F(Conversion, FetchedValuesConvertToTheBackEndsTargets) {
    DbProcess* dbproc = open();
    // The columns are numbered in this order from 1 in the checks below: ti is 1, m is 5, sd is 8,
    // d is 9 and b is 10.
    ASSERT_TRUE(run(dbproc,
                    "create table v (ti tinyint NULL, si smallint NULL, i int NULL, r real NULL, "
                    "m money NULL, f float NULL, sm smallmoney NULL, sd smalldatetime NULL, "
                    "d datetime NULL, b bit NULL) "
                    "insert into v values (200, -300, 70000, 1.5, 12.3456, -2.25, -7.5, "
                    "'1995-6-8 10:15:40', '1995-6-8 10:15:30.5', 1)"));
    ASSERT_TRUE(start(dbproc, "select * from v"));
    ASSERT_EQ(dbnextrow(dbproc), DB_REG_ROW);
    // Source type, data and length are all taken from the column itself, so each check also tests
    // that the three agree.
    const auto to_int = [&](int column) {
        DbInt value = 0;
        EXPECT_EQ(
            dbconvert(dbproc, dbcoltype(dbproc, column), dbdata(dbproc, column),
                      dbdatlen(dbproc, column), DB_TYPE_INT, reinterpret_cast<DbByte*>(&value), -1),
            4);
        return value;
    };
    const auto to_float = [&](int column) {
        double value = 0;
        EXPECT_EQ(dbconvert(dbproc, dbcoltype(dbproc, column), dbdata(dbproc, column),
                            dbdatlen(dbproc, column), DB_TYPE_FLOAT,
                            reinterpret_cast<DbByte*>(&value), sizeof value),
                  8);
        return value;
    };
    // dbdatecrack takes the eight-byte form, so a smalldatetime is first widened by dbconvert and
    // both column types share one path.
    const auto to_parts = [&](int column) {
        DbByte datetime[8];
        EXPECT_EQ(dbconvert(dbproc, dbcoltype(dbproc, column), dbdata(dbproc, column),
                            dbdatlen(dbproc, column), DB_TYPE_DATETIME, datetime, 8),
                  8);
        DbDateRec parts{};
        EXPECT_EQ(dbdatecrack(dbproc, &parts, datetime), DB_SUCCEED);
        return parts;
    };
    EXPECT_EQ(dbcoltype(dbproc, 1), DB_TYPE_TINYINT);
    // 200 shows that tinyint is unsigned; read as a signed byte it would be -56.
    EXPECT_EQ(to_int(1), 200);
    EXPECT_EQ(to_int(2), -300);
    EXPECT_EQ(to_int(3), 70000);
    EXPECT_EQ(to_float(4), 1.5);
    // 12.3456 has no exact binary form, so this comparison allows a tiny difference. The other
    // fractions, such as 1.5 and -2.25, are exact and are compared for equality.
    EXPECT_DOUBLE_EQ(to_float(5), 12.3456);
    EXPECT_EQ(to_float(6), -2.25);
    EXPECT_EQ(to_float(7), -7.5);
    const DbDateRec small = to_parts(8);
    // The 40 seconds of 10:15:40 round up to 10:16, which the sum shows as 10 * 100 + 16.
    EXPECT_EQ(small.hour * 100 + small.minute, 1016);  // rounded to the minute
    EXPECT_EQ(small.second, 0);
    const DbDateRec parts = to_parts(9);
    EXPECT_EQ(parts.year, 1995);
    EXPECT_EQ(parts.month, 6);
    EXPECT_EQ(parts.day, 8);
    EXPECT_EQ(parts.hour, 10);
    EXPECT_EQ(parts.minute, 15);
    EXPECT_EQ(parts.second, 30);
    EXPECT_EQ(parts.millisecond, 500);
    // January to May 1995 have 31 + 28 + 31 + 30 + 31 = 151 days, and 8 more give 159.
    EXPECT_EQ(parts.day_of_year, 159);
    // Thursday is 4, so Monday is 1.
    EXPECT_EQ(parts.weekday, 4);  // a Thursday
    EXPECT_EQ(to_int(10), 1);
    EXPECT_TRUE(take_reports().empty());
}

// Without one stored form, '1995-6-8' would sort after '1995-10-1' as text.
TEST_F(Conversion, DatetimeComparisonsFollowTime) {
    DbProcess* dbproc = open();
    ASSERT_TRUE(run(dbproc,
                    "create table t (d datetime NULL) insert into t values ('1995-6-8 00:00:00') "
                    "insert into t values ('19951001 10:15:30.000') "
                    "insert into t values ('1900-1-1 10:15:30')"));
    using Rows = std::vector<std::vector<std::string>>;
    // The date in the condition means midnight, so the row of 1 October at 10:15:30 is later and
    // stays out.
    EXPECT_EQ(rows(dbproc, "select d from t where d < '1995-10-1' order by d"),
              (Rows{{"1900-01-01 10:15:30.000"}, {"1995-06-08 00:00:00.000"}}));
    // The stored value was written as 19951001 with milliseconds and is compared with a dashed
    // text without them. Equality holds only if literals in conditions are brought to the same
    // form as stored values.
    EXPECT_EQ(rows(dbproc, "select DATEPART(month,d) from t where d = '1995-10-01 10:15:30'"),
              (Rows{{"10"}}));
}

// SUBSTRING counts from 1 as Transact-SQL does: a start below 1 shortens the part (the store's
// own substr counts a negative start from the end), characters of a text, bytes of a binary
// (an empty value reads back as one blank).
TEST_F(Conversion, SubstringCountsFromTheFirstCharacter) {
    DbProcess* dbproc = open();
    ASSERT_TRUE(run(dbproc,
                    "create table t (c varchar(10) NULL, b varbinary(4) NULL) "
                    "insert into t values ('h\xc3\xa9llo', 0x0aff01)"));
    using Rows = std::vector<std::vector<std::string>>;
    // A start of -1 with length 3 covers positions -1, 0 and 1, of which only the first character
    // exists, giving h; a start of 0 gives two. The accented letter takes two bytes but counts as
    // one character. Start 9 lies past the end and -5 with length 2 ends before the text, so both
    // give an empty value. A null stays null.
    EXPECT_EQ(rows(dbproc,
                   "select SUBSTRING (c,-1,3), SUBSTRING (c,0,3), SUBSTRING (c,2,2), "
                   "SUBSTRING (c,5,9), SUBSTRING (c,9,2), SUBSTRING (c,-5,2), "
                   "SUBSTRING (b,2,1), SUBSTRING (NULL,1,2) from t"),
              (Rows{{"h", "h\xc3\xa9", "\xc3\xa9l", "o", " ", " ", "FF", "NULL"}}));
    // Emptying the list ensures that the 536 looked for below comes from the negative length.
    take_numbers();
    EXPECT_FALSE(run(dbproc, "select SUBSTRING (c,1,-1) from t"));
    const std::vector<int> numbers = take_numbers();
    // The number is searched for, not compared with the whole list, so other reports beside it are
    // allowed.
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), 536), numbers.end());
}

// Hand-made forms of the variable-size types, which the store's columns do not produce.
TEST_F(Conversion, VariableSizeFormsConvertByTheirLength) {
    DbByte bytes[8];
    DbInt number = 0;
    double real = 0;
    auto* as_int = reinterpret_cast<DbByte*>(&number);
    auto* as_real = reinterpret_cast<DbByte*>(&real);
    // The one-byte form is unsigned, so 0xFE is 254, while the two-byte form below is signed and
    // 0xFFFE is -2. No connection is passed, as these conversions do not need one.
    bytes[0] = 0xFE;
    EXPECT_EQ(dbconvert(nullptr, DB_TYPE_INTN, bytes, 1, DB_TYPE_INT, as_int, 4), 4);
    EXPECT_EQ(number, 254);
    platform::store_le16(bytes, 0xFFFE);
    EXPECT_EQ(dbconvert(nullptr, DB_TYPE_INTN, bytes, 2, DB_TYPE_INT, as_int, 4), 4);
    EXPECT_EQ(number, -2);
    platform::store_le32(bytes, 123456789);
    EXPECT_EQ(dbconvert(nullptr, DB_TYPE_INTN, bytes, 4, DB_TYPE_INT, as_int, 4), 4);
    EXPECT_EQ(number, 123456789);
    // Four bytes hold a single-precision and eight a double-precision number; only the length
    // passed to dbconvert tells them apart.
    platform::store_le32(bytes, std::bit_cast<std::uint32_t>(0.5f));
    EXPECT_EQ(dbconvert(nullptr, DB_TYPE_FLOATN, bytes, 4, DB_TYPE_FLOAT, as_real, 8), 8);
    EXPECT_EQ(real, 0.5);
    platform::store_le64(bytes, std::bit_cast<std::uint64_t>(-3.75));
    EXPECT_EQ(dbconvert(nullptr, DB_TYPE_FLOATN, bytes, 8, DB_TYPE_FLOAT, as_real, 8), 8);
    EXPECT_EQ(real, -3.75);
    // Money counts ten-thousandths, so -25000 stands for -2.5.
    platform::store_le32(bytes, static_cast<std::uint32_t>(-25000));  // smallmoney -2.5
    EXPECT_EQ(dbconvert(nullptr, DB_TYPE_MONEYN, bytes, 4, DB_TYPE_FLOAT, as_real, 8), 8);
    EXPECT_EQ(real, -2.5);
    const std::int64_t money = -50000000000LL;  // -5,000,000
    // The eight-byte form puts the high half first, and each half is little-endian by itself. For
    // -50000000000 the high half is -12 and the low half 1539607552. Writing all eight bytes with
    // store_le64 would swap the halves.
    platform::store_le32(bytes,
                         static_cast<std::uint32_t>(static_cast<std::uint64_t>(money) >> 32));
    platform::store_le32(bytes + 4, static_cast<std::uint32_t>(money));
    EXPECT_EQ(dbconvert(nullptr, DB_TYPE_MONEYN, bytes, 8, DB_TYPE_FLOAT, as_real, 8), 8);
    EXPECT_EQ(real, -5000000.0);
    DbByte datetime[8];
    platform::store_le16(bytes, 1);       // 1900-01-02
    // The short datetime is a 16-bit count of days and a 16-bit count of minutes; 61 minutes are
    // 01:01, so the check below adds up to 2 * 10000 + 1 * 100 + 1 = 20101.
    platform::store_le16(bytes + 2, 61);  // 01:01
    EXPECT_EQ(dbconvert(nullptr, DB_TYPE_DATETIMN, bytes, 4, DB_TYPE_DATETIME, datetime, 8), 8);
    DbDateRec parts{};
    ASSERT_EQ(dbdatecrack(nullptr, &parts, datetime), DB_SUCCEED);
    EXPECT_EQ(parts.day * 10000 + parts.hour * 100 + parts.minute, 20101);
    platform::store_le32(bytes, static_cast<std::uint32_t>(-1));  // 1899-12-31
    // The long form holds signed 32-bit days and then 300ths of a second since midnight, so 300 *
    // 59 is 59 seconds.
    platform::store_le32(bytes + 4, 300 * 59);
    EXPECT_EQ(dbconvert(nullptr, DB_TYPE_DATETIMN, bytes, 8, DB_TYPE_DATETIME, datetime, 8), 8);
    ASSERT_EQ(dbdatecrack(nullptr, &parts, datetime), DB_SUCCEED);
    EXPECT_EQ(parts.year * 10000 + parts.month * 100 + parts.day, 18991231);
    EXPECT_EQ(parts.second, 59);
    EXPECT_TRUE(take_reports().empty());
}

TEST_F(Conversion, UnsupportedOrShortTargetsFail) {
    DbByte bytes[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    DbByte dest[8];
    // Each of the five calls breaks one rule and adds one report: here, text is not accepted as a
    // source for an int.
    EXPECT_EQ(dbconvert(nullptr, DB_TYPE_VARCHAR, bytes, 1, DB_TYPE_INT, dest, 4), -1);
    // The target needs four bytes and only two are offered.
    EXPECT_EQ(dbconvert(nullptr, DB_TYPE_INT, bytes, 4, DB_TYPE_INT, dest, 2), -1);
    // The accepted lengths of this type are 1, 2 and 4; 3 matches no integer.
    EXPECT_EQ(dbconvert(nullptr, DB_TYPE_INTN, bytes, 3, DB_TYPE_INT, dest, 4), -1);
    EXPECT_EQ(dbconvert(nullptr, DB_TYPE_DATETIME, bytes, 8, DB_TYPE_FLOAT, dest, 8), -1);
    // A day has 300 * 86400 = 25920000 units, counted from 0, so this is the first value that is
    // too large. The day count in the first four bytes is still 1 and valid, so the time alone
    // causes the failure.
    platform::store_le32(bytes + 4, 300 * 86400);  // past the end of the day
    EXPECT_EQ(dbconvert(nullptr, DB_TYPE_DATETIME, bytes, 8, DB_TYPE_DATETIME, dest, 8), -1);
    EXPECT_EQ(take_numbers(), std::vector<int>(5, DB_ERR_CONVERSION));
}

}  // namespace
}  // namespace dblib::testing
