// The connectives, simple predicates and comparisons: their SQL text with its exact blanks,
// deep copies, printing that raises, and the operator objects each comparison chooses.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sqldriver/syntax/node_classes.h"
#include "sqldriver/syntax/tests/node_fixture.h"
#include "sqldriver/syntax/tests/print_checks.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/integer.h"

namespace {

using kuv_syntax_test::binary;
using kuv_syntax_test::Maker;
using kuv_syntax_test::PrintCase;
using kuv_syntax_test::TextNode;
using kuv_syntax_test::unary;
using kuv_value_test::Of;

// Prints its text with nothing around it, so each blank, parenthesis or keyword beyond the letters
// in an expected text comes from the node under test.
CKuvNode* leaf(const char* text) {
    return new TextNode(text);
}

// The value 1 prints IS TRUE and 0 prints IS FALSE. A node whose truth was not set prints IS
// UNKNOWN, and another number such as 5 adds nothing after the condition.
CKuvIsTruth* truth(int value, CKuvNode* condition) {
    auto* node = unary<CKuvIsTruth>(condition);
    node->SetTruth(value);
    return node;
}

TEST(PredicateNodeTest, PrintsAndClonesDeeply) {
    // Each case gives a maker instead of a finished node, so a tree can be built anew whenever one
    // is needed. The blanks belong to the expected text: NOT begins with one and IS NULL ends with
    // one, which is why the two together give " NOT (A IS NULL )".
    kuv_syntax_test::ExpectPrintsAndClonesDeeply({
        {"not", [] { return unary<CKuvNot>(leaf("C")); }, " NOT (C)"},
        {"or", [] { return binary<CKuvOr>(leaf("A"), leaf("B")); }, "A OR B"},
        {"and", [] { return binary<CKuvAnd>(leaf("A"), leaf("B")); }, "A AND B"},
        {"and over or",
         [] {
             // An OR below an AND needs its parentheses. Without them the text A OR B AND C OR D
             // would be read as A OR (B AND C) OR D. An AND below an AND, in the next case, goes
             // without.
             return binary<CKuvAnd>(binary<CKuvOr>(leaf("A"), leaf("B")),
                                    binary<CKuvOr>(leaf("C"), leaf("D")));
         },
         "(A OR B) AND (C OR D)"},
        {"and over and",
         [] { return binary<CKuvAnd>(leaf("A"), binary<CKuvAnd>(leaf("B"), leaf("C"))); },
         "A AND B AND C"},
        {"is true", [] { return truth(1, leaf("C")); }, "C IS TRUE"},
        {"is false", [] { return truth(0, leaf("C")); }, "C IS FALSE"},
        {"is unknown", [] { return new CKuvIsTruth; }, " IS UNKNOWN"},
        {"other truth value", [] { return truth(5, leaf("C")); }, "C"},
        {"exists", [] { return unary<CKuvExists>(leaf("(Q)")); }, " EXISTS (Q)"},
        {"unique", [] { return unary<CKuvUniquePredicate>(leaf("(Q)")); }, " UNIQUE (Q)"},
        {"is null", [] { return unary<CKuvIsNull>(leaf("A")); }, "A IS NULL "},
        {"is not null", [] { return unary<CKuvNot>(unary<CKuvIsNull>(leaf("A"))); },
         " NOT (A IS NULL )"},
        {"greater", [] { return binary<CKuvGreater>(leaf("A"), leaf("B")); }, "A>B"},
        {"greater or equal", [] { return binary<CKuvGreaterEqual>(leaf("A"), leaf("B")); }, "A>=B"},
        {"equals", [] { return binary<CKuvEquals>(leaf("A"), leaf("B")); }, "A=B"},
        {"less or equal", [] { return binary<CKuvLessEqual>(leaf("A"), leaf("B")); }, "A<=B"},
        {"less", [] { return binary<CKuvLess>(leaf("A"), leaf("B")); }, "A<B"},
        {"not equals", [] { return binary<CKuvNotEquals>(leaf("A"), leaf("B")); }, "A<>B"},
    });
}

TEST(PredicateNodeTest, PrintingThatRaisesLeavesNoText) {
    // The leaves raise this code and the check expects the same one, so it has to pass through the
    // parent node unchanged.
    constexpr EKuvErrorCode kCode = 40968;
    // TextNode appends its text before it raises, so part of the text has already been written
    // when the printing fails. That is what makes the check for no text meaningful.
    kuv_syntax_test::ExpectRaisingPrintLeavesNoText(
        kCode,
        {
            {"and", [] { return binary<CKuvAnd>(leaf("A"), new TextNode("B", kCode)); }},
            {"not", [] { return unary<CKuvNot>(new TextNode("C", kCode)); }},
            {"comparison", [] { return binary<CKuvLess>(leaf("A"), new TextNode("B", kCode)); }},
        });
}

// Each comparison's operator objects hold its own relation: over (1, 2), (2, 2) and (2, 1) in
// the numeric and character families, and CreateEmpty gives a bare node of the same class.
TEST(PredicateNodeTest, ComparisonsChooseTheirRelation) {
    struct RelationCase {
        const char* what;
        std::function<CKuvComparison*()> make;
        // For >= the row reads 0, 1, 1: 1>=2 is false, 2>=2 and 2>=1 are true.
        int less, equal, greater;  // Compare over (1, 2), (2, 2), (2, 1)
    };
    const std::vector<RelationCase> cases = {
        {">", [] { return new CKuvGreater; }, 0, 0, 1},
        {">=", [] { return new CKuvGreaterEqual; }, 0, 1, 1},
        {"=", [] { return new CKuvEquals; }, 0, 1, 0},
        {"<=", [] { return new CKuvLessEqual; }, 1, 1, 0},
        {"<", [] { return new CKuvLess; }, 1, 0, 0},
        {"<>", [] { return new CKuvNotEquals; }, 1, 0, 1},
    };
    // The operands are made once and shared by all cases. The character pair a and b is ordered
    // like 1 and 2, so both families use the same expected columns.
    const auto one = Of<CKuvInteger>("1")();
    const auto two = Of<CKuvInteger>("2")();
    const auto a = Of<CKuvCharString>("a", 1u)();
    const auto b = Of<CKuvCharString>("b", 1u)();
    for (const RelationCase& c : cases) {
        std::unique_ptr<CKuvComparison> node(c.make());
        std::unique_ptr<CKuvCompareOp> numeric(node->CreateNumericCompareOp());
        EXPECT_EQ(numeric->Compare(*one, *two), c.less) << c.what;
        EXPECT_EQ(numeric->Compare(*two, *two), c.equal) << c.what;
        EXPECT_EQ(numeric->Compare(*two, *one), c.greater) << c.what;
        std::unique_ptr<CKuvCompareOp> character(node->CreateCharCompareOp());
        EXPECT_EQ(character->Compare(*a, *b), c.less) << c.what;
        EXPECT_EQ(character->Compare(*b, *b), c.equal) << c.what;
        // These three families are only checked for giving an operator object at all. Each object
        // belongs to the caller, hence the owner inside the loop.
        for (CKuvCompareOp* op : {node->CreateDatetimeCompareOp(), node->CreateIntervalCompareOp(),
                                  node->CreateBitCompareOp()}) {
            std::unique_ptr<CKuvCompareOp> owned(op);
            EXPECT_NE(owned, nullptr) << c.what;
        }
        // CreateEmpty is called through the comparison base, so the equal kind shows that the
        // node's own class made the new one.
        std::unique_ptr<CKuvComparison> empty(node->CreateEmpty());
        EXPECT_EQ(empty->Kind(), node->Kind()) << c.what;
        EXPECT_EQ(empty->GetLeft(), nullptr) << c.what;
    }
}

}  // namespace
