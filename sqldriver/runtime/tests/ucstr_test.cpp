// CKuvUcStr against std::u16string on a table of operations, copy-on-write sharing, buffer
// growth, search, comparison, numbers and native conversion.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sqldriver/runtime/charset.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/runtime_start.h"
#include "sqldriver/runtime/ucs_text.h"
#include "sqldriver/runtime/ucstr.h"

namespace {

// Runs one CKuvUcStr through a table of edits while a std::u16string takes the same edits, and
// compares the two after each step. The remaining tests pin narrower rules: when a buffer is kept
// or replaced, which calls raise which code, and how text converts to and from native bytes.
// Errors are seen through KuvTry, which returns false when its lambda raises, with KuvErrorCode
// read straight afterwards. text_of copies by length, not up to the first zero, so a stray zero
// unit inside a string shows up as a mismatch.
std::u16string text_of(const CKuvUcStr& s) {
    return std::u16string(s.Data(), s.Length());
}

// One edit in two forms, which must have the same effect. The rows run in order on one string, so
// a row relies on the text the rows before it left.
struct Operation {
    const char* name;
    std::function<void(CKuvUcStr&)> apply;
    std::function<void(std::u16string&)> model;
};

TEST(UcStrTest, OperationsAgreeWithU16String) {
    const Operation operations[] = {
        {"assign", [](CKuvUcStr& s) { s.Assign("hello"); },
         [](std::u16string& m) { m = u"hello"; }},
        {"append", [](CKuvUcStr& s) { s.Append(" world"); },
         [](std::u16string& m) { m += u" world"; }},
        {"append n", [](CKuvUcStr& s) { s.Append("abcdef", 2); },
         [](std::u16string& m) { m += u"ab"; }},
        {"append ucs", [](CKuvUcStr& s) { s.AppendUcs(u"\u00e9t\u00e9", 2); },
         [](std::u16string& m) { m += u"\u00e9t"; }},
        {"append self", [](CKuvUcStr& s) { s.AppendStr(s); }, [](std::u16string& m) { m += m; }},
        {"append char", [](CKuvUcStr& s) { s.AppendChar(u'!'); },
         [](std::u16string& m) { m += u'!'; }},
        {"append 0", [](CKuvUcStr& s) { s.AppendChar(char16_t{0}); }, [](std::u16string&) {}},
        {"set at", [](CKuvUcStr& s) { s.SetAt(1, u'E'); }, [](std::u16string& m) { m[1] = u'E'; }},
        {"upper", [](CKuvUcStr& s) { s.ToUpper(); },
         [](std::u16string& m) {
             // Latin-1 small letters lie 32 above their capitals: 0xE9 becomes 0xC9. 0xF7 is left
             // out because it is the division sign, and 0xFF because its capital lies outside
             // Latin-1.
             for (auto& c : m)
                 c = (c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ? c - 32 : c;
         }},
        {"left", [](CKuvUcStr& s) { s.AssignLeft(CKuvUcStr(s), 4); },
         [](std::u16string& m) { m = m.substr(0, 4); }},
        {"assign self tail", [](CKuvUcStr& s) { s.Assign(s.Data() + 1); },
         [](std::u16string& m) { m = m.substr(1); }},
        {"lower", [](CKuvUcStr& s) { s.ToLower(); },
         [](std::u16string& m) {
             // The mirror of the upper-case model: 0xD7 is the multiplication sign, and the range
             // stops at 0xDE because 0xDF, sharp s, is already a small letter.
             for (auto& c : m)
                 c = (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? c + 32 : c;
         }},
        {"assign empty", [](CKuvUcStr& s) { s.Assign(""); }, [](std::u16string& m) { m.clear(); }},
        {"append to empty", [](CKuvUcStr& s) { s.Append("x\\U+00E9y"); },
         [](std::u16string& m) { m = u"x\u00e9y"; }},
    };
    CKuvUcStr s;
    std::u16string model;
    for (const Operation& op : operations) {
        // Copied afresh for each row, so each edit meets a body that has a second holder and must
        // leave that body alone.
        const CKuvUcStr before(s);  // a sharer: never changes through s
        // Taken out as separate units before the edit; the sharer could not be checked against
        // itself if its body were overwritten.
        const std::u16string before_text = text_of(before);
        op.apply(s);
        op.model(model);
        EXPECT_EQ(text_of(s), model) << op.name;
        EXPECT_EQ(text_of(before), before_text) << op.name;
        EXPECT_EQ(s.Data()[s.Length()], 0) << op.name;
        // The size includes the terminator except for the empty string: "ell" gives 2 * 3 + 2 = 8,
        // empty gives 0 and not 2.
        EXPECT_EQ(s.ByteSize(), model.empty() ? 0 : 2 * static_cast<int>(model.size()) + 2);
    }
}

TEST(UcStrTest, EmptyIsNullAndBuffersGrowInEights) {
    CKuvUcStr s("");
    EXPECT_EQ(s.Length(), 0);
    EXPECT_EQ(s.ByteSize(), 0);
    // An empty string still hands out a readable zero unit, so callers can read Data() without
    // testing for null.
    EXPECT_NE(s.Data(), nullptr);
    EXPECT_EQ(s.Data()[0], 0);
    s.Assign("a");
    const char16_t* buffer = s.Data();
    s.Append("bcdefg");  // 7 units + terminator fit the first 8
    EXPECT_EQ(s.Data(), buffer);
    // Eight units and a terminator make 9, one past the first step, so the text moves and a
    // pointer taken from Data() earlier must not be used any more.
    s.Append("h");
    EXPECT_NE(s.Data(), buffer);
    EXPECT_EQ(s, "abcdefgh");
}

TEST(UcStrTest, AnUnsharedBodyIsReusedAndAnOwnTextKeptAlive) {
    CKuvUcStr s("hello world");
    const char16_t* buffer = s.Data();
    s.Assign(u"abc");
    EXPECT_EQ(s.Data(), buffer) << "the string alone holds its body";
    EXPECT_EQ(s, "abc");
    // The source lies inside the string's own buffer: assigning from unit 1 of "abc" has to give
    // "bc", although the target is the very memory being read.
    s.Assign(s.Data() + 1);
    EXPECT_EQ(s, "bc");
    const CKuvUcStr sharer(s);
    s.Assign(u"xyz");
    EXPECT_EQ(sharer, "bc") << "a shared body is never written";
    EXPECT_EQ(s, "xyz");
}

TEST(UcStrTest, IndexChecks) {
    CKuvUcStr s("ab");
    // The index equal to the length is allowed and reaches the terminator; for "ab" that is 2, and
    // 3 is the first to raise.
    EXPECT_EQ(*s.At(2), 0);
    EXPECT_FALSE(KuvTry([&] { s.At(3); }));
    EXPECT_EQ(KuvErrorCode(), kKuvErrIndexOutOfRange);
    CKuvUcStr empty;
    // An empty string is reported as such, with another code than an index past the end.
    EXPECT_FALSE(KuvTry([&] { empty.SetAt(0, u'x'); }));
    EXPECT_EQ(KuvErrorCode(), kKuvErrInvalidUcStr);
    EXPECT_FALSE(KuvTry([&] { s.Assign(static_cast<const char*>(nullptr)); }));
    EXPECT_EQ(KuvErrorCode(), kKuvErrInvalidArguments);
    EXPECT_FALSE(KuvTry([&] { s.Append("x", "no such set"); }));
    EXPECT_EQ(KuvErrorCode(), 40988);  // not defined in kuv.ini
    // Neither the refused Assign nor the refused Append has changed the text.
    EXPECT_EQ(s, "ab");
}

TEST(UcStrTest, Search) {
    // The index is -1 when nothing matches. "aaab" needs the search to step back after a partial
    // match at 0, and "aba" occurs in "abababa" at 0, 2 and 4, so overlapping matches count. An
    // empty needle is found only in an empty text.
    const struct {
        const char* text;
        const char* needle;
        int first, last;
    } cases[] = {
        {"aaab", "aab", 1, 1},  {"abc", "", -1, -1},      {"", "", 0, 0},
        {"abcabc", "bc", 1, 4}, {"abababa", "aba", 0, 4}, {"abc", "abcd", -1, -1},
        {"xyz", "q", -1, -1},
    };
    for (const auto& c : cases) {
        const CKuvUcStr text(c.text);
        EXPECT_EQ(text.Find(c.needle), c.first) << c.text << "/" << c.needle;
        EXPECT_EQ(text.FindLast(c.needle), c.last) << c.text << "/" << c.needle;
        const std::u16string model(text.Data(), text.Length());
        const CKuvUcStr needle(c.needle);
        // std::u16string::find reports an empty needle at 0 in any text, where Find gives -1 for
        // "abc", so the model is asked only about the others.
        if (needle.Length() > 0) {
            const auto found = model.find(needle.Data());
            EXPECT_EQ(text.Find(needle),
                      found == std::u16string::npos ? -1 : static_cast<int>(found));
        }
    }
    const CKuvUcStr s("abca");
    EXPECT_EQ(s.FindChar(u'a'), 0);
    EXPECT_EQ(s.FindLastChar(u'a'), 3);
    // Looking for the zero unit finds the terminator, whose index is the length.
    EXPECT_EQ(s.FindChar(char16_t{0}), 4);
    EXPECT_EQ(s.FindCharNative('c'), 2);
}

// Reduces a result to -1, 0 or 1, since the two compare functions need agree only in sign: -5
// gives 0 - 1 = -1.
int comparison_sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(UcStrTest, CompareAgreesWithU16String) {
    const char* texts[] = {"", "a", "b", "ab", "abc", "B", "\\U+00E9", "\\U+00C9"};
    for (const char* x : texts) {
        for (const char* y : texts) {
            const CKuvUcStr a(x), b(y);
            const std::u16string ma = text_of(a), mb = text_of(b);
            EXPECT_EQ(comparison_sign(a.Compare(b)), comparison_sign(ma.compare(mb)))
                << x << " " << y;
            EXPECT_EQ(a == b, ma == mb);
            EXPECT_EQ(a < b, ma < mb);
            EXPECT_EQ(comparison_sign(a.Compare(y)), comparison_sign(ma.compare(mb)));
        }
    }
    EXPECT_LT(CKuvUcStr().Compare(CKuvUcStr("a")), 0);
    EXPECT_EQ(CKuvUcStr().Compare(CKuvUcStr()), 0);
    EXPECT_TRUE("b" > CKuvUcStr("a"));
    EXPECT_TRUE("a" < CKuvUcStr("b"));
    const CKuvUcStr a("a"), b("b");
    // Comparing with a pointer to a string compares the texts, not the addresses; a null pointer
    // raises, as checked below.
    EXPECT_TRUE(&a < b);
    EXPECT_TRUE(b >= &a);
    EXPECT_TRUE(u"b" > a);
    EXPECT_FALSE(KuvTry([&] { (void)(a == static_cast<const CKuvUcStr*>(nullptr)); }));
    EXPECT_EQ(CKuvUcStr("Hello").CompareNoCase("hELLO"), 0);
    EXPECT_EQ(CKuvUcStr("\\U+00E9t\\U+00E9").CompareNoCase("\\U+00C9T\\U+00C9"), 0);
    EXPECT_EQ(CKuvUcStr("abcX").CompareN("abcY", 3), 0);
    EXPECT_FALSE(KuvTry([] { CKuvUcStr("a").CompareN("b", 0); }));
    // A count of -1 compares up to the terminator, and the result is the difference of the first
    // units that differ.
    EXPECT_EQ(KuvUcsCompare(u"ab", u"ac", -1), 'b' - 'c');
    EXPECT_EQ(KuvUcsCompareNoCase(u"AB", u"ab", 2), 0);
    EXPECT_EQ(KuvUcsCompareNative(u"ab", "ab", -1, nullptr), 0);
    EXPECT_FALSE(KuvTry([] { KuvUcsCompare(nullptr, u"a", -1); }));
}

TEST(UcStrTest, Numbers) {
    int consumed = 0;
    // The consumed count includes the leading blanks: two blanks and two digits make 4. With no
    // number it is 0, which tells "" from "0".
    EXPECT_EQ(CKuvUcStr("  42xyz").ToLong(&consumed), 42);
    EXPECT_EQ(consumed, 4);
    EXPECT_EQ(CKuvUcStr("ff").ToLong(&consumed, 16), 255);
    EXPECT_EQ(CKuvUcStr("-17").ToInt(), -17);
    EXPECT_DOUBLE_EQ(CKuvUcStr("2.5e3 rest").ToDouble(&consumed), 2500.0);
    EXPECT_EQ(consumed, 5);
    EXPECT_EQ(CKuvUcStr("").ToLong(&consumed), 0);
    EXPECT_EQ(consumed, 0);
}

TEST(UcStrTest, NativeConversion) {
    KuvLibraryTerm();  // the default set of a runtime not started: "ascii"
    const CKuvUcStr s(u"caf\u00e9");
    char out[32];
    // Three plain letters and a seven-character escape; the terminator is not counted.
    EXPECT_EQ(s.NativeLength(), 10);
    EXPECT_EQ(s.ToNative(out, sizeof out), 10);
    EXPECT_STREQ(out, "caf\\U+00E9");
    EXPECT_EQ(CKuvUcStr(out), s);      // the escape reads back
    EXPECT_EQ(s.ToNative(out, 9), 3);  // no partial escape
    EXPECT_STREQ(out, "caf");
    EXPECT_FALSE(KuvTry([&] { s.ToNativeStrict(out, sizeof out, "ASCII"); }));
    EXPECT_EQ(KuvErrorCode(), kKuvErrNotInRepertoire);
    // A single character has no escape to fall back on, so one outside the set gives -1.
    EXPECT_EQ(KuvUcsCharToNative(0xE9, nullptr), -1);
    // The escape for this private-use code is dropped on reading and leaves no unit behind.
    EXPECT_EQ(CKuvUcStr("x\\U+E800y"), "xy");
    char16_t units[3];
    s.CopyUnits(units, 3);
    EXPECT_EQ(std::u16string(units, 3), u"caf");
}

}  // namespace

namespace {

// A small set of its own: ASCII letters, 0xE9 for U+00E9, and the two-byte character 81 40 for
// U+3042.
struct TinySet {
    std::uint16_t single[256];
    // The row for lead byte 0x81, indexed by the second byte; the two back tables are indexed by
    // the low byte of the 16-bit code.
    std::uint16_t double_row[256];
    std::uint16_t back_low[256];
    std::uint16_t back_3000[256];
    // Its table pointers aim at the arrays of this same object, so a copied TinySet would still
    // refer to the one it came from.
    KuvCharSet set{};
    TinySet() {
        for (int i = 0; i < 256; ++i) {
            // 0xFFFD marks a code without a mapping. Only a to z are filled in, which is why "B"
            // reads as U+FFFD in the test.
            single[i] = (i >= 'a' && i <= 'z') ? i : 0xFFFD;
            back_low[i] = single[i];
            double_row[i] = back_3000[i] = 0xFFFD;
        }
        single[0xE9] = back_low[0xE9] = 0xE9;
        double_row[0x40] = 0x3042;
        back_3000[0x42] = 0x8140;
        set.to_ucs[0] = single;
        set.to_ucs[0x81] = double_row;
        set.to_native[0] = back_low;
        set.to_native[0x30] = back_3000;
        // One bit per lead byte, highest bit first in 16-bit words: 0x81 is word 8, bit 0x8000 >>
        // 1 = 0x4000.
        set.lead_bytes[0x81 >> 4] = 0x8000 >> (0x81 & 15);
        std::snprintf(set.name, sizeof set.name, "tiny");
    }
};

TEST(UcStrTest, RegisteredSetWithTwoByteCharacters) {
    static TinySet tiny;  // stays registered for the rest of the program
    KuvRegisterCharSet(&tiny.set);
    // The set was registered as "tiny"; its name is matched without regard to case.
    const CKuvUcStr s("a\xE9\x81\x40z", "TINY");
    EXPECT_EQ(text_of(s), u"a\u00e9\u3042z");
    EXPECT_EQ(s.NativeLength("tiny"), 5);
    char out[16];
    EXPECT_EQ(s.ToNative(out, sizeof out, &tiny.set), 5);
    EXPECT_STREQ(out, "a\xE9\x81\x40z");
    // Three bytes hold "a", 0xE9 and the terminator; a two-byte character is never split.
    EXPECT_EQ(s.ToNative(out, 3, &tiny.set), 2);  // the two-byte character does not fit
    // As one number, a two-byte character carries its lead byte in the low half, 0x4081, while the
    // set's table stores 0x8140.
    EXPECT_EQ(KuvUcsCharToNative(0x3042, &tiny.set), 0x4081);
    EXPECT_EQ(KuvNativeCharToUcs(0x4081, &tiny.set), 0x3042);
    EXPECT_EQ(CKuvUcStr("B", "tiny"), u"\ufffd");
    EXPECT_EQ(s.FindCharNative(0x4081, "tiny"), 2);
}

}  // namespace
