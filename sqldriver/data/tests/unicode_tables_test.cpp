// Group 2 of kuvloc.xmx, the Unicode tables: their layout as the runtime loads it, and every
// 16-bit code's classes and case mapping checked against glibc's wide-character functions in
// the C.UTF-8 locale, a source that did not make the tables. Where the two differ by design,
// the difference is listed in kClassDifferences.
#include <gtest/gtest.h>

#include <locale.h>
#include <wctype.h>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "sqldriver/data/tests/data_file.h"

namespace kuvdata_test {
namespace {

// The bitmap tables in file order.
enum Table {
    kOtherLetter,  // letters that are neither upper- nor lower-case
    kPrintableBlank,
    kControl,
    kDigit,
    kLower,
    kPunctuation,
    kWhiteSpace,
    kUpper,
    kHexDigit,
    kBitmapCount
};

// The tables of group 2 as the runtime holds them.
struct UnicodeTables {
    std::map<unsigned, Units> bitmaps[kBitmapCount];
    std::map<unsigned, Units> partners;
    std::map<unsigned, Units> alternates;
    std::vector<Units> related;  // {composed, base, mark 1, mark 2 or 0, 0}

    bool has(Table table, unsigned code) const {
        const auto row = bitmaps[table].find(code >> 8);
        return row != bitmaps[table].end() &&
               (row->second[(code >> 4) & 15] & (0x8000u >> (code & 15))) != 0;
    }
    bool any(std::initializer_list<Table> tables, unsigned code) const {
        for (Table table : tables) {
            if (has(table, code)) return true;
        }
        return false;
    }
    // KuvUcToUpper and KuvUcToLower: through the partner map, for the letters of one case.
    unsigned to_upper(unsigned code) const { return has(kLower, code) ? partner(code) : code; }
    unsigned to_lower(unsigned code) const { return has(kUpper, code) ? partner(code) : code; }
    unsigned partner(unsigned code) const {
        const auto row = partners.find(code >> 8);
        return row == partners.end() ? 0xFFFD : row->second[code & 0xFF];
    }
};

UnicodeTables load_tables() {
    UnicodeTables tables;
    const xmx::DecodedBlock block = decode_data_file("kuvloc.xmx");
    const xmx::Module* group = find_module(block, 2);
    if (group == nullptr) return tables;
    EXPECT_EQ(group->messages.at(0).kind, 2);
    EXPECT_EQ(group->messages.at(1).kind, 2);  // the Unicode version
    MessageCursor cursor(*group, 3);
    for (auto& bitmap : tables.bitmaps) bitmap = cursor.rows(17);
    tables.partners = cursor.rows(257);
    tables.alternates = cursor.rows(257);
    while (!cursor.at_end()) {
        const std::size_t number = cursor.number();
        Units record = cursor.next_units();
        if (record == Units{kEnd}) break;
        EXPECT_EQ(record.size(), 5u) << "message " << number;
        EXPECT_EQ(record.back(), 0) << "message " << number;
        tables.related.push_back(std::move(record));
    }
    EXPECT_TRUE(cursor.at_end()) << "messages after the related-character table";
    return tables;
}

class UnicodeTablesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        tables_ = new UnicodeTables(load_tables());
        glibc_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    }
    static void TearDownTestSuite() {
        delete tables_;
        if (glibc_ != locale_t{}) freelocale(glibc_);
    }
    void SetUp() override { ASSERT_NE(glibc_, locale_t{}) << "no C.UTF-8 locale"; }

    static const UnicodeTables* tables_;
    static locale_t glibc_;
};
const UnicodeTables* UnicodeTablesTest::tables_ = nullptr;
locale_t UnicodeTablesTest::glibc_{};

// A character class as our runtime tests it and as glibc does.
struct ClassPair {
    const char* name;
    std::initializer_list<Table> ours;
    int (*glibc)(wint_t, locale_t);
};
const ClassPair kClasses[] = {
    {"upper", {kUpper}, iswupper_l},
    {"lower", {kLower}, iswlower_l},
    {"alpha", {kLower, kUpper, kOtherLetter}, iswalpha_l},
    {"digit", {kDigit}, iswdigit_l},
    {"xdigit", {kHexDigit}, iswxdigit_l},
    {"space", {kWhiteSpace}, iswspace_l},
    {"punct", {kPunctuation}, iswpunct_l},
    {"cntrl", {kControl}, iswcntrl_l},
    {"graph", {kPunctuation, kUpper, kLower, kOtherLetter, kDigit}, iswgraph_l},
    {"print", {kLower, kUpper, kPunctuation, kOtherLetter, kDigit, kPrintableBlank}, iswprint_l},
};

