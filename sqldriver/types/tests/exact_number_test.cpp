// NUMERIC, DECIMAL, SMALLINT and INTEGER: store rules and ranges, integer conversions, type
// names, store assignment, the in-place and binary operators.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "sqldriver/types/number_operators.h"
#include "sqldriver/types/tests/raised.h"
#include "sqldriver/types/tests/value_maker.h"

namespace {

using kuv_value_test::TypeName;

// A refused store and an accepted one are told apart by three facts: the raised code, the NULL
// state and the number read back. Each row builds new objects, so no row depends on the one before
// it.
TEST(ExactNumberTest, StoreRulesTruncateAndCheckRange) {
    // NUMERIC checks its integer digits: NUMERIC(5,2) takes 999.999 as 999.99 but refuses 1000,
    // and NUMERIC(2,2), with no integer digits, refuses 1. DECIMAL only cuts the scale, so
    // DECIMAL(5,2) keeps 123456.78 and even -1e300 is stored. Cutting is toward zero: 2.5 gives 2
    // and -2.5 gives -2.
    const struct {
        bool decimal;
        std::uint32_t precision, scale;
        double in;
        double stored;  // -1: 8707, NULL afterwards
    } cases[] = {
        {false, 5, 2, 999.999, 999.99}, {false, 5, 2, -999.999, -999.99},
        {false, 5, 2, 1000, -1},        {false, 2, 2, 1, -1},
        {false, 2, 2, 0.99, 0.99},      {true, 5, 2, 123456.789, 123456.78},
        {false, 12, 2, 0.29, 0.29},     {false, 12, 2, 0.57, 0.57},
        {false, 18, 4, 12.3456, 12.3456}, {true, 12, 3, -0.0005, -0.0},
        {false, 12, 4, 1e-320, 0},      {true, 20, 0, 4503599627370495.5, 4503599627370495.0},
        {false, 12, 0, 2.5, 2},         {true, 12, 0, -2.5, -2},
        {true, 32, 32, -1e300, -1e300},
    };
    for (const auto& c : cases) {
        CKuvNumeric numeric(c.precision, c.scale);
        CKuvDecimal decimal(c.precision, c.scale);
        // Binding both classes to their base lets one loop drive them; the cast gives the two arms
        // of the conditional a common type.
        CKuvNumber& value = c.decimal ? static_cast<CKuvNumber&>(decimal) : numeric;
        // Priming with 5 makes the value non-NULL, so the IsNull check below shows that the
        // refused store itself set NULL.
        value.SetDouble(5);
        const EKuvErrorCode code = Raised([&] { value.SetDouble(c.in); });
        if (c.stored == -1) {
            EXPECT_EQ(code, 8707) << c.in;
            EXPECT_EQ(value.IsNull(), 1) << c.in;
        } else {
            EXPECT_EQ(code, 0) << c.in;
            // The comparison is exact. In binary 0.29 * 100 comes out just below 29, so a plain
            // multiply and truncate would store 0.28 and fail here. Since -0.0 equals 0.0, the
            // sign of a zero is not checked.
            EXPECT_EQ(value.AsDouble(), c.stored) << c.in;
        }
    }
}

// The range is tested before the fraction is dropped: -5.9 reads as -5, yet 2147483647.5 is
// refused although its integer part would fit. The lower limit mirrors the upper one, so
// -2147483648 is refused too.
TEST(ExactNumberTest, IntegerConversionRanges) {
    const struct {
        double value;
        std::int32_t as_long;  // INT_MIN: 8707
        std::int32_t as_short;
    } cases[] = {
        {2147483647, 2147483647, INT_MIN}, {-5.9, -5, -5},
        {2147483647.5, INT_MIN, INT_MIN},  {-2147483648.0, INT_MIN, INT_MIN},
        {-32767, -32767, -32767},          {-32767.5, -32767, INT_MIN},
        {32768, 32768, INT_MIN},
    };
    for (const auto& c : cases) {
        // Scale 4 keeps the .5 and .9 of the rows, so the fractions reach the conversions instead
        // of being cut by the store.
        CKuvDecimal value(32, 4);
        value.SetDouble(c.value);
        std::int32_t n = 0;
        std::int16_t s = 0;
        EXPECT_EQ(Raised([&] { value.GetLong(&n); }), c.as_long == INT_MIN ? 8707 : 0) << c.value;
        if (c.as_long != INT_MIN) {
            EXPECT_EQ(n, c.as_long);
        }
        EXPECT_EQ(Raised([&] { value.GetShort(&s); }), c.as_short == INT_MIN ? 8707 : 0) << c.value;
        if (c.as_short != INT_MIN) {
            EXPECT_EQ(s, c.as_short);
        }
    }
    CKuvNumeric null_value;
    std::int32_t untouched = 3;
    // Reading NULL is not an error: GetLong answers 0 and leaves the output alone, so callers must
    // check the return value before using it.
    EXPECT_EQ(null_value.GetLong(&untouched), 0);
    EXPECT_EQ(untouched, 3);
    EXPECT_EQ(null_value.AsLong(), 0);
}

// SetLong and SetDouble accept -32767 to 32767, while SetShort takes the full range of its
// argument, -32768 included.
TEST(ExactNumberTest, SmallintAndIntegerStores) {
    CKuvSmallint small;
    EXPECT_EQ(Raised([&] { small.SetLong(32767); }), 0);
    EXPECT_EQ(Raised([&] { small.SetLong(-32767); }), 0);
    EXPECT_EQ(Raised([&] { small.SetLong(-32768); }), 8707);
    EXPECT_EQ(Raised([&] { small.SetLong(32768); }), 8707);
    // This differs from NUMERIC, where a refused store ends in NULL.
    EXPECT_EQ(small.AsLong(), -32767);  // a refused store keeps the value
    EXPECT_EQ(Raised([&] { small.SetDouble(32767.5); }), 8707);
    small.SetDouble(-12.9);
    EXPECT_EQ(small.AsLong(), -12);
    small.SetShort(-32768);
    EXPECT_EQ(small.AsLong(), -32768);
    // The value is -32768 here, and its negation, 32768, has no place in a SMALLINT.
    EXPECT_EQ(Raised([&] { small.Negate(); }), 8707);

    CKuvInteger integer;
    EXPECT_EQ(Raised([&] { integer.SetDouble(2147483647.0); }), 0);
    EXPECT_EQ(Raised([&] { integer.SetDouble(2147483647.5); }), 8707);
    EXPECT_EQ(Raised([&] { integer.SetText("100000", 6); }), 0);
    EXPECT_EQ(integer.AsLong(), 100000);
    // A well-formed number that is too large raises 8707; text that is not a number raises 8722.
    EXPECT_EQ(Raised([&] { integer.SetText("3000000000", 10); }), 8707);
    EXPECT_EQ(Raised([&] { integer.SetText("12x", 3); }), 8722);
    std::int16_t s = 0;
    integer.SetLong(40000);
    EXPECT_EQ(Raised([&] { integer.GetShort(&s); }), 8707);
    integer.SetLong(-32767);
    EXPECT_EQ(integer.GetShort(&s), 1);
    EXPECT_EQ(s, -32767);
    char text[16];
    small.SetShort(-5);
    small.GetText(text, sizeof text);
    EXPECT_STREQ(text, "-5");
    // A NULL SMALLINT still answers its last value; an INTEGER answers 0.
    small.SetShort(7);
    small.SetNull();
    integer.SetLong(7);
    integer.SetNull();
    EXPECT_EQ(small.AsLong(), 7);
    EXPECT_EQ(small.AsDouble(), 7);
    EXPECT_EQ(integer.AsLong(), 0);
    // The buffer still holds "-5" from above, so the empty string shows that GetText writes a
    // terminator even for NULL.
    EXPECT_EQ(small.GetText(text, sizeof text), 0);
    EXPECT_STREQ(text, "");
}

// A scale of 0 is left out of the name, and NUMERIC(12,0) is printed with no attributes at all.
// Precision and scale above 32 are cut to 32, which also covers -1 turned into a huge unsigned
// precision.
TEST(ExactNumberTest, TypeNamesAndAttributes) {
    EXPECT_EQ(TypeName(CKuvNumeric(12, 0)), "NUMERIC");
    EXPECT_EQ(TypeName(CKuvNumeric(12, 2)), "NUMERIC(12,2)");
    EXPECT_EQ(TypeName(CKuvNumeric(10)), "NUMERIC(10)");
    EXPECT_EQ(TypeName(CKuvDecimal(8, 3)), "DECIMAL(8,3)");
    EXPECT_EQ(TypeName(CKuvDecimal(40, 50)), "DECIMAL(32,32)");
    EXPECT_EQ(TypeName(CKuvNumeric(static_cast<std::uint32_t>(-1), 5)), "NUMERIC(32,5)");
    EXPECT_EQ(TypeName(CKuvSmallint()), "SMALLINT");
    EXPECT_EQ(TypeName(CKuvInteger()), "INTEGER");
    EXPECT_EQ(CKuvNumeric(10, 2).GetDisplayLength(), 12);
    EXPECT_EQ(CKuvSmallint().GetDisplayLength(), 6);
    EXPECT_EQ(CKuvInteger().GetBinarySize(), 4);
    CKuvInteger integer;
    integer.SetLong(0x01020304);
    std::uint8_t bytes[4] = {};
    // Reading starts at offset 1 and asks for 8 bytes, but only 3 of the 4 remain. With the low
    // byte first the value is stored as 04 03 02 01, so the copy is 03 02 01.
    EXPECT_EQ(integer.GetBinary(bytes, 1, 8), 3);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[2], 1);
}

