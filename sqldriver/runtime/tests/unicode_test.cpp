// The Unicode tables as the runtime loads and uses them: every 16-bit code's classes and case
// checked against glibc's wide-character functions in C.UTF-8 (a source that did not make the
// tables), with the differences by design listed; composition, the functions before loading,
// malformed tables refused; the 16-bit text functions and CKuvUcChar.
#include <gtest/gtest.h>

#include <locale.h>
#include <wctype.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sqldriver/runtime/tests/file_fixture.h"
#include "sqldriver/runtime/tests/text_fixture.h"
#include "sqldriver/runtime/ucchar.h"
#include "sqldriver/runtime/ucs_functions.h"
#include "sqldriver/runtime/unicode_case.h"
#include "sqldriver/runtime/unicode_class.h"
#include "sqldriver/runtime/unicode_tables.h"
#include "sqldriver/runtime/xmx_reader.h"
#include "testing/temp_dir.h"

namespace {

using kuv_test::RaisedBy;
using kuv_text_test::UnicodeTablesState;

// ---- Against glibc ---------------------------------------------------------------------------

class UnicodeClassesTest : public ::testing::Test {
  protected:
    // Runs once for the suite, so its tests share one load of the tables and one locale. Either
    // may be missing afterwards; SetUp looks at both before each test.
    static void SetUpTestSuite() {
        tables_ = new UnicodeTablesState(true);
        glibc_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    }
    static void TearDownTestSuite() {
        delete tables_;
        // freelocale must not be given a null locale, which is what newlocale returns on failure.
        if (glibc_ != locale_t{}) freelocale(glibc_);
    }
    // A fatal failure here keeps the test body from running, so no loop ever calls the glibc
    // functions with a null locale.
    void SetUp() override {
        ASSERT_TRUE(KuvUcTablesLoaded());
        ASSERT_NE(glibc_, locale_t{}) << "no C.UTF-8 locale";
    }

