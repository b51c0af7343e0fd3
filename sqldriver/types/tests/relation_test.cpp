// The six relations across the eleven operand forms: tolerance of the exact classes, plain
// doubles for the approximate ones, NULL operands; the numeric type rules and result types.
#include <gtest/gtest.h>

#include <memory>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/types/number_operators.h"

namespace {

template <class T>
T make(double x, std::uint32_t precision = 12, std::uint32_t scale = 0) {
    // Only NUMERIC and DECIMAL are built with a precision and scale; for the other classes both
    // arguments are ignored. The branch is chosen at compile time, so the unused constructor call
    // need not exist for them.
    if constexpr (std::is_same_v<T, CKuvNumeric> || std::is_same_v<T, CKuvDecimal>) {
        T value(precision, scale);
        value.SetDouble(x);
        return value;
    } else {
        T value;
        value.SetDouble(x);
        return value;
    }
}

// The six relations of `x` with `y` as one string: > >= = <= < <>.
template <class Y>
std::string relations(const CKuvNumber& x, const Y& y) {
    // Y keeps the operand's static type, so an int, a long, a double and a value object each
    // select their own overload. The braced list is evaluated from left to right, and each answer
    // must be 0 or 1 to give a readable digit.
    std::string r;
    for (int v : {x.GreaterThan(y), x.GreaterOrEqual(y), x.Equal(y), x.LessOrEqual(y),
                  x.LessThan(y), x.NotEqual(y)}) {
        r += static_cast<char>('0' + v);
    }
    return r;
}

// Read by position: for equal operands >=, = and <= hold, giving 011100. In kNone even <> is 0, so
// a NULL operand is not reported as different.
constexpr const char* kEqual = "011100";
constexpr const char* kGreater = "110001";
constexpr const char* kLess = "000111";
constexpr const char* kNone = "000000";

TEST(RelationTest, ExactToleranceForms) {
    const CKuvNumeric three = make<CKuvNumeric>(3, 5, 2);
    EXPECT_EQ(relations(three, make<CKuvInteger>(3)), kEqual);
    // The difference of 0.0001 is within the 0.005 that the right operand's scale of 2 would
    // forgive, so this fails if the tolerance is taken from that side.
    const CKuvNumeric fine = make<CKuvNumeric>(1.0001, 10, 4);
    EXPECT_EQ(relations(fine, make<CKuvNumeric>(1.0, 10, 2)), kGreater);
    const CKuvNumeric one = make<CKuvNumeric>(1.0, 5, 2);
    EXPECT_EQ(relations(one, 1.0000001), kLess);         // the double form: no tolerance
    EXPECT_EQ(relations(one, std::int32_t{1}), kEqual);  // an integer form: tolerance 0.005
    EXPECT_EQ(relations(one, 1L), kEqual);
    const CKuvInteger four = make<CKuvInteger>(4);
    EXPECT_EQ(relations(make<CKuvInteger>(3), std::int16_t{3}), kEqual);
    EXPECT_EQ(relations(four, std::int16_t{3}), kGreater);
    EXPECT_EQ(relations(four, make<CKuvSmallint>(5)), kLess);
    // The approximate forms compare plain doubles, whatever the operand's class.
    EXPECT_EQ(relations(make<CKuvInteger>(1), make<CKuvDouble>(1.0000001)), kLess);
    EXPECT_EQ(relations(make<CKuvInteger>(1), make<CKuvReal>(1)), kEqual);
    EXPECT_EQ(relations(make<CKuvInteger>(1), make<CKuvFloat>(0.9999)), kGreater);
}

TEST(RelationTest, ApproximateComparesExactly) {
    // In doubles the sum is 0.30000000000000004, just above 0.3, so even a tiny tolerance would
    // answer equal.
    const CKuvDouble sum = make<CKuvDouble>(0.1) + make<CKuvDouble>(0.2);
    EXPECT_EQ(relations(sum, make<CKuvDouble>(0.3)), kGreater);
    // An approximate left side compares without tolerance even when the other operand is of an
    // exact class.
    EXPECT_EQ(relations(make<CKuvReal>(3), make<CKuvNumeric>(3.0001, 10, 4)), kLess);
    EXPECT_EQ(relations(make<CKuvFloat>(3), std::int32_t{3}), kEqual);
    EXPECT_EQ(relations(make<CKuvDouble>(3), make<CKuvSmallint>(2)), kGreater);
}

TEST(RelationTest, NullOperandsAnswerZero) {
    // Default-constructed numbers are NULL. The cases below put one on either side, for exact and
    // approximate classes.
    const CKuvInteger null_integer;
    const CKuvDouble null_double;
    EXPECT_EQ(relations(null_integer, 3), kNone);
    EXPECT_EQ(relations(make<CKuvInteger>(3), null_double), kNone);
    EXPECT_EQ(relations(null_double, make<CKuvInteger>(3)), kNone);
    EXPECT_EQ(relations(make<CKuvDouble>(3), CKuvNumeric()), kNone);
    EXPECT_EQ(make<CKuvInteger>(3).ReservedNumberQuery(), 0);
}

TEST(RelationTest, TypeRulesAndResultTypes) {
    const CKuvInteger integer;
    const CKuvSmallint small;
    const CKuvReal real;
    EXPECT_EQ(integer.IsComparableWith(&real), 1);
    EXPECT_EQ(integer.IsComparableWith(nullptr), 0);
    EXPECT_EQ(real.IsAssignableFrom(&small), 1);
    EXPECT_EQ(real.IsCastableFrom(nullptr), 0);
    // The result types come back as new objects that the caller must delete, hence the unique_ptr.
    // Two exact operands still give a NULL DOUBLE PRECISION value.
    std::unique_ptr<CKuvValue> sum(integer.AddResultType(&small));
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->GetTypeCode(), kKuvTypeDouble);
    EXPECT_EQ(sum->IsNull(), 1);
    for (auto* result : {real.SubtractResultType(&integer), real.MultiplyResultType(&integer),
                         small.DivideResultType(&real)}) {
        std::unique_ptr<CKuvValue> owned(result);
        ASSERT_NE(owned, nullptr);
        EXPECT_EQ(owned->GetTypeCode(), kKuvTypeDouble);
    }
    // No result type is reported by a null pointer, both for an operation numbers do not have and
    // for a missing operand.
    EXPECT_EQ(integer.ConcatResultType(&small), nullptr);
    EXPECT_EQ(integer.AddResultType(nullptr), nullptr);
    EXPECT_EQ(integer.IsExactNumeric(), 1);
    EXPECT_EQ(real.IsExactNumeric(), 0);
    EXPECT_EQ(real.IsApproxNumeric(), 1);
}

TEST(RelationTest, CountedBlocks) {
    void* block = KuvAllocCountedBlock(3, 56);
    ASSERT_NE(block, nullptr);
    std::int32_t count = 0, size = 0;
    KuvGetCountedBlockInfo(block, &count, &size);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(size, 56);
    // Offset 168 is the first byte after the 3 * 56 bytes asked for, so the allocation must
    // include at least one more.
    static_cast<std::uint8_t*>(block)[3 * 56] = 1;  // the spare byte
    KuvFreeCountedBlock(block);
    KuvFreeCountedBlock(nullptr);
    // The value 9 shows that a null block leaves the count as it was.
    count = 9;
    KuvGetCountedBlockInfo(nullptr, &count, &size);
    EXPECT_EQ(count, 9);
    // The product is 2 to the power 40, which would wrap to 0 in 32 bits; the call must raise
    // instead of returning a block that is too small. The code can still be read after KuvTry has
    // returned.
    EXPECT_EQ(KuvTry([] { KuvAllocCountedBlock(1 << 20, 1 << 20); }), 0);
    EXPECT_EQ(KuvErrorCode(), kKuvErrInvalidArguments);
}

}  // namespace
