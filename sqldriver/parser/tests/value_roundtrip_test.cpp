// Printed value expressions read back as what they print: random trees of the arithmetic and
// string operators print a text that parses to a tree of the same shape and text; and damaged
// value texts end in one of the rules' codes, or parse to a tree whose print reads back the same.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sqldriver/parser/fuzz/round_trip_entry.h"
#include "sqldriver/parser/tests/mutations.h"
#include "sqldriver/parser/tests/round_trip_checks.h"
#include "sqldriver/parser/tests/value_fixture.h"
#include "sqldriver/syntax/column_ref.h"
#include "sqldriver/syntax/literal.h"
#include "sqldriver/syntax/values/value_nodes.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/integer.h"

namespace {

using kuv_parser_test::RunValue;
using kuv_parser_test::Shape;
using kuv_parser_test::SqlOf;
using kuv_parser_test::Units;

// Random trees of one type: numeric trees of +, -, *, /, negation, columns and literals of
// either sign, and string trees of concatenations of columns and texts, so that every tree
// passes the rules' class checks.
class RandomTrees {
  public:
    // The same seed gives the same sequence of draws, so a failing tree comes up again on the next
    // run of the same build.
    explicit RandomTrees(unsigned seed) : random_(seed) {}

    // At depth 0 the first test alone ends the tree and no number is drawn. Above it, one call in
    // four stops early, so trees vary in height. Numeric(6) can therefore nest at most six
    // operators and hold at most 2^6 = 64 leaves.
    std::unique_ptr<CKuvNode> Numeric(int depth) {
        if (depth == 0 || Below(4) == 0) return NumericLeaf();
        switch (Below(5)) {
            case 0:
                return Join(new CKuvAdd, Numeric(depth - 1), Numeric(depth - 1));
            case 1:
                return Join(new CKuvSubtract, Numeric(depth - 1), Numeric(depth - 1));
            case 2:
                return Join(new CKuvMultiply, Numeric(depth - 1), Numeric(depth - 1));
            case 3:
                return Join(new CKuvDivide, Numeric(depth - 1), Numeric(depth - 1));
            default: {
                auto negation = std::make_unique<CKuvNegate>();
                // release() gives up the operand, so from here on the negation node is its only
                // holder. The operand may itself be a negation or a negative literal, which puts
                // two minus signs next to each other in the tree.
                negation->SetOperand(Numeric(depth - 1).release());
                return negation;
            }
        }
    }

    // Concatenation is the only operator here, so a string tree differs from another just in its
    // grouping and leaves. One call in three stops early, and the leaf is then a column or the
    // text x with equal chance.
    std::unique_ptr<CKuvNode> String(int depth) {
        if (depth == 0 || Below(3) == 0)
            return Below(2) ? Column() : Literal(new CKuvCharString(8), "x");
        return Join(new CKuvConcat, String(depth - 1), String(depth - 1));
    }

  private:
    // The distribution includes both ends, hence n - 1: Below(5) gives 0 to 4. n must be at least
    // 1.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    std::unique_ptr<CKuvNode> NumericLeaf() {
        switch (Below(3)) {
            case 0:
                return Column();
            case 1:
                return Literal(new CKuvInteger, std::to_string(Below(100)));
            default:
                // Adding 1 to a draw of 0 to 98 gives -1 to -99, so the text "-0" is not produced.
                return Literal(new CKuvInteger, "-" + std::to_string(1 + Below(99)));
        }
    }

    std::unique_ptr<CKuvNode> Column() {
        auto column = std::make_unique<CKuvColumnRef>();
        // The names are the single letters A to E. The temporary string lives until the whole
        // statement ends, so its c_str() stays valid while the identifier is built.
        column->SetColumnName(
            CKuvIdentifier(std::string(1, static_cast<char>('A' + Below(5))).c_str()));
        return column;
    }

    // Takes over `value`: it goes to the literal through SetValue and is not freed here, so pass a
    // freshly allocated one.
    static std::unique_ptr<CKuvNode> Literal(CKuvValue* value, const std::string& text) {
        value->SetText(text.c_str(), static_cast<int>(text.size()));
        auto literal = std::make_unique<CKuvLiteral>();
        literal->SetValue(value);
        return literal;
    }