    // Static because GoogleTest makes a new fixture object for each test, while these last for the
    // suite.
    static UnicodeTablesState* tables_;
    static locale_t glibc_;
};
UnicodeTablesState* UnicodeClassesTest::tables_ = nullptr;
locale_t UnicodeClassesTest::glibc_{};

// Pairs our test for a class with glibc's. Either may return any nonzero value for a member, so
// the results are compared only after a test against 0.
struct ClassPair {
    const char* name;
    int (*ours)(char16_t);
    int (*glibc)(wint_t, locale_t);
};
// The names link these rows to kDifferences by their text; a name spelled differently there would
// excuse nothing.
const ClassPair kClasses[] = {
    {"upper", KuvUcIsUpper, iswupper_l},    {"lower", KuvUcIsLower, iswlower_l},
    {"alpha", KuvUcIsAlpha, iswalpha_l},    {"digit", KuvUcIsDigit, iswdigit_l},
    {"xdigit", KuvUcIsXDigit, iswxdigit_l}, {"space", KuvUcIsSpace, iswspace_l},
    {"punct", KuvUcIsPunct, iswpunct_l},    {"cntrl", KuvUcIsCntrl, iswcntrl_l},
    {"graph", KuvUcIsGraph, iswgraph_l},    {"print", KuvUcIsPrint, iswprint_l},
    {"alnum", KuvUcIsAlnum, iswalnum_l},
};

bool no_break_space(char16_t c) {
    return c == 0x00A0 || c == 0x2007 || c == 0x202F;
}
// A letter to us, but with no case: the group that accounts for titlecase and modifier letters,
// which glibc counts as upper or lower.
bool other_letter(char16_t c) {
    return KuvUcIsAlpha(c) && !KuvUcIsUpper(c) && !KuvUcIsLower(c);
}
// Format characters, private use, surrogates and unassigned codes.
bool no_class(char16_t c) {
    // White space and control codes may be unprintable too but do have a class, so they are ruled
    // out by name; otherwise a real mismatch on them would be excused.
    return !KuvUcIsPrint(c) && !KuvUcIsSpace(c) && !KuvUcIsCntrl(c);
}

// Where glibc and our tables differ by design: ours follow the general category, so that
// punctuation is what is graphic but neither letter nor digit; glibc's follow the derived
// properties (Alphabetic, Lowercase, Uppercase) and keep digits to ASCII.
struct ClassDifference {
    const char* name;
    bool ours;  // true: only we have the code in the class; false: only glibc
    const char* why;
    // Given the locale as well, because the row for alphabetic marks has to ask glibc itself.
    std::function<bool(char16_t, locale_t)> applies;
};
// A difference is excused by the first row with the same class and direction whose predicate
// holds, so a row wholly covered by an earlier one would count nothing and fail the test. One code
// may need several rows: U+0660, a digit of another script, is a digit only for us and a letter
// only for glibc.
const ClassDifference kDifferences[] = {
    {"alpha", false, "alphabetic marks, letter numbers, circled letters are our punctuation",
     [](char16_t c, locale_t) { return KuvUcIsPunct(c); }},
    {"alpha", false, "glibc counts the digits of other scripts as letters",
     [](char16_t c, locale_t) { return c > 0x7F && KuvUcIsDigit(c); }},
    {"alnum", false, "as alpha: marks, letter numbers and circled letters",
     [](char16_t c, locale_t) { return KuvUcIsPunct(c); }},
    {"digit", true, "glibc's digits are 0 to 9 only",
     [](char16_t c, locale_t) { return c > 0x7F; }},
    {"upper", false, "titlecase letters, Roman numerals, circled capitals have no case for us",
     [](char16_t c, locale_t) { return other_letter(c) || KuvUcIsPunct(c); }},
    {"lower", false, "modifier letters, ordinals, small Roman numerals have no case for us",
     [](char16_t c, locale_t) { return other_letter(c) || KuvUcIsPunct(c); }},
    {"punct", true, "alphabetic marks, letter numbers, circled letters: letters for glibc",
     [](char16_t c, locale_t glibc) { return iswalpha_l(c, glibc) != 0; }},
    {"cntrl", false, "the line and paragraph separators are only white space for us",
     [](char16_t c, locale_t) { return c == 0x2028 || c == 0x2029; }},
    {"space", true, "glibc does not count the no-break spaces as white space",
     [](char16_t c, locale_t) { return no_break_space(c); }},
    {"punct", false, "glibc counts the no-break spaces as punctuation",
     [](char16_t c, locale_t) { return no_break_space(c); }},
    {"graph", false, "glibc counts the no-break spaces as graphic",
     [](char16_t c, locale_t) { return no_break_space(c); }},
    {"punct", false, "format characters and private use have no class of ours",
     [](char16_t c, locale_t) { return no_class(c); }},
    {"graph", false, "format characters and private use have no class of ours",
     [](char16_t c, locale_t) { return no_class(c); }},
    {"print", false, "format characters and private use have no class of ours",
     [](char16_t c, locale_t) { return no_class(c); }},
};

TEST_F(UnicodeClassesTest, EveryCodeIsClassifiedAsGlibcDoesBarTheListedDifferences) {
    // Counts by the address of the row how many differences each one excused.
    std::map<const ClassDifference*, int> used;
    int unexplained = 0;
    // The counter is wider than 16 bits on purpose: a char16_t would wrap from 0xFFFF to 0 and the
    // loop would never end.
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        const auto c = static_cast<char16_t>(code);
        for (const ClassPair& pair : kClasses) {
            const bool ours = pair.ours(c) != 0;
            if (ours == (pair.glibc(code, glibc_) != 0)) continue;
            const ClassDifference* reason = nullptr;
            for (const ClassDifference& difference : kDifferences) {
                // Turning one side into std::string makes this a comparison of text; two const
                // char pointers would be compared by address.
                if (pair.name == std::string(difference.name) && difference.ours == ours &&
                    difference.applies(c, glibc_)) {
                    reason = &difference;
                    break;
                }
            }
            if (reason) {
                ++used[reason];
            } else if (++unexplained <= 20) {
                // Only the first 20 are printed, but counting goes on, so the check after the loop
                // shows the full number.
                ADD_FAILURE() << std::hex << "U+" << code << " " << pair.name << ": ours " << ours;
            }
        }
    }
    EXPECT_EQ(unexplained, 0);
    // A row that excused nothing fails too, which keeps outdated exceptions from staying in the
    // list. Looking up an unused row yields 0.
    for (const ClassDifference& difference : kDifferences) {
        EXPECT_GT(used[&difference], 0) << "never seen: " << difference.why;
    }
}

TEST_F(UnicodeClassesTest, CasedLettersMapAsGlibcMapsThemAndOthersStay) {
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        const auto c = static_cast<char16_t>(code);
        // Only letters with a case in our tables are held to glibc's mapping. glibc also maps
        // codes that have no case for us, such as the small Roman numerals, and those must come
        // back unchanged. ASSERT stops at the first mismatch instead of reporting thousands.
        if (KuvUcIsUpper(c) || KuvUcIsLower(c)) {
            ASSERT_EQ(KuvUcToUpper(c), towupper_l(code, glibc_)) << std::hex << "U+" << code;
            ASSERT_EQ(KuvUcToLower(c), towlower_l(code, glibc_)) << std::hex << "U+" << code;
        } else {
            ASSERT_EQ(KuvUcToUpper(c), c) << std::hex << "U+" << code;
            ASSERT_EQ(KuvUcToLower(c), c) << std::hex << "U+" << code;
        }
    }
    EXPECT_EQ(KuvUcMapAlternate(0xFF21), u'A');  // fullwidth A
    EXPECT_EQ(KuvUcMapAlternate(u'A'), u'A');    // none
}