// Assign converts between number classes by truncating toward zero, then applies the range of the
// target: 123.99 becomes 123, and 40000 is refused by SMALLINT.
TEST(ExactNumberTest, StoreAssignment) {
    CKuvNumeric numeric(10, 2);
    numeric.SetDouble(123.99);
    CKuvSmallint small;
    EXPECT_EQ(small.Assign(numeric), 1);
    EXPECT_EQ(small.AsLong(), 123);
    numeric.SetDouble(40000);
    EXPECT_EQ(Raised([&] { small.Assign(numeric); }), 8707);
    CKuvNumeric big(12, 0);
    big.SetDouble(5000000000.0);
    CKuvInteger integer;
    EXPECT_EQ(Raised([&] { integer.Assign(big); }), 8707);
    CKuvDouble approx;
    approx.SetDouble(-7.9);
    integer.Assign(approx);
    EXPECT_EQ(integer.AsLong(), -7);
    CKuvDouble null_value;
    // Copying NULL counts as success: the target becomes NULL and the answer is 1. Self-assignment
    // is then tried in that NULL state.
    EXPECT_EQ(integer.Assign(null_value), 1);
    EXPECT_EQ(integer.IsNull(), 1);
    EXPECT_EQ(integer.Assign(integer), 1);
    CKuvDecimal decimal(5, 2);
    // The 123 shows that the refused 40000 left the SMALLINT as it was.
    decimal.Assign(small);
    EXPECT_EQ(decimal.AsDouble(), 123);
}

