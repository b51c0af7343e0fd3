// Collations: orders on small hand-made tables (padding, expansions, codes without a row),
// sort keys within their capacity, the collation files of the build tree loaded through
// kuv.ini, malformed files refused with their conditions, loads from several threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sqldriver/runtime/charset.h"
#include "sqldriver/runtime/collation.h"
#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/profile.h"
#include "sqldriver/runtime/tests/file_fixture.h"
#include "sqldriver/runtime/tests/text_fixture.h"
#include "testing/temp_dir.h"

namespace {

using kuv_test::RaisedBy;
using kuv_text_test::CurrentContext;
using kuv_text_test::DataFile;

// Tests collation comparison and sort keys on three kinds of tables: small ones built in memory by
// HandMade, the collation files reached through kuv.ini, and sources compiled into temporary
// files. Comparisons return a difference of weights, so this helper reduces them to -1, 0 or 1 and
// the table of cases needs only the direction. HandMade frees its own collation, while loaded ones
// belong to a process-wide registry that the tests loading them empty when they finish. The
// fixtures catch raised conditions with RaisedBy, which gives 0 when nothing was raised.
int sign(int x) {
    return (x > 0) - (x < 0);
}

// A collation made in memory: row 0 weighs every code as itself except where given.
class HandMade {
  public:
    // Each entry of `expansions` is the source units, a zero, the weights and a zero, as in {0xE6,
    // 0, 'a', 'e', 0}. `declared` is the number of entries claimed, which may differ from the
    // number present so that tests can check such tables.
    explicit HandMade(std::initializer_list<std::pair<char16_t, std::uint16_t>> weights = {},
                      std::vector<std::uint16_t> expansions = {}, int declared = 0)
        : collation_(static_cast<KuvCollation*>(KuvMemAlloc(sizeof(KuvCollation)))) {
        std::uint16_t row[256];
        for (int i = 0; i < 256; ++i) row[i] = static_cast<std::uint16_t>(i);
        // The codes must be below 256, since they index the single row.
        for (const auto& [code, weight] : weights) row[code] = weight;
        KuvCollationSetRow(collation_, 0, row);
        // The result is kept, not asserted, because one test expects the table to be refused.
        set_ok_ = KuvCollationSetExpansions(collation_, expansions.data(),
                                            static_cast<int>(expansions.size()), declared);
    }
    ~HandMade() { KuvFreeCollation(collation_); }
    // Each object owns its collation, and a copy would free it again.
    HandMade(const HandMade&) = delete;
    HandMade& operator=(const HandMade&) = delete;

    const KuvCollation* get() const { return collation_; }
    int set_ok() const { return set_ok_; }