struct ComposedCase {
    std::u16string text;
    std::u16string read;  // what KuvUcsNextComposed gives, character by character
};

TEST_F(UnicodeClassesTest, BasesFollowedByMarksReadAsTheirComposedCharacter) {
    // The marks after a base have to match as a whole. For e with two acutes the reader does not
    // give e-acute and a left-over mark but returns all three units singly, and a mark without a
    // base before it is returned as it is.
    const ComposedCase cases[] = {
        {u"e\u0301x", u"\u00e9x"},
        {u"a\u0302\u0301", u"\u1ea5"},         // two marks
        {u"a\u0301\u0302", u"\u1ea5"},         // the same marks in the other order
        {u"q\u0301", u"q\u0301"},              // q has no compositions
        {u"e\u0301\u0301", u"e\u0301\u0301"},  // the same mark twice composes to nothing
        {u"\u0301e", u"\u0301e"},
    };
    for (const ComposedCase& c : cases) {
        std::u16string read;
        // KuvUcsNextComposed moves p past whatever it read, one unit or a base with its marks, so
        // the loop ends exactly on the terminator.
        for (const char16_t* p = c.text.c_str(); *p;) read.push_back(KuvUcsNextComposed(&p));
        EXPECT_EQ(read, c.read) << std::string(c.text.begin(), c.text.end());
    }
    // Just enough for the longest case here: a base, two marks and the terminator.
    char16_t out[4];
    KuvUcDecompose(out, 0x1EA5);
    EXPECT_EQ(std::u16string(out), u"a\u0302\u0301");
    KuvUcDecompose(out, u'x');
    EXPECT_EQ(std::u16string(out), u"x");
    // The e at 3 and the mark at 4 read as one character, so the search from the front returns the
    // address of the base. The single-unit form is at 9, where the search from the end finds it.
    const char16_t text[] = u"cafe\u0301 caf\u00e9";
    EXPECT_EQ(KuvUcsChr(text, 0xE9), text + 3);
    EXPECT_EQ(KuvUcsRChr(text, 0xE9), text + 9);
    EXPECT_EQ(KuvUcsChr(text, u'e'), nullptr);  // read as part of e-acute
}

// ---- Before the tables are loaded ------------------------------------------------------------

TEST(UnicodeUnloadedTest, FunctionsFallBackToTheLowByteAndLatin1Case) {
    const UnicodeTablesState unloaded(false);
    // Without tables the class tests look at the low byte alone: 0x0141 is taken for 0x41, the
    // letter A. The case functions below do not narrow the code and return it unchanged.
    EXPECT_EQ(KuvUcIsUpper(0x0141), 1);  // tests 0x41
    EXPECT_EQ(KuvUcIsDigit(0x0131), 1);  // tests 0x31
    EXPECT_EQ(KuvUcIsCombining(0x0301), 0);
    EXPECT_EQ(KuvUcToUpper(0x0141), 0x0141);  // only codes below 256 map
    EXPECT_EQ(KuvUcToUpper(0x00E9), 0x00C9);
    // The multiplication sign sits among the Latin-1 capitals but is no letter, so it must not
    // become 0xF7.
    EXPECT_EQ(KuvUcToLower(0x00D7), 0x00D7);
    const char16_t text[] = u"e\u0301";
    const char16_t* p = text;
    // Without tables nothing composes: the base comes back alone, and p stops at the mark.
    EXPECT_EQ(KuvUcsNextComposed(&p), u'e');
    EXPECT_EQ(p, text + 1);
}

// ---- Loading ---------------------------------------------------------------------------------

// Group 2 with the nine bitmap tables and the two maps given (each ends with 0xFFFF where
// the text does not), then the related characters.
std::string group2(const std::string& tables, const std::string& related) {
    // Messages 1 and 2 are plain texts, so the tables that follow start at message 3.
    return "charset \"ascii\"\nmodule 2\n1 \"tables\"\n2 \"test\"\n" + tables + related;
}

