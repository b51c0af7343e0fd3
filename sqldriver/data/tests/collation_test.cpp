// The collation definition files: their layout as the runtime loads it, and the order that
// latin1_ci gives, with the case of Latin-1 letters taken from glibc's towlower.
#include <gtest/gtest.h>

#include <locale.h>
#include <wctype.h>
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sqldriver/data/tests/data_file.h"

namespace kuvdata_test {
namespace {

// Group 1 of a collation definition file, read as the runtime reads it.
struct Collation {
    std::map<unsigned, Units> rows;                   // high byte: 256 weights
    std::vector<std::pair<Units, Units>> expansions;  // source characters, their weights

    unsigned weight(unsigned code) const {
        const auto row = rows.find(code >> 8);
        return row == rows.end() ? code : row->second[code & 0xFF];
    }

    // The weights of a text, element by element: the first expansion whose source matches,
    // else the weight of one character.
    Units sort_key(std::u16string_view text) const {
        Units key;
        while (!text.empty()) {
            const auto expansion =
                std::find_if(expansions.begin(), expansions.end(), [&](const auto& e) {
                    return text.starts_with(std::u16string(e.first.begin(), e.first.end()));
                });
            if (expansion != expansions.end()) {
                key.insert(key.end(), expansion->second.begin(), expansion->second.end());
                text.remove_prefix(expansion->first.size());
            } else {
                key.push_back(static_cast<std::uint16_t>(weight(text.front())));
                text.remove_prefix(1);
            }
        }
        return key;
    }
};

// Splits an expansion table into its 0-terminated source and weight sequences.
std::vector<std::pair<Units, Units>> split_expansions(const Units& table) {
    std::vector<Units> sequences(1);
    for (const std::uint16_t unit : table) {
        if (unit == 0) {
            sequences.emplace_back();
        } else {
            sequences.back().push_back(unit);
        }
    }
    EXPECT_TRUE(sequences.back().empty()) << "expansion table not ended by 0";
    sequences.pop_back();
    EXPECT_EQ(sequences.size() % 2, 0u);
    std::vector<std::pair<Units, Units>> pairs;
    for (std::size_t i = 0; i + 1 < sequences.size(); i += 2) {
        EXPECT_FALSE(sequences[i].empty() || sequences[i + 1].empty());
        pairs.emplace_back(sequences[i], sequences[i + 1]);
    }
    return pairs;
}

Collation read_collation(const std::string& name) {
    Collation collation;
    DefinitionGroup group(name);
    MessageCursor* cursor = group.cursor();
    if (cursor == nullptr) return collation;
    const unsigned expansions = cursor->next_byte();
    EXPECT_LE(expansions, 127u);
    collation.rows = cursor->rows(257);
    if (expansions > 0) {
        collation.expansions = split_expansions(cursor->next_units());
        EXPECT_EQ(collation.expansions.size(), expansions);
        EXPECT_EQ(cursor->next_units(), Units{kEnd});
    }
    EXPECT_TRUE(cursor->at_end()) << "messages after the end";
    return collation;
}

Units key(std::initializer_list<unsigned> weights) {
    return Units(weights.begin(), weights.end());
}

TEST(Collations, TestTablesHoldWhatTheirNamesSay) {
    const Collation pad5 = read_collation("pad5");
    EXPECT_EQ(pad5.weight(u' '), 5u);
    EXPECT_EQ(pad5.weight(u'a'), u'a');
    EXPECT_TRUE(pad5.expansions.empty());

    const Collation expansions = read_collation("expansions");
    EXPECT_EQ(expansions.sort_key(u"\u00E6"), key({u'a', u'e'}));
    EXPECT_EQ(expansions.sort_key(u"ch"), key({u'c', 0xFFFE}));
    EXPECT_LT(expansions.sort_key(u"cz"), expansions.sort_key(u"ch"));
    EXPECT_LT(expansions.sort_key(u"ch"), expansions.sort_key(u"d"));
}

class Latin1CiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        collation_ = read_collation("latin1_ci");
        glibc_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
        ASSERT_NE(glibc_, locale_t{}) << "no C.UTF-8 locale";
    }
    void TearDown() override {
        if (glibc_ != locale_t{}) freelocale(glibc_);
    }

    Collation collation_;
    locale_t glibc_{};
};

TEST_F(Latin1CiTest, DefinesRowZeroWithWeightsBelowEveryOtherCode) {
    ASSERT_EQ(collation_.rows.size(), 1u);
    ASSERT_TRUE(collation_.rows.count(0));
    EXPECT_EQ(collation_.weight(0), 0u);
    for (unsigned code = 1; code < 256; ++code) {
        EXPECT_GT(collation_.weight(code), 0u) << code;
        EXPECT_LT(collation_.weight(code), 0x100u) << code;
    }
}

// Two codes weigh the same only when glibc makes them the same letter, or an expansion
// (ß, æ, Æ) gives its first weight to the row.
TEST_F(Latin1CiTest, EqualWeightsAreOneLetterInTwoCases) {
    auto expanded = [&](unsigned code) {
        for (const auto& [source, weights] : collation_.expansions) {
            if (source == Units{static_cast<std::uint16_t>(code)}) return true;
        }
        return false;
    };
    for (unsigned a = 1; a < 256; ++a) {
        for (unsigned b = a + 1; b < 256; ++b) {
            if (collation_.weight(a) != collation_.weight(b) || expanded(a) || expanded(b)) {
                continue;
            }
            EXPECT_EQ(towlower_l(a, glibc_), towlower_l(b, glibc_)) << a << " and " << b;
        }
        const unsigned lower = towlower_l(a, glibc_);
        if (lower != a && lower < 256 && !expanded(a)) {
            EXPECT_EQ(collation_.weight(a), collation_.weight(lower)) << a;
        }
    }
}

TEST_F(Latin1CiTest, SortsAccentsAfterThePlainLetterAndExpandsLigatures) {
    const std::pair<std::u16string, std::u16string> ascending[] = {
        {u"!", u"0"},           {u"9", u"a"},         {u"a", u"\u00E0"},  // a, a grave
        {u"\u00E0", u"\u00C1"},                                           // a grave, A acute
        {u"\u00E5", u"b"},      {u"c", u"\u00E7"},    {u"\u00C7", u"d"},
        {u"n", u"\u00F1"},      {u"\u00D1", u"o"},    {u"\u00F8", u"p"},
        {u"z", u"\u00FE"},      {u"\u00E6on", u"Af"},  // ae-on, a-f
    };
    for (const auto& [first, second] : ascending) {
        EXPECT_LT(collation_.sort_key(first), collation_.sort_key(second));
    }
    EXPECT_EQ(collation_.sort_key(u"Stra\u00DFe"), collation_.sort_key(u"STRASSE"));
    EXPECT_EQ(collation_.sort_key(u"\u00C6on"), collation_.sort_key(u"aeon"));
    EXPECT_EQ(collation_.sort_key(u"Ca\u00F1\u00F3n"), collation_.sort_key(u"ca\u00D1\u00D3N"));
}

}  // namespace
}  // namespace kuvdata_test
