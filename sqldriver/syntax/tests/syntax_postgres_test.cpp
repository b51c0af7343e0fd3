// The SQL text of literal and data-type nodes read by PostgreSQL 15: each printed literal, sent
// as SELECT, gives the value our value holds; each printed type name is a type in CAST(NULL AS
// type). What PostgreSQL reads otherwise, or lacks, is listed below with the reason.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sqldriver/syntax/data_type_node.h"
#include "sqldriver/syntax/literal.h"
#include "sqldriver/syntax/tests/literal_check.h"
#include "sqldriver/syntax/tests/node_fixture.h"
#include "sqldriver/tests/support/postgres_suite.h"
#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/date.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/decimal.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/float.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/named_binary.h"
#include "sqldriver/types/numeric.h"
#include "sqldriver/types/real.h"
#include "sqldriver/types/smallint.h"
#include "sqldriver/types/tests/string_fixture.h"
#include "sqldriver/types/time_value.h"
#include "sqldriver/types/timestamp.h"
#include "sqldriver/types/year_month_interval.h"

namespace {

using kuv_syntax_test::LiteralCheck;
using kuv_syntax_test::Sql;

// The check of the literal our value prints.
LiteralCheck check_of(const CKuvValue& value) {
    // The literal receives a clone because SetValue is handed the pointer to keep. The caller's
    // value stays whole and is used again in the next step, where LiteralCheckOf gets both the
    // value and the SQL text printed from its copy.
    CKuvLiteral literal;
    literal.SetValue(value.Clone());
    return kuv_syntax_test::LiteralCheckOf(value, Sql(literal));
}

using kuv_value_test::Of;
using Value = std::unique_ptr<CKuvValue>;

// T needs a constructor that takes a precision, and a SetWithTimeZone method. The zone flag is set
// before the text because the text ends in a displacement such as +05:30, which belongs to a zoned
// value. The length is counted from the text itself, so callers pass just the string and the
// number of fraction digits.
template <class T>
Value zoned(const char* text, int precision) {
    auto value = std::make_unique<T>(precision);
    value->SetWithTimeZone(1);
    value->SetText(text, static_cast<int>(std::string(text).size()));
    return value;
}

std::vector<Value> literal_values() {
    std::vector<Value> values;
    // The braced list holds makers, not finished values: the elements of an initializer list are
    // const, so a unique_ptr could not be moved out of it. All elements must also have one common
    // type, which is why values that do not come from Of are added after the loop.
    for (const auto& make : {Of<CKuvNumeric>("3.5", 5u, 2u),
                             Of<CKuvNumeric>("-123456.789", 12u, 3u),
                             Of<CKuvDecimal>("-2.5", 8u, 1u),
                             Of<CKuvInteger>("2147483647"),
                             Of<CKuvSmallint>("-7"),
                             Of<CKuvFloat>("1.5", 10u),
                             Of<CKuvReal>("0.25"),
                             Of<CKuvDouble>("0.1"),
                             Of<CKuvDouble>("1e300"),
                             Of<CKuvDouble>("-2.5e-300"),
                             Of<CKuvCharString>("It's", 5u),
                             Of<CKuvCharString>("a''b", 4u),
                             Of<CKuvCharString>("", 3u),
                             Of<CKuvDate>("2024-02-29"),
                             Of<CKuvDate>("0001-01-01"),
                             Of<CKuvTime>("23:59:59"),
                             Of<CKuvTime>("12:34:56.125", 3),
                             Of<CKuvTimestamp>("2024-02-29 12:34:56.5"),
                             Of<CKuvTimestamp>("1999-12-31 23:59:59", 0),
                             Of<CKuvYearMonthInterval>("5", kKuvYear),
                             Of<CKuvYearMonthInterval>("14", kKuvMonth),
                             Of<CKuvYearMonthInterval>("1-2", kKuvYearToMonth),
                             Of<CKuvDayTimeInterval>("3", kKuvDay),
                             Of<CKuvDayTimeInterval>("4", kKuvHour),
                             Of<CKuvDayTimeInterval>("5", kKuvMinute),
                             Of<CKuvDayTimeInterval>("6", kKuvSecond),
                             Of<CKuvDayTimeInterval>("3 4", kKuvDayToHour),
                             Of<CKuvDayTimeInterval>("3 4:05", kKuvDayToMinute),
                             Of<CKuvDayTimeInterval>("3 4:05:06", kKuvDayToSecond),
                             Of<CKuvDayTimeInterval>("4:05", kKuvHourToMinute),
                             Of<CKuvDayTimeInterval>("4:05:06", kKuvHourToSecond),
                             Of<CKuvDayTimeInterval>("5:06", kKuvMinuteToSecond)}) {
        values.push_back(make());
    }
    // This string begins and ends with a blank and contains quotes, so the test shows both that
    // outer blanks survive the round trip and that inner quotes are escaped. The fixture returns
    // the string itself and not a maker, hence the separate push_back.
    auto varying = std::make_unique<CKuvCharString>(kuv_string_test::Varying(" x 'y' "));
    values.push_back(std::move(varying));
    // Three bits do not fill a hexadecimal digit, while the next value, 00011111, fills two and
    // starts with zeros. Both lengths and the leading zeros must come back from PostgreSQL bit for
    // bit.
    values.push_back(std::make_unique<CKuvBitString>(kuv_string_test::Bits("101")));
    values.push_back(std::make_unique<CKuvBitString>(kuv_string_test::Bits("00011111")));
    values.push_back(std::make_unique<CKuvBitString>(kuv_string_test::Bits("1100", 16, true)));
    // PostgreSQL reads the time-zone displacement of TIME '…+hh:mm' and TIMESTAMP '…+hh:mm' as
    // noise (its TIME and TIMESTAMP have no time zone): the local fields are what it keeps.
    values.push_back(zoned<CKuvTime>("12:34:56+05:30", 0));
    // The precision 2 fits the two fraction digits of .25. The displacement is negative here and
    // positive in the line before, and in both cases the clock fields are expected back unshifted.
    values.push_back(zoned<CKuvTimestamp>("2024-02-29 12:34:56.25-08:00", 2));
    return values;
}

// Printed forms that PostgreSQL does not have: it must refuse them.
struct Lacking {
    // A function builds the value when the test asks for it, so the table owns no values. The
    // reason beside it is printed when PostgreSQL accepts the form after all.
    std::function<Value()> make;
    const char* why;
};

// In the first form the minus of -1-2 is printed outside the quoted string. In the second, a count
// of five digits, 12345, needs the leading precision 5, and PostgreSQL's grammar takes no
// precision after DAY. If a later server accepts one of these, it belongs in literal_values.
std::vector<Lacking> lacking_literals() {
    return {
        {[] { return Of<CKuvYearMonthInterval>("-1-2", kKuvYearToMonth)(); },
         "a sign before the interval string"},
        {[] { return Of<CKuvDayTimeInterval>("12345", kKuvDay, 5)(); },
         "a leading field precision"},
    };
}

class SyntaxPostgresTest : public PostgresSuite<> {
  protected:
    // The one value the query answers ("NULL" for NULL, any text quoted), or "error
    // <SQLSTATE>".
    static std::string answer(const std::string& query) {
        // The error state is looked at first, then the shape, and last the value, because
        // rows[0][0] may be read just when there is one row with one column. An empty or wider
        // result becomes the text "not one value", which fails the caller's comparison instead of
        // reading out of bounds.
        const PostgresRows result = Cluster().QueryRows(query);
        if (!result.sqlstate.empty()) return "error " + result.sqlstate;
        if (result.rows.size() != 1 || result.rows[0].size() != 1) return "not one value";
        // The quotes are put around the text as it is, without doubling inner ones: It's is
        // answered as 'It's'. They keep the text NULL, answered with quotes, apart from a real
        // NULL, answered without.
        return result.rows[0][0] ? "'" + *result.rows[0][0] + "'" : "NULL";
    }
};

// The shared helper's rows: NULL apart from every text, escapes undone, errors by SQLSTATE.
TEST_F(SyntaxPostgresTest, TheClusterTellsNullFromText) {
    // After C++ unescaping, the third column is E'\\N', which is the two characters \N, the mark
    // for NULL in PostgreSQL's COPY text format. The fourth holds a tab, a newline and a
    // backslash. A helper that splits or unescapes its output carelessly would confuse these with
    // NULL or with column and row ends.
    const PostgresRows rows = Cluster().QueryRows(
        "SELECT NULL, 'NULL', E'\\\\N', E'a\\tb\\nc\\\\', '' UNION ALL SELECT '1', NULL, 'x', 'y', "
        "'z'");
    ASSERT_EQ(rows.sqlstate, "");
    // This is an ASSERT because the lines below index rows 0 and 1, and a shorter result must stop
    // the test here.
    ASSERT_EQ(rows.rows.size(), 2u);
    using Row = std::vector<std::optional<std::string>>;
    EXPECT_EQ(rows.rows[0], (Row{std::nullopt, "NULL", "\\N", "a\tb\nc\\", ""}));
    EXPECT_EQ(rows.rows[1], (Row{"1", std::nullopt, "x", "y", "z"}));
    // 22012 is the SQLSTATE for division by zero. The next check shows the other case without
    // rows: a query that succeeds and finds nothing.
    EXPECT_EQ(Cluster().QueryRows("SELECT 1 / 0").sqlstate, "22012");
    EXPECT_EQ(Cluster().QueryRows("SELECT 1 WHERE false").rows.size(), 0u);
}

TEST_F(SyntaxPostgresTest, PrintedLiteralsReadAsTheirValues) {
    for (const Value& value : literal_values()) {
        const LiteralCheck check = check_of(*value);
        // answer() wraps text in quotes, so the expected text gets the same quotes before the two
        // are compared. A NULL or an error can then never equal it.
        EXPECT_EQ(answer(check.query), "'" + check.ours + "'") << check.query;
    }
    for (const Lacking& form : lacking_literals()) {
        const LiteralCheck check = check_of(*form.make());
        // rfind with position 0 can match at the start alone, so this asks whether the answer
        // begins with "error ". Any SQLSTATE will do. A returned value cannot pass by accident,
        // since its answer starts with a quote.
        EXPECT_EQ(answer(check.query).rfind("error ", 0), 0u) << check.query << ": " << form.why;
    }
}

TEST_F(SyntaxPostgresTest, PrintedTypeNamesAreTypes) {
    // The lambda returns the pointer it was given, so a varying string can be built inside the
    // braced list below.
    const auto varying = [](CKuvCharString* v) {
        v->SetVarying();
        return v;
    };
    auto* national = new CKuvCharString(3);
    national->SetNational();
    // Several classes appear both without arguments and with a length, precision or scale, since
    // each way of building them may print a different name. Nothing in this test deletes these
    // objects: each is handed to the node of its own loop turn.
    std::vector<CKuvValue*> types = {new CKuvCharString,
                                     new CKuvCharString(5),
                                     varying(new CKuvCharString(20)),
                                     national,
                                     new CKuvNumeric,
                                     new CKuvNumeric(5, 2),
                                     new CKuvDecimal(8, 1),
                                     new CKuvInteger,
                                     new CKuvSmallint,
                                     new CKuvFloat,
                                     new CKuvFloat(10),
                                     new CKuvReal,
                                     new CKuvDouble,
                                     new CKuvDate,
                                     new CKuvTime,
                                     new CKuvTime(3),
                                     new CKuvTimestamp,
                                     new CKuvTimestamp(0),
                                     new CKuvBitString(4)};
    auto* varbit = new CKuvBitString(16);
    varbit->SetVarying();
    types.push_back(varbit);
    // A braced list in a loop needs elements of one type, so the two TIME types share this loop
    // and the TIMESTAMP is set up by itself afterwards.
    for (auto* zoned_type : {new CKuvTime(2), new CKuvTime(0)}) {
        zoned_type->SetWithTimeZone(1);
        types.push_back(zoned_type);
    }
    auto* zoned_stamp = new CKuvTimestamp(2);
    zoned_stamp->SetWithTimeZone(1);
    types.push_back(zoned_stamp);
    // The loop relies on the interval codes being consecutive from kKuvYear to kKuvMinuteToSecond.
    // Three of them make a year-month interval and the rest a day-time one, so a new year-month
    // code within the range must also be added to the condition below.
    for (int code = kKuvYear; code <= kKuvMinuteToSecond; ++code) {
        const bool year_month = code == kKuvYear || code == kKuvMonth || code == kKuvYearToMonth;
        // The cast gives both branches of the conditional the common type CKuvValue*. Without it
        // the two unrelated pointer types would not compile.
        types.push_back(year_month ? static_cast<CKuvValue*>(new CKuvYearMonthInterval(code))
                                   : new CKuvDayTimeInterval(code));
    }
    // This type's name must still be accepted with the arguments 4 and 3, whereas the 5 given to
    // the kKuvDay type further down makes a name that PostgreSQL refuses.
    types.push_back(new CKuvDayTimeInterval(kKuvDayToSecond, 4, 3));
    for (CKuvValue* type : types) {
        CKuvDataTypeNode node;
        node.SetType(type);
        const std::string name = Sql(node);
        // Casting NULL leaves no value to convert, so the answer depends on the type name alone:
        // NULL if PostgreSQL knows the type, an error if it does not.
        EXPECT_EQ(answer("SELECT CAST(NULL AS " + name + ")"), "NULL") << name;
    }

    // Forms PostgreSQL lacks: a named binary type, a character set on a type, an interval
    // field's leading precision.
    auto* named = new CKuvNamedBinary;
    named->SetName("BLOB");
    auto* in_set = new CKuvCharString(5);
    in_set->SetCharacterSet(CKuvUcStr("ascii"));
    // The casts bring three different classes to one pointer type, as the braced list requires.
    for (CKuvValue* type : {static_cast<CKuvValue*>(named), static_cast<CKuvValue*>(in_set),
                            static_cast<CKuvValue*>(new CKuvDayTimeInterval(kKuvDay, 5))}) {
        CKuvDataTypeNode node;
        node.SetType(type);
        const std::string name = Sql(node);
        EXPECT_EQ(answer("SELECT CAST(NULL AS " + name + ")").rfind("error ", 0), 0u) << name;
    }
}

}  // namespace
