// DOUBLE PRECISION, REAL and FLOAT: conversions, type names and precisions, the operators'
// result classes.
#include <gtest/gtest.h>

#include <string>

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/number_operators.h"
#include "sqldriver/types/tests/raised.h"
#include "sqldriver/types/tests/value_maker.h"

namespace {

using kuv_value_test::TypeName;

// Pins down how the double-based SQL values answer through their public calls: NULL, range checks
// on the way to integers, type names, operator results and assignment. Each test builds its own
// values, so nothing passes from one test to the next. Where an error matters the call runs inside
// Raised, whose result is compared with the expected code, 0 meaning none. Some tests take one
// value through several steps, so the order of their lines counts.
TEST(ApproxNumberTest, NullValue) {
    CKuvDouble value;
    char text[8] = "x";
    EXPECT_EQ(value.GetText(text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    CKuvUcStr literal;
    EXPECT_EQ(value.GetLiteral(literal), 0);
    EXPECT_EQ(literal, "null");
    EXPECT_EQ(value.AsDouble(), 0.0);
    EXPECT_EQ(value.AsLong(), 0);
    // A comparison with NULL is not true either way, so both Equal and NotEqual answer 0.
    EXPECT_EQ(value.Equal(0.0), 0);
    EXPECT_EQ(value.NotEqual(1), 0);
}

TEST(ApproxNumberTest, IntegerConversions) {
    const struct {
        double value;
        // The range is tested on the double before its fraction is cut: 32767.5 raises for a short
        // although it would truncate to 32767. The range is also symmetric, so -2147483648 raises
        // for a long.
        int long_raises, short_raises;
        std::int32_t truncated;
    } cases[] = {
        {32767, 0, 0, 32767},     {-12.9, 0, 0, -12},       {32767.5, 0, 1, 32767},
        {-32767.5, 0, 1, -32767}, {-2147483648.0, 1, 1, 0}, {2147483647, 0, 1, 2147483647},
        {2147483647.5, 1, 1, 0},
    };
    for (const auto& c : cases) {
        CKuvDouble value;
        value.SetDouble(c.value);
        std::int32_t n = 0;
        std::int16_t s = 0;
        EXPECT_EQ(Raised([&] { value.GetLong(&n); }), c.long_raises ? 8707 : 0) << c.value;
        EXPECT_EQ(Raised([&] { value.AsLong(); }), c.long_raises ? 8707 : 0) << c.value;
        EXPECT_EQ(Raised([&] { value.GetShort(&s); }), c.short_raises ? 8707 : 0) << c.value;
        // Rows that raise have no number to compare; their `truncated` column is just a filler.
        if (!c.long_raises) {
            EXPECT_EQ(n, c.truncated) << c.value;
        }
    }
}

TEST(ApproxNumberTest, TypeNamesAndPrecisions) {
    EXPECT_EQ(TypeName(CKuvDouble()), "DOUBLE PRECISION");
    EXPECT_EQ(TypeName(CKuvReal()), "REAL");
    EXPECT_EQ(TypeName(CKuvFloat()), "FLOAT");
    EXPECT_EQ(TypeName(CKuvFloat(20)), "FLOAT(20)");
    // 16 is the default precision, which the name leaves out.
    EXPECT_EQ(TypeName(CKuvFloat(16)), "FLOAT");
    EXPECT_EQ(TypeName(CKuvFloat(40)), "FLOAT(32)");
    // The cast turns -3 into a huge unsigned number, which is capped at 32 like the 40 above.
    EXPECT_EQ(TypeName(CKuvFloat(static_cast<std::uint32_t>(-3))), "FLOAT(32)");
    EXPECT_EQ(CKuvDouble().GetPrecision(), 64);
    EXPECT_EQ(CKuvReal().GetPrecision(), 32);
    EXPECT_EQ(CKuvReal().GetBinarySize(), 8);
    EXPECT_EQ(CKuvFloat().GetDisplayLength(), 25);
    CKuvReal real;
    real.SetDouble(0.1);  // kept as a double, not narrowed
    char text[32];
    real.GetText(text, sizeof text);
    EXPECT_STREQ(text, "0.1");
    CKuvDouble value;
    value.SetDouble(1.0);
    std::uint8_t bytes[8] = {};
    // Eight bytes are asked for from offset 6, but only two are left. 1.0 is 3FF0000000000000 in
    // hexadecimal, so little-endian order ends in F0 3F.
    EXPECT_EQ(value.GetBinary(bytes, 6, 8), 2);
    EXPECT_EQ(bytes[0], 0xF0);
    EXPECT_EQ(bytes[1], 0x3F);
    EXPECT_EQ(value.GetBinary(bytes, 8, 1), 0);
}

TEST(ApproxNumberTest, OperatorResultClasses) {
    CKuvFloat f10(10), f20(20), f5(5), f30(30);
    CKuvNumeric numeric(12, 2);
    CKuvReal real;
    CKuvDouble dbl;
    for (CKuvNumber* n :
         std::initializer_list<CKuvNumber*>{&f10, &f20, &f5, &f30, &numeric, &real, &dbl}) {
        n->SetDouble(1.5);
    }
    const CKuvFloat sum = f10 + f20;
    // The larger precision of the two operands wins; a bare integer counts with the default 16,
    // yet 30 + 1 below gives 16, not 30.
    EXPECT_EQ(sum.GetPrecision(), 20);
    EXPECT_EQ((f5 + numeric).GetPrecision(), 12);
    EXPECT_EQ((f30 + 1).GetPrecision(), 16);
    static_assert(std::is_same_v<decltype(real + f10), CKuvReal>);
    static_assert(std::is_same_v<decltype(real + dbl), CKuvDouble>);
    static_assert(std::is_same_v<decltype(numeric * f10), CKuvFloat>);
    static_assert(std::is_same_v<decltype(CKuvSmallint() + CKuvInteger()), CKuvDouble>);
    EXPECT_EQ((real + f10).AsDouble(), 3.0);
    EXPECT_EQ((CKuvReal() + 1).IsNull(), 1);
    // Assignments change the value only.
    CKuvFloat target(10);
    target = f20;
    EXPECT_EQ(target.GetPrecision(), 10);
    EXPECT_EQ(target.AsDouble(), 1.5);
}

TEST(ApproxNumberTest, InPlaceAndDivision) {
    CKuvDouble value;
    value = 6.0;
    CKuvDouble negative_zero;
    negative_zero = -0.0;
    // Negative zero compares equal to zero, so it must be refused as a divisor too.
    EXPECT_EQ(Raised([&] { value /= negative_zero; }), 8716);
    EXPECT_EQ(Raised([&] { value /= std::int16_t{0}; }), 8716);
    EXPECT_EQ(Raised([&] { value /= 0.0; }), 8716);
    // The three refused divisions have left the dividend as it was.
    EXPECT_EQ(value.AsDouble(), 6.0);
    CKuvDouble zero;
    zero = 0.0;
    EXPECT_EQ((zero / 5).AsDouble(), 0.0);
    // Adding a NULL makes the target NULL, and adding 1 afterwards does not bring it back; a plain
    // assignment does.
    value += CKuvInteger();
    EXPECT_EQ(value.IsNull(), 1);
    value += 1;
    EXPECT_EQ(value.IsNull(), 1);
    value = 2.0;
    value.Negate();
    EXPECT_EQ(value.AsDouble(), -2.0);
    ++value;
    EXPECT_EQ(value.AsDouble(), -1.0);
}

TEST(ApproxNumberTest, StoreAssignment) {
    CKuvDouble value;
    CKuvInteger integer;
    integer = 42;
    EXPECT_EQ(value.Assign(integer), 1);
    EXPECT_EQ(value.AsDouble(), 42);
    EXPECT_EQ(value.Assign(value), 1);
    EXPECT_EQ(value.Assign(CKuvInteger()), 1);
    EXPECT_EQ(value.IsNull(), 1);
}

}  // namespace
