// The operator objects: a family x operator table of comparisons (NULL operands and foreign
// kinds included), and the arithmetic and concatenation results of each class.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "sqldriver/types/arith_ops.h"
#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/compare_ops.h"
#include "sqldriver/types/concat_ops.h"
#include "sqldriver/types/date.h"
#include "sqldriver/types/datetime_errors.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/interval.h"
#include "sqldriver/types/named_binary.h"
#include "sqldriver/types/number_limits.h"
#include "sqldriver/types/numeric.h"
#include "sqldriver/types/operand.h"
#include "sqldriver/types/row_value.h"
#include "sqldriver/types/smallint.h"
#include "sqldriver/types/tests/string_fixture.h"
#include "sqldriver/types/tests/value_maker.h"
#include "sqldriver/types/time_value.h"
#include "sqldriver/types/timestamp.h"
#include "sqldriver/types/year_month_interval.h"

namespace {

using kuv_value_test::Literal;
using kuv_value_test::Of;
using kuv_value_test::Value;
using kuv_value_test::VaryingOf;
using kuv_value_test::ZonedTimeOf;

// The six objects of a family, in the order > >= = <= < <>.
using Family = std::array<std::unique_ptr<CKuvCompareOp>, 6>;

// The template arguments have to come in the order of the array, because the tests match an
// operator to its expected answer by position alone. Two swapped arguments would still compile,
// since each object is held through its base class.
template <class G, class GE, class E, class LE, class L, class NE>
Family Six() {
    return {std::make_unique<G>(),  std::make_unique<GE>(), std::make_unique<E>(),
            std::make_unique<LE>(), std::make_unique<L>(),  std::make_unique<NE>()};
}

// Each call builds six new operator objects. The comparison table stores this function and its
// siblings by name, so a family comes into being when its row runs.
Family Numeric() {
    return Six<CKuvNumericGreaterOp, CKuvNumericGreaterEqualOp, CKuvNumericEqualOp,
               CKuvNumericLessEqualOp, CKuvNumericLessOp, CKuvNumericNotEqualOp>();
}
Family Char() {
    return Six<CKuvCharGreaterOp, CKuvCharGreaterEqualOp, CKuvCharEqualOp, CKuvCharLessEqualOp,
               CKuvCharLessOp, CKuvCharNotEqualOp>();
}
Family Datetime() {
    return Six<CKuvDatetimeGreaterOp, CKuvDatetimeGreaterEqualOp, CKuvDatetimeEqualOp,
               CKuvDatetimeLessEqualOp, CKuvDatetimeLessOp, CKuvDatetimeNotEqualOp>();
}
Family Interval() {
    return Six<CKuvIntervalGreaterOp, CKuvIntervalGreaterEqualOp, CKuvIntervalEqualOp,
               CKuvIntervalLessEqualOp, CKuvIntervalLessOp, CKuvIntervalNotEqualOp>();
}
Family Bit() {
    return Six<CKuvBitGreaterOp, CKuvBitGreaterEqualOp, CKuvBitEqualOp, CKuvBitLessEqualOp,
               CKuvBitLessOp, CKuvBitNotEqualOp>();
}

// Returns a maker, not a value, so that each call yields a new bit string. Null digits skip the
// setting and leave the value NULL. The lambda copies the pointer and not the characters, so the
// digits must outlive the maker, as string literals do.
std::function<Value()> BitsOf(const char* digits) {
    return [=] {
        auto* value = new CKuvBitString(8);
        value->SetVarying();
        if (digits) value->SetBinaryDigits(digits, static_cast<int>(std::strlen(digits)), nullptr);
        return Value(value);
    };
}

// The operators take numbers and character strings by the value's own answer: it must agree
// with the class of every kind of value.
TEST(OperandTest, NumbersAndStringsAreToldByTheirOwnAnswer) {
    // One value of each kind, numbers first. They may stay unset, because the question is which
    // class they belong to and not what they hold.
    std::vector<std::unique_ptr<CKuvValue>> values;
    // release() hands the number over to a pointer of the common base class, so that one list can
    // own all the kinds.
    for (auto& number : kuv_value_test::EveryNumberClass()) values.emplace_back(number.release());
    values.emplace_back(new CKuvCharString(5));
    values.emplace_back(new CKuvBitString(8));
    values.emplace_back(new CKuvDate);
    values.emplace_back(new CKuvTime);
    values.emplace_back(new CKuvTimestamp);
    values.emplace_back(new CKuvYearMonthInterval(kKuvYearToMonth));
    values.emplace_back(new CKuvDayTimeInterval(kKuvDayToSecond));
    values.emplace_back(new CKuvIntervalQualifier);
    values.emplace_back(new CKuvNamedBinary);
    values.emplace_back(new CKuvRowValue(2));
    for (const auto& value : values) {
        const CKuvValue* v = value.get();
        // Comparing the pointers checks both directions: a number that is not recognised gives
        // null against an address, and a foreign kind taken for a number gives an address against
        // null.
        EXPECT_EQ(KuvOperandAs<CKuvNumber>(v), dynamic_cast<const CKuvNumber*>(v))
            << v->GetTypeCode();
        EXPECT_EQ(KuvOperandAs<CKuvCharString>(v), dynamic_cast<const CKuvCharString*>(v))
            << v->GetTypeCode();
    }
    // A null operand has to give null as well, since an operator without a right operand is handed
    // a null pointer.
    EXPECT_EQ(KuvOperandAs<CKuvNumber>(nullptr), nullptr);
    EXPECT_EQ(KuvOperandAs<CKuvCharString>(nullptr), nullptr);
}

// A row holds makers in place of finished objects, so that the table can be copied from an
// initializer list and each row gets its own family and operands.
struct CompareCase {
    const char* what;
    std::function<Family()> family;
    std::function<Value()> left, right;
    std::array<int, 6> expected;  // > >= = <= < <>
};

TEST(CompareOpTest, FamilyByOperatorTable) {
    // Each pattern lists the answers in the order > >= = <= < <>. For 3 against 2.5 the operators
    // >, >= and <> answer 1 and the others 0.
    constexpr std::array<int, 6> greater{1, 1, 0, 0, 0, 1};
    constexpr std::array<int, 6> less{0, 0, 0, 1, 1, 1};
    constexpr std::array<int, 6> equal{0, 1, 1, 1, 0, 0};
    // With a NULL operand <> answers 0 too, so a 0 from = does not mean that the operands differ.
    constexpr std::array<int, 6> none{0, 0, 0, 0, 0, 0};
    // Operands of the wrong kind are reported by the answer -1, not by raising an error.
    constexpr std::array<int, 6> foreign{-1, -1, -1, -1, -1, -1};
    // Values count, not their notation. 1.004 stays greater than 1.0 although the right side has
    // scale 2. The blanks that pad 'a' to three characters are ignored. 10:00 at +05:00 and 07:00
    // at +02:00 are both 05:00 UTC, hence equal. 1-2 YEAR TO MONTH is 12 + 2 = 14 months, and one
    // day is 24 hours, less than 25. Two intervals are foreign to each other when one counts
    // months and the other days.
    const CompareCase cases[] = {
        {"3 ? 2.5", Numeric, Of<CKuvInteger>("3"), Of<CKuvDouble>("2.5"), greater},
        {"-1 ? 1", Numeric, Of<CKuvSmallint>("-1"), Of<CKuvInteger>("1"), less},
        {"1.00 ? 1 within half a unit", Numeric, Of<CKuvNumeric>("1.004", 6u, 3u),
         Of<CKuvNumeric>("1.0", 6u, 2u), greater},
        {"NUMERIC 1.00 ? INTEGER 1", Numeric, Of<CKuvNumeric>("1.00", 6u, 2u), Of<CKuvInteger>("1"),
         equal},
        {"NULL ? 1", Numeric, Of<CKuvInteger>(nullptr), Of<CKuvInteger>("1"), none},
        {"1 ? NULL", Numeric, Of<CKuvInteger>("1"), Of<CKuvDouble>(nullptr), none},
        {"number ? text", Numeric, Of<CKuvInteger>("1"), VaryingOf(10, "1"), foreign},
        {"'abd' ? 'abc'", Char, VaryingOf(10, "abd"), VaryingOf(10, "abc"), greater},
        {"'a' padded ? 'a'", Char, Of<CKuvCharString>("a", 3u), VaryingOf(10, "a"), equal},
        {"'' ? 'a'", Char, VaryingOf(10, ""), VaryingOf(10, "a"), less},
        {"NULL ? 'a'", Char, VaryingOf(10, nullptr), VaryingOf(10, "a"), none},
        {"'a' ? NULL", Char, VaryingOf(10, "a"), Of<CKuvCharString>(nullptr, 3u), none},
        {"DATE", Datetime, Of<CKuvDate>("2000-01-02"), Of<CKuvDate>("2000-01-01"), greater},
        {"TIME", Datetime, Of<CKuvTime>("10:00:00", 0), Of<CKuvTime>("10:00:01", 0), less},
        {"TIME WITH TIME ZONE, one moment", Datetime, ZonedTimeOf("10:00:00+05:00"),
         ZonedTimeOf("07:00:00+02:00"), equal},
        {"TIMESTAMP", Datetime, Of<CKuvTimestamp>("2000-01-01 00:00:00", 0),
         Of<CKuvTimestamp>("1999-12-31 23:59:59", 0), greater},
        {"NULL DATE", Datetime, Of<CKuvDate>(nullptr), Of<CKuvDate>("2000-01-01"), none},
        {"datetime code 0", Datetime, Of<CKuvInteger>("1"), Of<CKuvDate>("2000-01-01"), foreign},
        {"DATE ? TIME", Datetime, Of<CKuvDate>("2000-01-01"), Of<CKuvTime>("10:00:00", 0), foreign},
        {"YEAR TO MONTH", Interval, Of<CKuvYearMonthInterval>("1-2", kKuvYearToMonth, 4),
         Of<CKuvYearMonthInterval>("14", kKuvMonth, 4), equal},
        {"DAY TO SECOND", Interval, Of<CKuvDayTimeInterval>("1 00:00:00", kKuvDayToSecond, 4, 0),
         Of<CKuvDayTimeInterval>("25", kKuvHour, 4, 0), less},
        {"NULL interval", Interval, Of<CKuvDayTimeInterval>(nullptr, kKuvDay, 4, 0),
         Of<CKuvDayTimeInterval>("1", kKuvDay, 4, 0), none},
        {"not an interval", Interval, Of<CKuvInteger>("1"), Of<CKuvInteger>("1"), foreign},
        {"year-month ? day-time", Interval, Of<CKuvYearMonthInterval>("1", kKuvYear, 4),
         Of<CKuvDayTimeInterval>("1", kKuvDay, 4, 0), foreign},
        {"B'101' ? B'100'", Bit, BitsOf("101"), BitsOf("100"), greater},
        {"B'10' ? B'10'", Bit, BitsOf("10"), BitsOf("10"), equal},
        {"NULL bits", Bit, BitsOf(nullptr), BitsOf("1"), none},
    };
    for (const CompareCase& c : cases) {
        const Family family = c.family();
        const Value left = c.left();
        const Value right = c.right();
        std::array<int, 6> got{};
        for (int op = 0; op < 6; ++op) {
            // Raised must give 0 in the foreign and NULL rows as well: Compare states those
            // outcomes in its return value.
            EXPECT_EQ(Raised([&] { got[op] = family[op]->Compare(*left, *right); }), 0) << c.what;
        }
        // The six answers are compared as one array, so a failure shows the whole pattern of the
        // row.
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

// The result of an Apply as a literal, or the code it raised.
struct Outcome {
    // Taken from the result object after the call, even if the call raised, so a row also fixes
    // what an error leaves behind.
    std::string literal;
    // 0 when nothing was raised.
    EKuvErrorCode raised;
    bool operator==(const Outcome&) const = default;
};

// Lets a failed comparison print both parts in readable form.
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << o.literal << " / " << o.raised;
}

// The result maker matters as much as the operands: its class and fields decide the form of the
// answer, as when 1 DAY minus 1 HOUR goes into an HOUR interval and gives 23.
struct ArithCase {
    const char* what;
    std::function<std::unique_ptr<CKuvArithOp>()> op;
    std::function<Value()> result, left, right;  // a null right maker: no right operand
    Outcome expected;
};

// Names an operator class in the table without creating an object. The unique_ptr to Op turns into
// one to the base class when the std::function returns it.
template <class Op>
std::function<std::unique_ptr<CKuvArithOp>()> Arith() {
    return [] { return std::make_unique<Op>(); };
}

// Errors leave different traces. 7 / 0 raises with the left operand 7 already in the result, while
// 1 DAY / 0 leaves NULL. A NULL operand raises nothing and makes the result NULL, even over the 5
// days preset in the row 1 DAY * NULL. A left operand that is no datetime also raises nothing, but
// there the preset 1990-05-05 stays.
TEST(ArithOpTest, ResultsOfEachClass) {
    // This is a maker, so the rows that share it still get a NULL DOUBLE of their own.
    const auto dbl = Of<CKuvDouble>(nullptr);
    // TIME wraps at midnight: 23:00 plus 2 hours is 01:00. A month added to January 31 would give
    // February 31, so it raises an overflow and no nearby day is chosen. Intervals scale by their
    // full value and then fit the result: 3 hours * 2.7 is 8.1 hours, or 8:06:00, and 3 hours /
    // 0.4 is 7.5 hours, or 7:30. Month counts lose their fraction: 10 * 1.55 is 15.5 and gives 15.
    const ArithCase cases[] = {
        {"2 + 3",
         Arith<CKuvNumericAddOp>(),
         dbl,
         Of<CKuvInteger>("2"),
         Of<CKuvSmallint>("3"),
         {"5", 0}},
        {"2 - 3.5",
         Arith<CKuvNumericSubtractOp>(),
         dbl,
         Of<CKuvInteger>("2"),
         Of<CKuvNumeric>("3.5", 4u, 1u),
         {"-1.5", 0}},
        {"2.5 * 4",
         Arith<CKuvNumericMultiplyOp>(),
         dbl,
         Of<CKuvDouble>("2.5"),
         Of<CKuvInteger>("4"),
         {"10", 0}},
        {"7 / 2",
         Arith<CKuvNumericDivideOp>(),
         dbl,
         Of<CKuvInteger>("7"),
         Of<CKuvInteger>("2"),
         {"3.5", 0}},
        {"7 / 0",
         Arith<CKuvNumericDivideOp>(),
         dbl,
         Of<CKuvInteger>("7"),
         Of<CKuvInteger>("0"),
         {"7", kKuvErrDivisionByZero}},
        {"NULL + 1",
         Arith<CKuvNumericAddOp>(),
         dbl,
         Of<CKuvInteger>(nullptr),
         Of<CKuvInteger>("1"),
         {"null", 0}},
        {"1 + NULL",
         Arith<CKuvNumericAddOp>(),
         dbl,
         Of<CKuvInteger>("1"),
         Of<CKuvInteger>(nullptr),
         {"null", 0}},
        {"- 5 without a right operand",
         Arith<CKuvNumericNegateOp>(),
         dbl,
         Of<CKuvInteger>("5"),
         nullptr,
         {"-5", 0}},
        {"- NULL",
         Arith<CKuvNumericNegateOp>(),
         dbl,
         Of<CKuvInteger>(nullptr),
         nullptr,
         {"null", 0}},
        {"DATE + 1 DAY",
         Arith<CKuvDatetimeAddOp>(),
         Of<CKuvDate>(nullptr),
         Of<CKuvDate>("2000-01-31"),
         Of<CKuvDayTimeInterval>("1", kKuvDay, 4, 0),
         {"DATE '2000-02-01'", 0}},
        {"DATE + 1 MONTH",
         Arith<CKuvDatetimeAddOp>(),
         Of<CKuvDate>(nullptr),
         Of<CKuvDate>("2000-01-15"),
         Of<CKuvYearMonthInterval>("1", kKuvMonth, 4),
         {"DATE '2000-02-15'", 0}},
        {"DATE - 1 YEAR",
         Arith<CKuvDatetimeSubtractOp>(),
         Of<CKuvDate>(nullptr),
         Of<CKuvDate>("2000-02-28"),
         Of<CKuvYearMonthInterval>("1", kKuvYear, 4),
         {"DATE '1999-02-28'", 0}},
        {"TIME + 2 HOUR",
         Arith<CKuvDatetimeAddOp>(),
         Of<CKuvTime>(nullptr, 0),
         Of<CKuvTime>("23:00:00", 0),
         Of<CKuvDayTimeInterval>("2", kKuvHour, 4, 0),
         {"TIME '01:00:00'", 0}},
        {"TIMESTAMP - 1 DAY",
         Arith<CKuvDatetimeSubtractOp>(),
         Of<CKuvTimestamp>(nullptr, 0),
         Of<CKuvTimestamp>("2000-03-01 12:00:00", 0),
         Of<CKuvDayTimeInterval>("1", kKuvDay, 4, 0),
         {"TIMESTAMP '2000-02-29 12:00:00'", 0}},
        {"TIMESTAMP + 1 MONTH",
         Arith<CKuvDatetimeAddOp>(),
         Of<CKuvTimestamp>(nullptr, 0),
         Of<CKuvTimestamp>("2000-01-31 12:00:00", 0),
         Of<CKuvYearMonthInterval>("1", kKuvMonth, 4),
         {"null", kKuvErrDatetimeOverflow}},
        {"datetime code 0 leaves the result",
         Arith<CKuvDatetimeAddOp>(),
         Of<CKuvDate>("1990-05-05"),
         Of<CKuvInteger>("1"),
         Of<CKuvDayTimeInterval>("1", kKuvDay, 4, 0),
         {"DATE '1990-05-05'", 0}},
        {"1-2 + 3 MONTH",
         Arith<CKuvIntervalAddOp>(),
         Of<CKuvYearMonthInterval>(nullptr, kKuvYearToMonth, 4),
         Of<CKuvYearMonthInterval>("1-2", kKuvYearToMonth, 4),
         Of<CKuvYearMonthInterval>("3", kKuvMonth, 4),
         {"INTERVAL '0001-05' YEAR TO MONTH", 0}},
        {"1 DAY - 1 HOUR into HOUR",
         Arith<CKuvIntervalSubtractOp>(),
         Of<CKuvDayTimeInterval>(nullptr, kKuvHour, 4, 0),
         Of<CKuvDayTimeInterval>("1", kKuvDay, 4, 0),
         Of<CKuvDayTimeInterval>("1", kKuvHour, 4, 0),
         {"INTERVAL '0023' HOUR", 0}},
        {"3 HOUR * 2.7",
         Arith<CKuvIntervalMultiplyOp>(),
         Of<CKuvDayTimeInterval>(nullptr, kKuvHourToSecond, 4, 0),
         Of<CKuvDayTimeInterval>("3", kKuvHour, 4, 0),
         Of<CKuvDouble>("2.7"),
         {"INTERVAL '0008:06:00' HOUR TO SECOND", 0}},
        {"3 HOUR / 0.4",
         Arith<CKuvIntervalDivideOp>(),
         Of<CKuvDayTimeInterval>(nullptr, kKuvHourToMinute, 4, 0),
         Of<CKuvDayTimeInterval>("3", kKuvHour, 4, 0),
         Of<CKuvDouble>("0.4"),
         {"INTERVAL '0007:30' HOUR TO MINUTE", 0}},
        {"10 MONTH * 1.5",
         Arith<CKuvIntervalMultiplyOp>(),
         Of<CKuvYearMonthInterval>(nullptr, kKuvMonth, 4),
         Of<CKuvYearMonthInterval>("10", kKuvMonth, 4),
         Of<CKuvDouble>("1.55"),
         {"INTERVAL '0015' MONTH", 0}},
        {"10 MONTH / 3",
         Arith<CKuvIntervalDivideOp>(),
         Of<CKuvYearMonthInterval>(nullptr, kKuvMonth, 4),
         Of<CKuvYearMonthInterval>("10", kKuvMonth, 4),
         Of<CKuvInteger>("3"),
         {"INTERVAL '0003' MONTH", 0}},
        {"1 DAY / 0",
         Arith<CKuvIntervalDivideOp>(),
         Of<CKuvDayTimeInterval>(nullptr, kKuvDay, 4, 0),
         Of<CKuvDayTimeInterval>("1", kKuvDay, 4, 0),
         Of<CKuvInteger>("0"),
         {"null", kKuvErrDivisionByZero}},
        {"1 DAY * NULL",
         Arith<CKuvIntervalMultiplyOp>(),
         Of<CKuvDayTimeInterval>("5", kKuvDay, 4, 0),
         Of<CKuvDayTimeInterval>("1", kKuvDay, 4, 0),
         Of<CKuvInteger>(nullptr),
         {"null", 0}},
        {"- 2 DAY",
         Arith<CKuvIntervalNegateOp>(),
         Of<CKuvDayTimeInterval>(nullptr, kKuvDay, 4, 0),
         Of<CKuvDayTimeInterval>("2", kKuvDay, 4, 0),
         nullptr,
         {"INTERVAL -'0002' DAY", 0}},
        {"- (-1-6)",
         Arith<CKuvIntervalNegateOp>(),
         Of<CKuvYearMonthInterval>(nullptr, kKuvYearToMonth, 4),
         Of<CKuvYearMonthInterval>("-1-6", kKuvYearToMonth, 4),
         nullptr,
         {"INTERVAL '0001-06' YEAR TO MONTH", 0}},
        {"number + text",
         Arith<CKuvNumericAddOp>(),
         dbl,
         Of<CKuvInteger>("1"),
         VaryingOf(10, "1"),
         {"null", kKuvErrInvalidArguments}},
    };
    for (const ArithCase& c : cases) {
        const std::unique_ptr<CKuvArithOp> op = c.op();
        const Value result = c.result();
        const Value left = c.left();
        // Calling an empty std::function would throw, so the missing maker is tested first. Apply
        // then receives a null pointer, which the negations expect.
        const Value right = c.right ? c.right() : nullptr;
        CKuvValue* answered = nullptr;
        const EKuvErrorCode raised =
            Raised([&] { answered = &op->Apply(*result, *left, right.get()); });
        if (!raised) {
            EXPECT_EQ(answered, result.get()) << c.what;
        }
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        EXPECT_EQ((Outcome{Literal(*result), raised}), c.expected) << c.what;
    }
}

TEST(ArithOpTest, TheResultMayBeTheLeftOperand) {
    CKuvDouble sum;
    sum.SetDouble(1.5);
    CKuvInteger two;
    two.SetLong(2);
    CKuvNumericAddOp add;
    // Result and left operand are the same object, so the operator has to read the operand before
    // it overwrites it. The second call builds on the first: 1.5 + 2 = 3.5, then 3.5 + 2 = 5.5.
    add.Apply(sum, sum, &two);
    add.Apply(sum, sum, &two);
    EXPECT_EQ(Literal(sum), "5.5");
    CKuvNumericNegateOp negate;
    CKuvDouble negated;
    negate.Apply(negated, two, nullptr);
    EXPECT_EQ(Literal(two), "2");  // the operand is left as it was
    EXPECT_EQ(Literal(negated), "-2");
}

TEST(ConcatOpTest, CharactersAndBits) {
    // Collects conditions that are reported without being raised. Take is called after each
    // character concatenation so that a code can be assigned to the call that caused it.
    kuv_string_test::Conditions conditions;
    CKuvCharConcatOp chars;
    auto roomy = std::make_unique<CKuvCharString>(20);
    roomy->SetVarying();
    const Value ab = VaryingOf(10, "ab")();
    const Value cd = VaryingOf(10, "cd ")();
    chars.Apply(*roomy, *ab, *cd);
    // The trailing blank of 'cd ' is part of the value and has to survive in a varying result.
    EXPECT_EQ(Literal(*roomy), "'abcd '");
    EXPECT_TRUE(conditions.Take().empty());

    CKuvCharString narrow(3);
    // The five characters of 'abcd ' meet a fixed length of 3. The result is cut to 'abc', and
    // since the lost part includes a d, condition 8705 is reported while the call still completes.
    chars.Apply(narrow, *ab, *cd);
    EXPECT_EQ(Literal(narrow), "'abc'");
    EXPECT_EQ(conditions.Take(), std::vector<EKuvErrorCode>{8705});

    CKuvBitConcatOp bits;
    CKuvBitString joined(16);
    joined.SetVarying();
    const Value b101 = BitsOf("101")();
    const Value b01 = BitsOf("01")();
    // Bits are joined as digits, not added as numbers: 101 and 01 give 10101, and the leading zero
    // of the right operand is kept.
    bits.Apply(joined, *b101, *b01);
    EXPECT_EQ(kuv_string_test::Digits(joined), "10101");
    // Unlike the comparisons, which answer -1, concatenation raises on a wrong kind. The first
    // line has a character string as left operand, the second has proper operands but a bit string
    // as result.
    EXPECT_EQ(Raised([&] { bits.Apply(joined, *ab, *b01); }), kKuvErrInvalidArguments);
    EXPECT_EQ(Raised([&] { chars.Apply(joined, *ab, *cd); }), kKuvErrInvalidArguments);
}

}  // namespace