// Numbers the given unit lists in sequence: first = 3 with two lists gives messages 3 and 4.
std::string messages(int first, const std::vector<std::string>& units) {
    std::string text;
    for (const std::string& u : units) text += std::to_string(first++) + " kind=9 " + u + "\n";
    return text;
}

// Eleven empty tables from message 3, then `related` from message 14 on.
std::string empty_tables_then(const std::vector<std::string>& related) {
    // Nine bitmaps and two maps take messages 3 to 13, which is why the related characters start
    // at 14. A table of 0xFFFF alone is valid and empty.
    return group2(messages(3, std::vector<std::string>(11, "0xFFFF")), messages(14, related));
}

class UnicodeLoadTest : public quill::testing::TempDirTest {
  protected:
    // Compiles the source, opens it and returns the code raised by the load, 0 if none. The reader
    // is destroyed on return, so the loaded tables must not depend on it; the composing test uses
    // them afterwards.
    EKuvErrorCode Load(const std::string& source) {
        CKuvXmxReader reader;
        const std::string path = dir_.write("kuvloc.xmx", kuv_test::CompileMessages(source));
        EXPECT_EQ(reader.Open(path.c_str()), 1);
        return RaisedBy([&] { KuvLoadUnicodeTables(&reader); });
    }
    // A member, so each test of this fixture starts without tables and a successful load can only
    // come from its own file.
    UnicodeTablesState unloaded_{false};
};

TEST_F(UnicodeLoadTest, ARelatedCharacterComposesItsBaseAndMark) {
    // A record holds five units: the composed character, its base, then the marks, with 0 in the
    // places not used.
    ASSERT_EQ(Load(empty_tables_then({"0x00E9 0x0065 0x0301 0 0", "0xFFFF"})), 0);
    EXPECT_TRUE(KuvUcTablesLoaded());
    // The bitmaps are empty here, so the mark is known as combining only through the related
    // record.
    EXPECT_EQ(KuvUcIsCombining(0x0301), 1);
    const char16_t text[] = u"e\u0301";
    const char16_t* p = text;
    EXPECT_EQ(KuvUcsNextComposed(&p), 0x00E9);
    EXPECT_EQ(p, text + 2);
    // Once tables are loaded the low-byte fallback no longer applies, even if they are empty: the
    // same call gives 1 for A without tables.
    EXPECT_EQ(KuvUcIsUpper(u'A'), 0);  // the loaded tables have no letters
    EXPECT_EQ(KuvUcToUpper(u'a'), u'a');
    KuvFreeUnicodeTables();
}

TEST_F(UnicodeLoadTest, MalformedTablesAreRefusedAndLeaveThemUnloaded) {
    // 0x0300 to 0x0310 inclusive are 17 marks. Each gets a composed code of its own, 0xE300 to
    // 0xE310, so that nothing but their number is wrong with the list.
    std::vector<std::string> seventeen_marks;
    for (int mark = 0x0300; mark <= 0x0310; ++mark) {
        seventeen_marks.push_back(std::to_string(0xE000 + mark) + " 0x0065 " +
                                  std::to_string(mark) + " 0 0");
    }
    seventeen_marks.push_back("0xFFFF");
    // Sixteen 16-bit words, one bit for each of the 256 codes in a row; with the row number in
    // front that makes 17 units.
    const std::string row = " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";
    // Each source is well formed but for one fault. A row number is the high byte of a code, so
    // 0x0100 is the first that cannot exist.
    const std::string cases[] = {
        group2(messages(3, {"0x0100" + row, "0xFFFF"}), ""),  // a row above 255
        group2(messages(3, {"0x0001 0 0", "0xFFFF"}), ""),    // a short row
        group2(messages(3, {"0xFFFE"}), ""),                  // a bad end
        // 17 bytes, where a bitmap row would have 17 units
        group2("3 kind=7 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11\n", ""),
        empty_tables_then({"0x00E9 0x0065 0x0301 0", "0xFFFF"}),  // a short related record
        empty_tables_then(seventeen_marks),                       // 17 marks on one base
    };
    for (const std::string& source : cases) {
        EXPECT_EQ(Load(source), kKuvErrInternal) << source;
        // A load that fails part of the way must not leave some of the tables in use.
        EXPECT_FALSE(KuvUcTablesLoaded());
    }
}

// ---- 16-bit text functions -------------------------------------------------------------------

