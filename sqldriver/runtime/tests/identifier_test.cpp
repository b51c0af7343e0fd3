// SQL identifiers and the keyword tables: every reserved word and function name looked up,
// regular and delimited identifiers set, printed and compared, and their packet form.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "sqldriver/runtime/charset.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/keywords.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/tests/file_fixture.h"
#include "sqldriver/runtime/tests/text_fixture.h"

namespace {

using kuv_test::RaisedBy;

// The cast to unsigned char matters: std::tolower is undefined for a negative char other than EOF.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Gives tests an ASCII form to compare. A character that ASCII lacks comes out as an escape, so
// U+00D1 reads \U+00D1 in the expected texts below. The conversion is bounded by the 256-byte
// buffer, which suits the short names used here.
std::string native(const CKuvUcStr& text) {
    char out[256];
    text.ToNative(out, sizeof out, "ascii");
    return out;
}

// AppendSql adds to its argument, so it starts from an empty string here and the result is the
// identifier's SQL alone.
std::string sql_of(const CKuvIdentifier& identifier) {
    CKuvUcStr sql;
    identifier.AppendSql(sql);
    return native(sql);
}

TEST(KeywordTest, EveryReservedWordIsFoundWithItsTokenCode) {
    ASSERT_EQ(KuvReservedWordCount(), 212);
    const KuvKeyword* words = KuvReservedWords();
    for (int i = 0; i < KuvReservedWordCount(); ++i) {
        // Codes run upward from 28, but the entries at 48 and 49 (DEC and DECIMAL) share 76, so
        // from index 50 on the code lags by one: DECLARE at 50 gets 27 + 50 = 77, and the last
        // word, at 211, gets 238.
        const int code = i <= 48 ? 28 + i : i == 49 ? 76 : 27 + i;
        EXPECT_EQ(words[i].code, code) << words[i].text;
        if (i > 0) {
            // Strictly ascending order also rules out duplicates. Wrapping one side in std::string
            // makes this compare the characters and not the two pointers.
            EXPECT_LT(std::string(words[i - 1].text), words[i].text);
        }
        const CKuvUcStr text(lower(words[i].text).c_str());
        EXPECT_EQ(KuvLookupReservedWord(text), code) << words[i].text;
        // A reserved word is no regular identifier: it is kept as given and quoted.
        const CKuvIdentifier identifier(text);
        EXPECT_TRUE(identifier.IsDelimited()) << words[i].text;
        EXPECT_EQ(sql_of(identifier), "\"" + lower(words[i].text) + "\"");
    }
    // A miss gives -3. AAA and ZZZ sort before the first word and after the last, so they try both
    // ends of the table, and "zones" shows that a word followed by more letters does not match.
    const std::pair<const char*, int> cases[] = {
        {"decimal", 76}, {"DEC", 76}, {"DECLARE", 77}, {"zone", 238},    {"zones", -3},
        {"", -3},        {"AAA", -3}, {"ZZZ", -3},     {"ABSOLUTE", 28},
    };
    for (const auto& [text, code] : cases) {
        EXPECT_EQ(KuvLookupReservedWord(CKuvUcStr(text)), code) << text;
    }
}

TEST(KeywordTest, FunctionNamesAreFoundCaseBlind) {
    // A miss is -1 in these tables, unlike the -3 of the reserved words, and 0 is a valid code.
    // Two spellings may share a code, as CHAR_LENGTH and CHARACTER_LENGTH do with 1.
    const std::tuple<int (*)(const CKuvUcStr&), const char*, int> cases[] = {
        {KuvLookupSetFunction, "avg", 0},
        {KuvLookupSetFunction, "Sum", 4},
        {KuvLookupSetFunction, "total", -1},
        {KuvLookupNumericFunction, "char_length", 1},
        {KuvLookupNumericFunction, "CHARACTER_LENGTH", 1},
        {KuvLookupNumericFunction, "position", 4},
        {KuvLookupNumericFunction, "length", -1},
        {KuvLookupStringFunction, "convert", 0},
        {KuvLookupStringFunction, "upper", 5},
        {KuvLookupDatetimeFunction, "current_timestamp", 2},
        {KuvLookupDatetimeFunction, "current_day", -1},
    };
    for (const auto& [lookup, text, code] : cases) EXPECT_EQ(lookup(CKuvUcStr(text)), code) << text;
}

// What the five searches give for `text`, in the lexer's order (function tables first).
KuvKeywordMatch searched_one_by_one(const CKuvUcStr& text) {
    const std::pair<int (*)(const CKuvUcStr&), EKuvKeywordKind> functions[] = {
        {KuvLookupSetFunction, EKuvKeywordKind::kSetFunction},
        {KuvLookupNumericFunction, EKuvKeywordKind::kNumericFunction},
        {KuvLookupStringFunction, EKuvKeywordKind::kStringFunction},
        {KuvLookupDatetimeFunction, EKuvKeywordKind::kDatetimeFunction},
    };
    for (const auto& [lookup, kind] : functions) {
        const int code = lookup(text);
        // The test must be >= 0, since 0 is a real code: "avg" gives {kSetFunction, 0}.
        if (code >= 0) return {kind, code};
    }
    const int reserved = KuvLookupReservedWord(text);
    if (reserved >= 0) return {EKuvKeywordKind::kReservedWord, reserved};
    // The miss codes -1 and -3 are not passed on; the index reports kNone with code 0, and both
    // fields are compared.
    return {EKuvKeywordKind::kNone, 0};
}

void expect_index_agrees(const CKuvUcStr& text, const std::string& shown) {
    const KuvKeywordMatch expected = searched_one_by_one(text);
    // The length is passed separately, so a NUL inside the word counts as a unit of it and does
    // not end it.
    const KuvKeywordMatch found = KuvFindKeyword(text.Data(), text.Length());
    EXPECT_EQ(found.kind, expected.kind) << shown;
    EXPECT_EQ(found.code, expected.code) << shown;
}

TEST(KeywordTest, TheIndexFindsWhatTheFiveSearchesFind) {
    // Function names in mixed case, followed by near misses: the empty text, prefixes of real
    // names, and names with a letter added before or after.
    std::vector<std::string> words = {
        "avg",        "COUNT",       "Max",          "min",          "sum",
        "bit_length", "character_length", "CHAR_LENGTH", "extract",  "octet_length",
        "position",   "convert",     "lower",        "substring",    "translate",
        "trim",       "upper",       "current_date", "current_time", "current_timestamp",
        "",           "a",           "current",      "current_day",  "current_timestamps",
        "timezone_minutes", "sumx",  "_sum",         "zzzz",         "customer",
    };
    for (int i = 0; i < KuvReservedWordCount(); ++i) {
        const std::string word = KuvReservedWords()[i].text;
        words.push_back(lower(word));
        // One letter more and one letter less than each reserved word. Either may happen to be a
        // word itself, which is why the expected result comes from the searches and is not fixed
        // as a miss.
        words.push_back(word + "S");
        words.push_back(word.substr(0, word.size() - 1));
    }
    for (const std::string& word : words) expect_index_agrees(CKuvUcStr(word.c_str()), word);
    // Words beyond ASCII go through the searches themselves, under either state of the tables,
    // and a NUL unit is part of the word.
    const std::u16string others[] = {
        u"s\u00e9lect", u"\u017Fum", u"\u0131n", u"fr\u00f6m", u"a\u00f1o", u"\u00c9nd",
        std::u16string(u"in\0", 3), std::u16string(u"\0in", 3),
    };
    for (bool loaded : {false, true}) {
        const kuv_text_test::UnicodeTablesState tables(loaded);
        for (const std::u16string& word : others) {
            CKuvUcStr text;
            // AssignN takes the unit count, because a constructor that stops at the first 0 would
            // cut u"in\0" to "in" and u"\0in" to nothing.
            text.AssignN(word.data(), static_cast<int>(word.size()));
            expect_index_agrees(text, native(text));
        }
    }
}

// One input with the flag and the SQL expected for it; sql is in the ASCII form that native()
// gives, escapes included.
struct TextCase {
    const char16_t* text;
    bool delimited;
    const char* sql;
};

TEST(IdentifierTest, TextsThatCannotBeRegularBecomeDelimited) {
    const kuv_text_test::UnicodeTablesState loaded(true);
    const TextCase cases[] = {
        {u"name", false, "NAME"},
        {u"a_1", false, "A_1"},
        {u"a\u00f1o", false, "A\\U+00D1O"},  // a letter of the tables
        {u"my col", true, "\"my col\""},
        {u"select", true, "\"select\""},  // a reserved word
        {u"count", true, "\"count\""},    // a set function
        {u"_x", true, "\"_x\""},
        {u"1a", true, "\"1a\""},
        {u"", true, "\"\""},
        {u"a\"b", true, "\"a\"\"b\""},
    };
    for (const TextCase& c : cases) {
        const CKuvIdentifier identifier(c.text);
        EXPECT_EQ(identifier.IsDelimited() != 0, c.delimited) << c.sql;
        // A regular name is written folded to upper case without quotes. A delimited one keeps its
        // case and gets quotes, with inner quotes doubled, so a"b becomes "a""b".
        EXPECT_EQ(sql_of(identifier), c.sql);
    }
}

TEST(IdentifierTest, FlagsSetNamesAndComparison) {
    CKuvIdentifier quoted(u"my col");
    quoted = CKuvUcStr("plain");  // a delimited identifier keeps its flag
    EXPECT_TRUE(quoted.IsDelimited());
    EXPECT_EQ(native(quoted.Text()), "plain");
    // Clearing the flag folds the text already held: "plain" was kept as given while delimited and
    // is upper case from here on.
    quoted.SetDelimited(0);
    EXPECT_EQ(native(quoted.Text()), "PLAIN");

    CKuvIdentifier with_set(CKuvUcStr("LATIN1"), CKuvUcStr("Name"));  // as given
    EXPECT_FALSE(with_set.IsDelimited());
    // Length covers both parts: 6 units of LATIN1 and 4 of Name.
    EXPECT_EQ(with_set.Length(), 10);
    // With a character set named, the text is quoted and keeps its case although the identifier is
    // not flagged as delimited.
    EXPECT_EQ(sql_of(with_set), "_LATIN1\"Name\"");
    with_set.Set(0, CKuvUcStr(KuvDefaultCharSetName()), CKuvUcStr("name"));
    EXPECT_EQ(sql_of(with_set), "NAME");  // the default set's name is not written

    // The set name "x" on one side does not stop the two from being equal; here the matching text
    // decides.
    EXPECT_TRUE(CKuvIdentifier("NAME") == CKuvIdentifier(CKuvUcStr("x"), CKuvUcStr("NAME")));
    EXPECT_FALSE(CKuvIdentifier(u"name") == CKuvIdentifier(u"my name"));
    // Clone hands over a new object through a base pointer, so the caller casts it and must delete
    // it.
    CKuvIdentifier* copy = static_cast<CKuvIdentifier*>(with_set.Clone());
    EXPECT_TRUE(*copy == with_set);
    delete copy;
    with_set.Clear();
    EXPECT_EQ(with_set.Length(), 0);
    EXPECT_FALSE(with_set.IsDelimited());
}

TEST(IdentifierTest, PacketFormRoundTripsAndIsCheckedOnRead) {
    CKuvIdentifier written;
    // The mixed case and inner quotes would show any folding or quoting applied on the way through
    // the packet, which must carry the raw text.
    written.Set(1, CKuvUcStr("latin1"), CKuvUcStr("Mixed \"Case\""));
    std::vector<std::uint8_t> buffer(written.PackedSize() + 16);
    CKuvPacket packet;
    packet.Attach(buffer.data(), buffer.size());
    // WriteTo must report the same size that PackedSize promised, since callers size their buffers
    // by it.
    EXPECT_EQ(written.WriteTo(packet), written.PackedSize());
    // A second packet on the same buffer starts reading at its front, independent of where the
    // writing one stopped.
    CKuvPacket reading;
    reading.Attach(buffer.data(), buffer.size());
    CKuvIdentifier read;
    // RaisedBy gives 0 when nothing was raised. The ASSERT stops the test here, as the checks
    // below mean nothing after a failed read.
    ASSERT_EQ(RaisedBy([&] { read.ReadFrom(reading); }), 0);
    EXPECT_EQ(read.IsDelimited(), 1);
    EXPECT_EQ(native(read.CharSetName()), "latin1");
    EXPECT_EQ(native(read.Text()), "Mixed \"Case\"");

    // Items out of order are refused, and the identifier keeps what it had.
    CKuvPacket wrong;
    // Writing restarts at the front of the buffer just read, so the well-formed packet is replaced
    // by one whose ids run 2, 1, 3.
    wrong.Attach(buffer.data(), buffer.size());
    wrong.PutUcStr(2, CKuvUcStr("x"));
    wrong.PutUcStr(1, CKuvUcStr("y"));
    wrong.PutLong(3, 0);
    CKuvPacket again;
    again.Attach(buffer.data(), buffer.size());
    EXPECT_EQ(RaisedBy([&] { read.ReadFrom(again); }), kKuvErrInternal);
    EXPECT_EQ(native(read.Text()), "Mixed \"Case\"");
}

}  // namespace
