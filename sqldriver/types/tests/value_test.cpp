// The value base: NULL state, the attached object, and the base forms of Assign, ConvertTo,
// SetUcText and GetUcText, through a small text-holding value class.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/value.h"

namespace {

// A value that keeps only the base forms apart from its text getters and setters.
class TextValue : public CKuvValue {
  public:
    TextValue* Clone() const override { return new TextValue(*this); }
    int GetTypeCode() const override { return kKuvTypeCharacter; }
    int GetTypeName(CKuvUcStr& out) const override { return (out = "TEXT"), 1; }
    int GetLiteral(CKuvUcStr& out) const override { return (out = text.c_str()), 1; }
    int SetText(const char* t, int length) override {
        // Stops at the first NUL or at `length`, whichever comes first. SetString relies on this
        // when it passes the size of its whole buffer instead of the text's length.
        text.assign(t, strnlen(t, static_cast<std::size_t>(length)));
        ClearNull();
        return 1;
    }
    int SetString(const CKuvUcStr& s) override {
        char buffer[64];
        s.ToNative(buffer, sizeof buffer);
        return SetText(buffer, sizeof buffer);
    }
    int GetText(char* buffer, int size) const override {
        if (IsNull()) return 0;
        std::snprintf(buffer, static_cast<std::size_t>(size), "%s", text.c_str());
        return 1;
    }
    int GetString(CKuvUcStr& out) const override {
        return IsNull() ? 0 : ((out = text.c_str()), 1);
    }
    std::string text;
};

TEST(ValueBaseTest, NullFromConstructionAndClearKeepsIt) {
    TextValue value;
    EXPECT_EQ(value.IsNull(), 1);
    // The value takes ownership of the attached object: Clear must drop it, yet leave the NULL
    // state as it was. The second half repeats Clear on a value that is not NULL.
    value.SetAttachedObject(new CKuvDouble);
    value.Clear();
    EXPECT_EQ(value.AttachedObject(), nullptr);
    EXPECT_EQ(value.IsNull(), 1);
    value.SetText("x", 1);
    value.Clear();
    EXPECT_EQ(value.IsNull(), 0);
    EXPECT_EQ(value.SetNull(), 1);
    EXPECT_EQ(value.IsNull(), 1);
}

TEST(ValueBaseTest, CopyClonesTheAttachedObject) {
    // Counted before the block, so that the check after it shows whether the original, the copy
    // and both attached objects have been destroyed.
    const int live = KuvLiveObjectCount();
    {
        TextValue value;
        value.SetAttachedObject(new CKuvDouble);
        TextValue* copy = value.Clone();
        ASSERT_NE(copy->AttachedObject(), nullptr);
        // The copy needs an attached object of its own; with a shared pointer, both values would
        // delete the same object.
        EXPECT_NE(copy->AttachedObject(), value.AttachedObject());
        delete copy;
    }
    EXPECT_EQ(KuvLiveObjectCount(), live);
}

TEST(ValueBaseTest, AssignAndConvertThroughText) {
    TextValue source, target;
    target.SetText("old", 3);
    EXPECT_EQ(target.Assign(source), 1);  // NULL source, even between unrelated families
    EXPECT_EQ(target.IsNull(), 1);
    target.SetText("old", 3);
    // ConvertTo from a NULL source answers 0 and leaves the target alone, while Assign above makes
    // the target NULL and answers 1.
    EXPECT_EQ(source.ConvertTo(target), 0);
    EXPECT_EQ(target.text, "old");
    source.SetText("12.5", 4);
    CKuvDouble number;
    // The two classes share nothing but the text form, so the number is parsed from "12.5".
    EXPECT_EQ(source.ConvertTo(number), 1);
    EXPECT_EQ(number.AsDouble(), 12.5);
    // A text beyond 259 characters arrives cut to what fits 260 bytes.
    const std::string longer(300, 'a');
    source.SetText(longer.c_str(), 300);
    EXPECT_EQ(target.Assign(source), 1);
    EXPECT_EQ(target.text, std::string(259, 'a'));
}

TEST(ValueBaseTest, UcTextForms) {
    TextValue value;
    EXPECT_EQ(value.SetUcText(u"abc"), 0);  // NULL: nothing changes
    EXPECT_EQ(value.IsNull(), 1);
    // SetUcText has just refused to write to a NULL value, so the value gets a text first.
    value.SetText("x", 1);
    EXPECT_EQ(value.SetUcText(u"abc"), 1);
    char16_t buffer[8] = {};
    EXPECT_EQ(value.GetUcText(buffer, 8), 1);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    // The size counts characters. With room for two, both go to the text and no terminator is
    // written; the third element stays 'z' to prove that nothing was written past the size.
    char16_t two[3] = {u'z', u'z', u'z'};
    value.GetUcText(two, 2);
    EXPECT_EQ(two[1], u'b');
    EXPECT_EQ(two[2], u'z');
}

TEST(ValueBaseTest, BaseAnswersOfAnUnrelatedFamily) {
    TextValue value;
    CKuvDouble number;
    EXPECT_EQ(value.IsComparableWith(&number), 0);
    EXPECT_EQ(value.AddResultType(&number), nullptr);
    EXPECT_EQ(value.ConcatResultType(&number), nullptr);
    // The 7 shows that a refused GetLong leaves the caller's variable unchanged.
    std::int32_t n = 7;
    EXPECT_EQ(value.GetLong(&n), 0);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(value.GetBinary(&n, 0, 4), 0);
}

TEST(ValueBaseTest, CopyBinaryRule) {
    const std::uint8_t form[4] = {1, 2, 3, 4};
    std::uint8_t out[4] = {};
    // Eight bytes are asked for from offset 2 of a four-byte form, so only the last two, 3 and 4,
    // are copied and counted.
    EXPECT_EQ(KuvCopyBinary(form, 4, out, 2, 8), 2);
    EXPECT_EQ(out[0], 3);
    // An offset at the end of the form leaves nothing to copy. A null destination and a count of 0
    // also give 0.
    EXPECT_EQ(KuvCopyBinary(form, 4, out, 4, 1), 0);
    EXPECT_EQ(KuvCopyBinary(form, 4, nullptr, 0, 1), 0);
    EXPECT_EQ(KuvCopyBinary(form, 4, out, 0, 0), 0);
}

}  // namespace