TEST(UcsFunctionsTest, CountedCopiesAndAppendsTerminateAsSpecified) {
    char16_t out[8];
    // The filler shows which units a call left alone; after the first copy the fourth is still #.
    std::fill(std::begin(out), std::end(out), u'#');
    // As with wcsncpy, a source at least as long as the count fills it without a terminator.
    KuvUcsNCpy(out, u"abcde", 3);
    EXPECT_EQ(std::u16string(out, 4), u"abc#");  // no terminator
    KuvUcsNCpy(out, u"ab", 4);
    EXPECT_EQ(std::u16string(out), u"ab");
    // The count limits the units taken from the source; the terminator comes on top, so "ab" and 2
    // give five units in all.
    KuvUcsNCat(out, u"xyz", 2);
    EXPECT_EQ(std::u16string(out), u"abxy");
    KuvUcsCat(KuvUcsCpy(out, u"a"), u"bc");
    EXPECT_EQ(std::u16string(out), u"abc");
    EXPECT_EQ(std::u16string(KuvUcsUpr(out)), u"ABC");
}

TEST(UcsFunctionsTest, SearchesAndComparisons) {
    const char16_t text[] = u"abcabc";
    // An empty needle is found at the terminator, unlike wcsstr, which returns the start of the
    // text.
    EXPECT_EQ(KuvUcsStr(text, u""), text + 6);
    EXPECT_EQ(KuvUcsStr(text, u"bc"), text + 1);
    EXPECT_EQ(KuvUcsRStr(text, u"bc"), text + 4);
    EXPECT_EQ(KuvUcsStr(text, u"cb"), nullptr);
    // The search answers null for null texts, while the comparisons below raise.
    EXPECT_EQ(KuvUcsStr(nullptr, nullptr), nullptr);
    EXPECT_EQ(KuvUcsChr(text, 0), text + 6);
    EXPECT_EQ(KuvUcsRChr(text, u'a'), text + 3);
    EXPECT_LT(KuvUcsCmp(u"ab", u"b"), 0);
    EXPECT_EQ(KuvUcsNCmp(u"abX", u"abY", 2), 0);
    EXPECT_EQ(KuvUcsICmp(u"abc", u"ABC"), 0);
    EXPECT_GT(KuvUcsNICmp(u"abd", u"ABC", 3), 0);
    EXPECT_EQ(RaisedBy([] { KuvUcsCmp(nullptr, u"a"); }), kKuvErrInvalidArguments);
    // A count of 0 is refused, not taken as equal.
    EXPECT_EQ(RaisedBy([] { KuvUcsNCmp(u"a", u"a", 0); }), kKuvErrInvalidArguments);
    const char16_t number[] = u"  42abc";
    const char16_t* end = nullptr;
    // The end pointer counts from the start of the text, blanks included: two blanks and two
    // digits.
    EXPECT_EQ(KuvUcsStrToLong(number, &end, 10), 42);
    EXPECT_EQ(end, number + 4);
    EXPECT_DOUBLE_EQ(KuvUcsToDouble(u"2.5e1"), 25.0);
    EXPECT_EQ(KuvUcsKeyBytes(u"abc"), 12);
}

// ---- CKuvUcChar ------------------------------------------------------------------------------

TEST(UcCharTest, ComparesInTheOrderWrittenAgainstEveryForm) {
    const CKuvUcChar b(u'b');
    // A null text gives 0 here, the same result as an equal one, and does not raise as KuvUcsCmp
    // does.
    EXPECT_EQ(b.Compare(static_cast<const char16_t*>(nullptr)), 0);
    EXPECT_EQ(b.Compare(u'a'), 1);
    EXPECT_EQ(b.CompareNoCase('B'), 0);
    // The operators are tried with the CKuvUcChar on either side, since a form with the plain
    // character first needs an operator of its own.
    EXPECT_TRUE(b == 'b' && 'b' == b && b == u'b' && u'b' == b && b == CKuvUcChar(u'b'));
    EXPECT_TRUE(b > 'a' && 'a' < b && b < u'c' && u'c' > b && CKuvUcChar(u'a') < b);
    EXPECT_TRUE(b >= 'b' && 'c' >= b && b != u'x' && u'x' != b && b <= CKuvUcChar(u'b'));
    EXPECT_EQ(CKuvUcChar('A').Value(), u'A');  // through the default set
    EXPECT_EQ(CKuvUcChar(char16_t{0xE9}).ToNative("ascii"), -1);
    CKuvUcChar upper;
    // ToUpper writes to its argument and leaves b as it was, whereas MakeUpper below changes the
    // object itself.
    EXPECT_EQ(b.ToUpper(upper).Value(), u'B');
    CKuvUcChar x(u'x');
    EXPECT_EQ(x.MakeUpper(), u'X');
    EXPECT_TRUE(x.IsUpper() && x.IsAlpha() && !x.IsDigit());
}

}  // namespace