// Format characters (U+00AD, U+200B, ...), private use, surrogates and unassigned codes.
bool has_no_class(const UnicodeTables& tables, unsigned code, locale_t) {
    for (int table = 0; table < kBitmapCount; ++table) {
        if (tables.has(static_cast<Table>(table), code)) return false;
    }
    return true;
}

bool is_no_break_space(unsigned code) {
    return code == 0x00A0 || code == 0x2007 || code == 0x202F;
}

// Where glibc and our tables differ by design. Our classes follow the general category, so
// that punctuation is what is graphic but neither letter nor digit; glibc's follow the derived
// properties (Alphabetic, Lowercase, Uppercase) and keep digits to ASCII.
struct ClassDifference {
    const char* name;  // the class
    bool ours;         // true: only we have the code in the class; false: only glibc
    const char* why;
    std::function<bool(const UnicodeTables&, unsigned, locale_t glibc)> applies;
};
const ClassDifference kClassDifferences[] = {
    {"alpha", false, "alphabetic marks, letter numbers and circled letters are our punctuation",
     [](const UnicodeTables& t, unsigned c, locale_t) { return t.has(kPunctuation, c); }},
    {"alpha", false, "glibc counts the decimal digits of other scripts as letters",
     [](const UnicodeTables& t, unsigned c, locale_t) { return c > 0x7F && t.has(kDigit, c); }},
    {"digit", true, "glibc's digits are 0 to 9 only",
     [](const UnicodeTables&, unsigned c, locale_t) { return c > 0x7F; }},
    {"upper", false, "titlecase letters, Roman numerals and circled capitals have no case for us",
     [](const UnicodeTables& t, unsigned c, locale_t) {
         return t.any({kOtherLetter, kPunctuation}, c);
     }},
    {"lower", false,
     "modifier letters, ordinal indicators, titlecase letters, the iota subscript, small Roman "
     "numerals and circled small letters have no case for us",
     [](const UnicodeTables& t, unsigned c, locale_t) {
         return t.any({kOtherLetter, kPunctuation}, c);
     }},
    {"punct", true,
     "alphabetic marks, letter numbers and circled letters, which glibc counts as "
     "letters",
     [](const UnicodeTables&, unsigned c, locale_t glibc) { return iswalpha_l(c, glibc) != 0; }},
    {"cntrl", false, "the line and paragraph separators are only white space for us",
     [](const UnicodeTables&, unsigned c, locale_t) { return c == 0x2028 || c == 0x2029; }},
    {"space", true, "glibc does not count the no-break spaces as white space",
     [](const UnicodeTables&, unsigned c, locale_t) { return is_no_break_space(c); }},
    {"punct", false, "glibc counts the no-break spaces as punctuation",
     [](const UnicodeTables&, unsigned c, locale_t) { return is_no_break_space(c); }},
    {"graph", false, "glibc counts the no-break spaces as graphic",
     [](const UnicodeTables&, unsigned c, locale_t) { return is_no_break_space(c); }},
    {"punct", false, "format characters and private use have no class of ours", has_no_class},
    {"graph", false, "format characters and private use have no class of ours", has_no_class},
    {"print", false, "format characters and private use have no class of ours", has_no_class},
};

TEST_F(UnicodeTablesTest, EveryCodeIsClassifiedAsGlibcDoesBarTheListedDifferences) {
    std::map<const ClassDifference*, int> used;
    int unexplained = 0;
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        for (const ClassPair& pair : kClasses) {
            const bool ours = tables_->any(pair.ours, code);
            if (ours == (pair.glibc(code, glibc_) != 0)) continue;
            const ClassDifference* reason = nullptr;
            for (const ClassDifference& difference : kClassDifferences) {
                if (pair.name == std::string(difference.name) && difference.ours == ours &&
                    difference.applies(*tables_, code, glibc_)) {
                    reason = &difference;
                    break;
                }
            }
            if (reason != nullptr) {
                ++used[reason];
            } else if (++unexplained <= 20) {
                ADD_FAILURE() << std::hex << "U+" << code << " " << pair.name << ": ours " << ours
                              << ", glibc " << !ours;
            }
        }
    }
    EXPECT_EQ(unexplained, 0);
    for (const ClassDifference& difference : kClassDifferences) {
        EXPECT_GT(used[&difference], 0) << "listed difference never seen: " << difference.why;
    }
}

