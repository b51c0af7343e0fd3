// Store assignment and the type rules of every numeric class against the other families,
// through small stand-ins of a character string, an interval and an unrelated value.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/number_operators.h"
#include "sqldriver/types/tests/raised.h"
#include "sqldriver/types/tests/value_maker.h"

namespace {

// A value of another family that answers only what the numbers ask of it.
class Stranger : public CKuvValue {
  public:
    explicit Stranger(int char_string, int interval_code = 0, const char* text = "")
        : char_string_(char_string), interval_code_(interval_code), text_(text) {
        ClearNull();
    }
    Stranger* Clone() const override { return new Stranger(*this); }
    int GetTypeCode() const override {
        return interval_code_ ? kKuvTypeInterval : char_string_ ? kKuvTypeCharacter : kKuvTypeBit;
    }
    int GetTypeName(CKuvUcStr& out) const override { return (out = "STRANGER"), 1; }
    int GetLiteral(CKuvUcStr& out) const override { return (out = text_), 1; }
    int IsCharString() const override { return char_string_; }
    int IsInterval() const override { return interval_code_ != 0; }
    int GetIntervalCode() const override { return interval_code_; }
    int GetText(char* buffer, int size) const override {
        std::snprintf(buffer, static_cast<std::size_t>(size), "%s", text_);
        return 1;
    }

  private:
    int char_string_, interval_code_;
    const char* text_;
};

TEST(StoreAssignmentTest, FromCharacterStrings) {
    for (auto& number : kuv_value_test::EveryNumberClass()) {
        // The blanks on both sides of the number must be skipped. The type code in the message
        // tells which class of the loop failed.
        EXPECT_EQ(number->Assign(Stranger(1, 0, " 42 ")), 1) << number->GetTypeCode();
        EXPECT_EQ(number->AsDouble(), 42) << number->GetTypeCode();
        // A malformed text must raise and leave the 42 of the previous step untouched.
        EXPECT_EQ(Raised([&] { number->Assign(Stranger(1, 0, "4x")); }), 8722);
        EXPECT_EQ(number->AsDouble(), 42);
    }
    CKuvSmallint small;
    small.Assign(Stranger(1, 0, "77"));
    EXPECT_EQ(small.AsLong(), 77);
    // 40000 is a well-formed number but lies above 32767, the largest smallint, so the code
    // differs from the 8722 of a malformed text.
    EXPECT_EQ(Raised([&] { small.Assign(Stranger(1, 0, "40000")); }), 8707);
}

TEST(StoreAssignmentTest, FromUnrelatedFamiliesAndNull) {
    for (auto& number : kuv_value_test::EveryNumberClass()) {
        // The 5 is there to be kept: a refused assignment must not change the target.
        number->SetDouble(5);
        EXPECT_EQ(Raised([&] { number->Assign(Stranger(0)); }), 14235) << number->GetTypeCode();
        EXPECT_EQ(number->AsDouble(), 5);
        EXPECT_EQ(Raised([&] { number->Assign(Stranger(0, kKuvYearToMonth)); }), 14235);
        // The same family that was refused above is accepted once it is NULL, so Assign must look
        // at the NULL state before the family.
        Stranger null_value(0);
        null_value.SetNull();
        EXPECT_EQ(number->Assign(null_value), 1);
        EXPECT_EQ(number->IsNull(), 1);
    }
}

TEST(StoreAssignmentTest, TypeRules) {
    const CKuvNumeric numeric;
    // The two intervals differ in their number of fields: SECOND has one and can be cast to a
    // number, DAY TO HOUR has two and cannot.
    const Stranger text(1), second(0, kKuvSecond), day_to_hour(0, kKuvDayToHour), bits(0);
    EXPECT_EQ(numeric.IsCastableFrom(&text), 1);
    EXPECT_EQ(numeric.IsCastableFrom(&second), 1);
    EXPECT_EQ(numeric.IsCastableFrom(&day_to_hour), 0);
    EXPECT_EQ(numeric.IsCastableFrom(&bits), 0);
    // The type rule is narrower than Assign, which takes character values at run time in the first
    // test. A cast is allowed here, but implicit assignment and comparison are not.
    EXPECT_EQ(numeric.IsAssignableFrom(&text), 0);
    EXPECT_EQ(numeric.IsComparableWith(&text), 0);
    // A null result type means that the operation does not exist between the two types.
    EXPECT_EQ(numeric.AddResultType(&text), nullptr);
    const CKuvReal real;
    EXPECT_EQ(real.MultiplyResultType(&second), nullptr);
}

}  // namespace