  private:
    KuvCollation* collation_;
    int set_ok_ = 1;
};

struct OrderCase {
    const char* what;
    const KuvCollation* collation;
    std::u16string a, b;
    int padded, plain;  // signs
};

TEST(CollationTest, OrdersHandMadeTables) {
    const KuvCollation* unicode = KuvFindCollation("Unicode");
    const HandMade pad5({{u' ', 5}});
    // æ sorts as a e; "c" as 0x63 and "ch" as 0x63 0xFFFE: the first in the table wins.
    const HandMade expansions(
        {}, {0xE6, 0, u'a', u'e', 0, u'c', 0, u'c', 0, u'c', u'h', 0, 0x63, 0xFFFE, 0}, 3);
    // The padded result treats the shorter text as if it went on with blanks. For "ab" against
    // "ab" with U+0001 the pad weighs 0x20 and the other unit 1, so the result is 1, while the
    // plain comparison puts the shorter text first and gives -1. Where the blank weighs 5, U+0005
    // equals the pad and U+0006 lies above it. A null collation orders by code and does not pad.
    const OrderCase cases[] = {
        {"trailing blank", unicode, u"ab", u"ab ", 0, -1},
        {"trailing blanks both ways", unicode, u"ab  ", u"ab", 0, 1},
        {"below the pad", unicode, u"ab", u"ab\x01", 1, -1},
        {"pad weight 5: a blank pads", pad5.get(), u"ab", u"ab ", 0, -1},
        {"pad weight 5: U+0005 pads too", pad5.get(), u"ab\x05", u"ab", 0, 1},
        {"pad weight 5: U+0006 is above", pad5.get(), u"ab", u"ab\x06", -1, -1},
        {"expansion", expansions.get(), u"\u00e6", u"ae", 0, 0},
        {"expansion inside", expansions.get(), u"b\u00e6c", u"baec", 0, 0},
        {"expansion weights one by one", expansions.get(), u"\u00e6", u"af", -1, -1},
        {"first expansion wins", expansions.get(), u"ch", u"ci", -1, -1},
        {"no row: the code", expansions.get(), u"\u4e01", u"\u4e00", 1, 1},
        {"code order", nullptr, u"ab", u"ab ", -1, -1},
    };
    for (const OrderCase& c : cases) {
        EXPECT_EQ(sign(KuvCollationComparePad(c.collation, c.a.c_str(), c.b.c_str())), c.padded)
            << c.what;
        EXPECT_EQ(sign(KuvCollationCompare(c.collation, c.a.c_str(), c.b.c_str())), c.plain)
            << c.what;
        // Swapping the texts must turn the sign around, also where expansions make the numbers of
        // weights differ.
        EXPECT_EQ(sign(KuvCollationCompare(c.collation, c.b.c_str(), c.a.c_str())), -c.plain)
            << c.what;
    }
    EXPECT_EQ(KuvCollationPadWeight(pad5.get()), 5);
    EXPECT_EQ(KuvCollationPadWeight(unicode), 0x20);
    // Only the first two units count, so X and Y are not reached.
    EXPECT_EQ(KuvCollationCompareN(unicode, u"abX", u"abY", 2), 0);
    // One unit of each: the two weights of U+00E6 against those of a alone.
    EXPECT_EQ(KuvCollationCompareN(expansions.get(), u"\u00e6x", u"aey", 1), 1);
    // The blank was given weight 5, the same as U+0005 has by its own code.
    EXPECT_EQ(KuvCollationCompareChars(pad5.get(), u' ', 5), 0);
    EXPECT_EQ(RaisedBy([&] { KuvCollationCompare(unicode, nullptr, u"a"); }),
              kKuvErrInvalidArguments);
    // A count of 0 is an error, not a comparison of empty texts.
    EXPECT_EQ(RaisedBy([&] { KuvCollationCompareN(unicode, u"a", u"a", 0); }),
              kKuvErrInvalidArguments);
}

TEST(CollationTest, SortKeysNeverPassTheirCapacity) {
    const HandMade expansions({}, {0xE6, 0, u'a', u'e', 0}, 1);
    char16_t key[8];
    std::fill(std::begin(key), std::end(key), u'#');
    // The capacity includes the terminator. The weights a, e and b need 4 places, so with 3 the
    // result is 0 and the key holds the weights that fit, still terminated; key[3] keeps its
    // filler.
    EXPECT_EQ(KuvCollationSortKey(expansions.get(), u"\u00e6b", key, 3), 0);
    EXPECT_EQ(std::u16string(key), u"ae");
    EXPECT_EQ(key[3], u'#');
    EXPECT_EQ(KuvCollationSortKey(expansions.get(), u"\u00e6b", key, 4), 1);
    EXPECT_EQ(std::u16string(key), u"aeb");
    // The length leaves out the terminator: 3 here, where the key above needed a capacity of 4.
    EXPECT_EQ(KuvCollationSortKeyLength(expansions.get(), u"\u00e6b"), 3);
    // The native text spells U+00E6 as an escape; one element takes the whole escape, gives both
    // weights of its expansion and leaves the pointer at "b".
    const char* native = "\\U+00E6b";
    KuvCollationElement element{};
    EXPECT_EQ(
        KuvCollationNextNativeElement(expansions.get(), KuvFindCharSet("ascii"), &native, &element),
        1);
    EXPECT_EQ(std::u16string(element.weights, element.count), u"ae");
    EXPECT_STREQ(native, "b");
    // Without a collation the key is the codes themselves.
    EXPECT_EQ(KuvCollationSortKey(nullptr, u"xy", key, 8), 1);
    EXPECT_EQ(std::u16string(key), u"xy");
    // With no room even for a terminator the call reports 0.
    EXPECT_EQ(KuvCollationSortKey(nullptr, u"xy", key, 0), 0);
}

TEST(CollationTest, ExpansionTablesKeepOnlyWholePairs) {
    const HandMade fewer({}, {0xE6, 0, u'a', u'e', 0}, 3);  // declares 3, holds 1
    EXPECT_EQ(fewer.get()->expansion_count, 1);
    const HandMade dangling({}, {0xE6, 0, u'a', u'e', 0, 0xDF}, 2);  // a source without weights
    EXPECT_EQ(dangling.get()->expansion_count, 1);
    // The entry without weights is dropped, so U+00DF weighs its own code: 0xDF - 0x61 = 126. The
    // comparison returns the difference of the first unequal weights.
    EXPECT_EQ(KuvCollationCompare(dangling.get(), u"\u00df", u"ae"), 0xDF - u'a');
    const HandMade empty_source({}, {0, u'a', 0}, 1);
    // An entry with no source units makes the call return 0 and leaves no expansions behind.
    EXPECT_EQ(empty_source.set_ok(), 0);
    EXPECT_EQ(empty_source.get()->expansion_count, 0);
}

// ---- Files -----------------------------------------------------------------------------------

class CollationFileTest : public ::testing::Test {
  protected:
    const KuvCollation* Load(const char* name) {
        // The profile is needed only while loading; the collation outlives it in the registry.
        // After a failed load the result is null, which the tests check before use.
        CKuvProfile profile(DataFile("kuv.ini").c_str());
        const KuvCollation* collation = nullptr;
        EXPECT_EQ(RaisedBy([&] { collation = KuvLoadCollation(name, &profile); }), 0);
        return collation;
    }
    void TearDown() override { KuvFreeCollations(); }
};

TEST_F(CollationFileTest, TheTestTablesOrderAsTheirNamesSay) {
    const KuvCollation* pad5 = Load("pad5");
    ASSERT_NE(pad5, nullptr);
    EXPECT_EQ(KuvCollationPadWeight(pad5), 5);
    const KuvCollation* expansions = Load("expansions");
    ASSERT_NE(expansions, nullptr);
    EXPECT_EQ(expansions->expansion_count, 2);
    EXPECT_EQ(KuvCollationCompare(expansions, u"\u00e6", u"ae"), 0);
    // Here "ch" has a weight of its own that lies after "cz", although h comes before z; in the
    // hand-made table the entry for "c" came first and prevented that.
    EXPECT_GT(KuvCollationCompare(expansions, u"ch", u"cz"), 0);
    const KuvCollation* latin = Load("LATIN1_CI");
    ASSERT_NE(latin, nullptr);
    // The set was loaded under an upper-case name and is found under a lower-case one, as the same
    // object.
    EXPECT_EQ(KuvFindCollation("latin1_ci"), latin);
    std::vector<std::u16string> words = {u"Zebra", u"\u00e9t\u00e9", u"apple", u"\u00c6on",
                                         u"Etat",  u"ete",           u"Af"};
    std::sort(words.begin(), words.end(), [&](const auto& a, const auto& b) {
        return KuvCollationComparePad(latin, a.c_str(), b.c_str()) < 0;
    });
    // U+00C6 sorts as two letters, a and e, so it comes before "Af" because e is before f. Case
    // does not count: "Zebra" is last although the code of Z is below that of the small letters.
    const std::vector<std::u16string> sorted = {
        u"\u00c6on", u"Af", u"apple", u"Etat", u"ete", u"\u00e9t\u00e9", u"Zebra"};
    EXPECT_EQ(words, sorted);
    EXPECT_EQ(KuvCollationCompareChars("latin1_ci", u'a', u'A'), 0);
    // No profile is needed for a collation that is already loaded.
    EXPECT_EQ(KuvSetDefaultCollation("latin1_ci", nullptr), latin);
    EXPECT_STREQ(KuvDefaultCollationName(), "latin1_ci");
    // One side is UTF-16 and the other native ascii text with escapes; they are equal because the
    // collation ignores case.
    EXPECT_EQ(KuvCollationCompareNative(latin, KuvFindCharSet("ascii"), u"\u00c9T\u00c9",
                                        "\\U+00E9t\\U+00E9"),
              0);
    // The pointers obtained above are not valid after this call, and the default goes back to
    // "unicode".
    KuvFreeCollations();
    EXPECT_STREQ(KuvDefaultCollationName(), "unicode");
}

// Messages 1 and 2 are the name and description. The data from 3 on is the number of expansions,
// the rows, an end word 0xFFFF and, when the number is not 0, the expansions with an end word of
// their own.
std::string collation_source(const std::vector<std::string>& messages) {
    std::string source = "charset \"ascii\"\nmodule 1\n1 \"test\"\n2 \"a test collation\"\n";
    int number = 3;
    for (const std::string& message : messages) {
        source += std::to_string(number++) + " " + message + "\n";
    }
    return source;
}

// The row number followed by 256 weights, each equal to its position, so 257 numbers in all.
std::string identity_row(const std::string& high = "0") {
    std::string text = "kind=9 " + high;
    for (int i = 0; i < 256; ++i) text += " " + std::to_string(i);
    return text;
}

class CollationLoadTest : public quill::testing::TempDirTest {
  protected:
    EKuvErrorCode Load(const char* name, const std::vector<std::string>& messages) {
        const std::string file =
            dir_.write("c.xmx", kuv_test::CompileMessages(collation_source(messages)));
        const std::string ini =
            dir_.write("test.ini", "[Collations]\r\n" + std::string(name) + " = " + file + "\r\n");
        CKuvProfile profile(ini.c_str());
        // When the load raises, the assignment does not happen and loaded_ keeps its earlier
        // value.
        return RaisedBy([&] { loaded_ = KuvLoadCollation(name, &profile); });
    }
    void TearDown() override { KuvFreeCollations(); }