    // Takes over the raw `node` as well as both subtrees, and returns the node as the owner of the
    // joined tree.
    static std::unique_ptr<CKuvNode> Join(CKuvBinaryNode* node, std::unique_ptr<CKuvNode> left,
                                          std::unique_ptr<CKuvNode> right) {
        node->SetLeft(left.release());
        node->SetRight(right.release());
        return std::unique_ptr<CKuvNode>(node);
    }

    // Shared by all the draws, so an added or removed draw changes each tree that follows it.
    std::mt19937 random_;
};

TEST(ValueRoundTripTest, RandomTreesPrintWhatParsesBackToThem) {
    RandomTrees trees(29);
    for (int i = 0; i < 1000; ++i) {
        // Every fourth tree is a string tree: 250 of the 1000, against 750 numeric ones.
        std::unique_ptr<CKuvNode> tree = i % 4 == 3 ? trees.String(6) : trees.Numeric(6);
        const std::string text = SqlOf(*tree);
        const CKuvParserProbe::Outcome back = RunValue(text);
        ASSERT_EQ(back.error, 0) << text;
        // Reaching the end token shows that the whole text was read; without this test a parse
        // that stopped after a valid beginning would pass.
        ASSERT_EQ(back.end, kKuvTokenEnd) << text;
        // Text alone would miss lost parentheses: a - (b - c) printed as a - b - c reads back as
        // (a - b) - c, which prints the same text again. Only the shape tells the two trees apart.
        EXPECT_EQ(Shape(back.tree.get()), Shape(tree.get())) << text;
        EXPECT_EQ(SqlOf(*back.tree), text);
        // Two adjacent minus signs start a comment in SQL, so subtracting or negating a negative
        // value must print something between them.
        EXPECT_EQ(text.find("--"), std::string::npos) << text;
    }
}

// Damage is done only to what stands here, so a new operator or function is covered by this corpus
// once a seed uses it.
const char* const kValueSeeds[] = {
    "a - (b - c) * -2 / (d + -1.5)",
    "y - -1 || 'q' + :p * ? DAY TO SECOND",
    "((d1 - d2) DAY(3) TO SECOND(2)) + INTERVAL '1' HOUR - ((a - b) MONTH)",
    "t AT TIME ZONE ? HOUR TO MINUTE AT LOCAL",
    "s COLLATE c.unicode || UPPER(LOWER(x))",
    "CASE a WHEN 1 THEN 'x' WHEN 2 THEN NULL ELSE 'z' END",
    "COALESCE(a, NULLIF(b, c), CAST(NULL AS DECIMAL(10,2)))",
    "CAST(x AS NCHAR VARYING(20)) || CAST(y AS CHAR(3) CHARACTER SET z)",
    "CAST(x AS NCHAR VARYING(1)) || CAST(y AS BIT VARYING(1)) || CAST(z AS dom)",
    "COUNT(*) + SUM(DISTINCT a) - MAX(ALL b) * AVG(c) / MIN(d)",
    "SUBSTRING(s FROM 2 FOR 3) || TRIM(LEADING '0' FROM code) || TRIM(c FROM s)",
    "POSITION('a' IN s) + CHAR_LENGTH(s) + OCTET_LENGTH(s) + BIT_LENGTH(B'1')",
    "EXTRACT(TIMEZONE_HOUR FROM CURRENT_TIMESTAMP(3)) + EXTRACT(DAY FROM CURRENT_DATE)",
    "CONVERT(s USING a.b) || TRANSLATE(s USING t) || USER || SYSTEM_USER",
    "cat.sch.tab.col + CAST(v AS INTERVAL YEAR(2) TO MONTH) + VALUE",
};

// The units a replacement puts in: the operators, parentheses, quotes, signs and blanks.
const char kValueAlphabet[] = {'(', ')', '-', '+', '*', '|', '\'', ',', ' ', '.', '?', ':'};

std::vector<std::string> ValueCorpus() {
    std::vector<std::string> corpus;
    for (const std::string seed : kValueSeeds) {
        // The temporary vector lives for the whole loop, and the non-const reference lets each
        // text be moved out of it.
        for (std::string& mutation : kuv_parser_test::Mutations(seed, kValueAlphabet))
            corpus.push_back(std::move(mutation));
    }
    return corpus;
}

TEST(ValueCorpusTest, DamagedTextsEndCleanlyOrReadBackTheirPrint) {
    kuv_parser_test::ExpectCorpusEndsCleanlyOrReadsBack(ValueCorpus(), KuvRoundTripValue);
}

}  // namespace