// The integer classes check the result before storing it, so an operator that raises leaves the
// old value in place.
TEST(ExactNumberTest, InPlaceOperators) {
    CKuvSmallint small;
    small = std::int16_t{32767};
    EXPECT_EQ(Raised([&] { small += 1; }), 8707);
    EXPECT_EQ(small.AsLong(), 32767);
    CKuvInteger integer;
    integer = 2000000000;
    EXPECT_EQ(Raised([&] { integer *= 2; }), 8707);
    integer = INT_MAX;
    EXPECT_EQ(Raised([&] { ++integer; }), 8707);
    integer = -1;
    ++integer;
    EXPECT_EQ(integer.AsLong(), 0);
    --integer;
    EXPECT_EQ(integer.AsLong(), -1);
    integer = INT_MIN;
    EXPECT_EQ(Raised([&] { integer /= -1; }), 8707);  // the quotient that does not fit
    EXPECT_EQ(integer.AsLong(), INT_MIN);
    EXPECT_EQ(Raised([&] { integer /= 0; }), 8716);
    CKuvSmallint seven, two;
    seven = std::int16_t{7};
    two = std::int16_t{2};
    // Integer division drops the fraction toward zero: 7 / 2 gives 3, and -7 / 2 gives -3, not -4.
    seven /= two;
    EXPECT_EQ(seven.AsLong(), 3);
    seven = std::int16_t{-7};
    seven /= 2;
    EXPECT_EQ(seven.AsLong(), -3);
    CKuvNumeric numeric(3, 0);
    numeric = 999;
    ++numeric;
    EXPECT_EQ(numeric.AsDouble(), 1000);  // unchecked
    numeric = 999;
    --numeric;
    EXPECT_EQ(numeric.AsDouble(), 998);
    CKuvSmallint zero;
    zero = std::int16_t{0};
    EXPECT_EQ(Raised([&] { numeric /= zero; }), 8716);
    EXPECT_EQ(Raised([&] { numeric /= 0.0; }), 8716);
    EXPECT_EQ(numeric.AsDouble(), 998);
    CKuvInteger null_value;
    // NULL spreads through the in-place operators, and adding a plain number afterwards does not
    // bring a value back.
    numeric += null_value;
    EXPECT_EQ(numeric.IsNull(), 1);
    numeric += 5;
    EXPECT_EQ(numeric.IsNull(), 1);
}

// Unlike the in-place forms, these do not keep the operand type: 7 / 2 is 3.5, and 30000 * 30000
// does not overflow SMALLINT.
TEST(ExactNumberTest, BinaryOperatorsGiveDoublePrecision) {
    CKuvInteger seven, two;
    seven = 7;
    two = 2;
    const CKuvDouble quotient = seven / two;
    EXPECT_EQ(quotient.AsDouble(), 3.5);
    CKuvSmallint small;
    small = std::int16_t{30000};
    const CKuvDouble product = small * small;
    EXPECT_EQ(product.AsDouble(), 900000000.0);
    const CKuvDouble with_null = seven + CKuvNumeric();
    EXPECT_EQ(with_null.IsNull(), 1);
    CKuvDouble by_zero;
    // The divisor is a computed zero, not a literal, and the target is still NULL afterwards.
    EXPECT_EQ(Raised([&] { by_zero = 1.5 / (seven - seven); }), 8716);
    EXPECT_EQ(by_zero.IsNull(), 1);
    EXPECT_EQ((10 - seven).AsDouble(), 3);
}

}  // namespace