    CurrentContext context_;
    const KuvCollation* loaded_ = nullptr;
};

TEST_F(CollationLoadTest, ALaterRowReplacesAnEarlierOne) {
    std::string heavy = "kind=9 0";
    // Weights from 1000 to 1255 for the same row number 0, well apart from those of the identity
    // row.
    for (int i = 0; i < 256; ++i) heavy += " " + std::to_string(1000 + i);
    ASSERT_EQ(Load("mine", {"kind=7 00", identity_row(), heavy, "kind=9 0xFFFF"}), 0);
    // The blank is code 32, so the second row gives it 1000 + 32 = 1032; the first row would have
    // given 32.
    EXPECT_EQ(KuvCollationPadWeight(loaded_), 1032);
}

TEST_F(CollationLoadTest, MalformedFilesAreRefusedWith40993) {
    // The byte 80 is hexadecimal, hence 128 expansions. In the later cases 230 is U+00E6 and 97 is
    // "a", and the declared number is 1, so the loader goes on to read expansions after the rows.
    const std::vector<std::string> cases[] = {
        {"kind=7 80", identity_row(), "kind=9 0xFFFF"},       // 128 expansions
        {"kind=7 00", identity_row("256"), "kind=9 0xFFFF"},  // row 256
        {"kind=7 00", identity_row(), "kind=9 0xFFFE"},       // bad end
        {"kind=7 01", identity_row(), "kind=9 0xFFFF", "kind=9 0 97 0",
         "kind=9 0xFFFF"},  // empty source
        {"kind=7 01", identity_row(), "kind=9 0xFFFF", "kind=9 230 0 97 0", "kind=9 0"},  // bad end
        {"kind=7 01", identity_row(), "kind=9 0xFFFF", "kind=7 01 02", "kind=9 0xFFFF"},  // bytes
    };
    for (const auto& messages : cases) {
        EXPECT_EQ(Load("bad", messages), kKuvErrCollationFileInvalid) << collation_source(messages);
        EXPECT_EQ(context_.LastText(), "invalid format of the collation definition file bad");
    }
    // Two expansions are declared and the end word comes at once: the file is accepted and the
    // count is what was found, 0.
    EXPECT_EQ(Load("none", {"kind=7 02", identity_row(), "kind=9 0xFFFF", "kind=9 0xFFFF"}), 0);
    EXPECT_EQ(loaded_->expansion_count, 0);
}

TEST_F(CollationLoadTest, NamesWithoutKeyOrFileAreReported) {
    const std::string ini =
        dir_.write("test.ini", "[Collations]\r\nmissing = " + dir_.path("none.xmx") + "\r\n");
    CKuvProfile profile(ini.c_str());
    // The key exists but its file does not; the key "absent" below is not in the section at all,
    // which raises the other condition.
    EXPECT_EQ(RaisedBy([&] { KuvLoadCollation("missing", &profile); }),
              kKuvErrCollationFileNotFound);
    EXPECT_EQ(context_.LastText(),
              "collation definition file " + dir_.path("none.xmx") + " not found");
    EXPECT_EQ(RaisedBy([&] { KuvLoadCollation("absent", &profile); }), kKuvErrCollationUndefined);
    EXPECT_EQ(context_.LastText(), "collation name absent not defined in KUV.INI file");
}

TEST(CollationThreadsTest, ThreadsLoadingOneCollationAtOnceGetTheSameOne) {
    // Empties the registry, so that the threads compete to load the collation and none finds it
    // ready from an earlier test.
    KuvFreeCollations();
    const std::vector<const void*> found =
        kuv_text_test::FromThreads([](CKuvProfile& profile) -> const void* {
            return KuvLoadCollation("latin1_ci", &profile);
        });
    // Rules out that all loads failed and the null results merely match.
    ASSERT_NE(found[0], nullptr);
    for (const void* collation : found) EXPECT_EQ(collation, found[0]);
    KuvFreeCollations();
}

}  // namespace