TEST_F(UnicodeTablesTest, CaseMappingsAgreeWithGlibcForOurCasedLetters) {
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        const bool cased = tables_->any({kUpper, kLower}, code);
        const unsigned upper = towupper_l(code, glibc_);
        const unsigned lower = towlower_l(code, glibc_);
        if (cased) {
            EXPECT_EQ(tables_->to_upper(code), upper) << std::hex << "U+" << code;
            EXPECT_EQ(tables_->to_lower(code), lower) << std::hex << "U+" << code;
        } else {
            // A code without case keeps it; glibc also maps titlecase letters, Roman numerals,
            // circled letters and U+0345, which have no case for us.
            EXPECT_EQ(tables_->to_upper(code), code);
            EXPECT_EQ(tables_->to_lower(code), code);
            EXPECT_TRUE((upper == code && lower == code) ||
                        tables_->any({kOtherLetter, kPunctuation}, code))
                << std::hex << "U+" << code;
        }
    }
}

TEST_F(UnicodeTablesTest, AlternateFormsAreOtherCharacters) {
    ASSERT_FALSE(tables_->alternates.empty());
    for (const auto& [high, row] : tables_->alternates) {
        for (unsigned low = 0; low < 256; ++low) {
            if (row[low] == 0xFFFD) continue;  // none
            EXPECT_NE(row[low], high * 256 + low) << "an alternate form of itself";
        }
    }
    EXPECT_EQ(tables_->alternates.at(0xFF)[0x21], u'A');  // fullwidth A
}

struct Composite {
    unsigned composed, base, mark1, mark2;
};
constexpr Composite kKnownComposites[] = {
    {0x00E9, u'e', 0x0301, 0},         // e acute
    {0x0151, u'o', 0x030B, 0},         // o double acute
    {0x1EA5, u'a', 0x0302, 0x0301},    // a circumflex acute
    {0x01FA, u'A', 0x030A, 0x0301},    // A ring acute
    {0x0390, 0x03B9, 0x0308, 0x0301},  // iota dialytika tonos
    {0x0419, 0x0418, 0x0306, 0},       // short I
};

TEST_F(UnicodeTablesTest, RelatedCharactersComposeAsTheRuntimeNeeds) {
    std::map<unsigned, const Units*> by_composed;
    std::map<unsigned, std::set<unsigned>> marks_of;
    std::set<std::pair<unsigned, std::set<unsigned>>> mark_sets;
    for (const Units& record : tables_->related) {
        EXPECT_TRUE(by_composed.emplace(record[0], &record).second) << "twice: " << record[0];
        EXPECT_NE(record[2], 0);
        std::set<unsigned> marks{record[2]};
        if (record[3] != 0) marks.insert(record[3]);
        marks_of[record[1]].insert(marks.begin(), marks.end());
        EXPECT_TRUE(mark_sets.emplace(record[1], marks).second)
            << std::hex << "U+" << record[0] << ": another composite has the same marks";
    }
    std::set<unsigned> all_marks;
    for (const auto& [base, marks] : marks_of) all_marks.insert(marks.begin(), marks.end());
    for (const auto& [base, marks] : marks_of) {
        EXPECT_LE(marks.size(), 16u) << std::hex << "U+" << base;
        EXPECT_FALSE(all_marks.count(base)) << std::hex << "U+" << base << " is a base and a mark";
    }
    // The combining marks are no letters, digits or blanks.
    for (unsigned mark : all_marks) {
        EXPECT_FALSE(tables_->any({kUpper, kLower, kOtherLetter, kDigit, kWhiteSpace}, mark))
            << std::hex << "U+" << mark;
    }
    for (const Composite& known : kKnownComposites) {
        ASSERT_TRUE(by_composed.count(known.composed)) << std::hex << "U+" << known.composed;
        const Units& record = *by_composed[known.composed];
        EXPECT_EQ(record, (Units{static_cast<std::uint16_t>(known.composed),
                                 static_cast<std::uint16_t>(known.base),
                                 static_cast<std::uint16_t>(known.mark1),
                                 static_cast<std::uint16_t>(known.mark2), 0}));
    }
    // glibc's case mapping takes a composed capital to the same marks on the small base.
    for (const auto& [composed, record] : by_composed) {
        const unsigned lower = towlower_l(composed, glibc_);
        if (lower == composed || lower < 0x80) continue;  // no case, or I with dot above
        ASSERT_TRUE(by_composed.count(lower)) << std::hex << "U+" << lower;
        const Units& small = *by_composed[lower];
        EXPECT_EQ(small[1], towlower_l((*record)[1], glibc_)) << std::hex << "U+" << composed;
        EXPECT_EQ(Units(small.begin() + 2, small.end()), Units(record->begin() + 2, record->end()))
            << std::hex << "U+" << composed;
    }
}

}  // namespace
}  // namespace kuvdata_test
