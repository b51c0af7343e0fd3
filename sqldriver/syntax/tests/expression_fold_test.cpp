// Preparing expressions over literals folds them into one literal, which prints as its value;
// an expression over a column stays the expression, and a division by zero over literals fails
// when it is prepared.
#include <gtest/gtest.h>

#include <memory>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/literal.h"
#include "sqldriver/syntax/prepare_attrs.h"
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/syntax/tests/node_fixture.h"
#include "sqldriver/syntax/values/arithmetic_nodes.h"
#include "sqldriver/syntax/values/string_nodes.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/tests/value_maker.h"

namespace {

using kuv_syntax_test::Sql;
using kuv_value_test::Of;

// A column A of type INTEGER holding 5: it prepares into a copy of itself.
class FoldedColumnA : public CKuvNode {
  public:
    CKuvNode* Clone() const override { return new FoldedColumnA; }
    int Kind() const override { return kKuvNodeColumnRef; }
    int PrintSql(CKuvUcStr& out) override {
        out.Append("A");
        return 1;
    }
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext&,
                           CKuvPrepareAttrs*) override {
        const CKuvInteger type;
        *desc = new CKuvColumnDesc;
        (*desc)->SetType(&type);
        auto* prepared = new FoldedColumnA;
        prepared->SetResultValue(Of<CKuvInteger>("5")().release());
        return prepared;
    }
    CKuvValue* EvaluateValue(CKuvPrepareContext&) override { return GetResultValue(); }
};

CKuvNode* folded_number(const char* text) {
    auto* node = new CKuvLiteral;
    node->SetValue(Of<CKuvInteger>(text)().release());
    return node;
}

CKuvNode* folded_text(const char* value) {
    auto* node = new CKuvLiteral;
    node->SetValue(Of<CKuvCharString>(value, 4u)().release());
    return node;
}

template <class Node>
std::unique_ptr<CKuvNode> folded_binary(CKuvNode* left, CKuvNode* right) {
    auto node = std::make_unique<Node>();
    node->SetLeft(left);
    node->SetRight(right);
    return node;
}

// The prepared form of `node`'s print, or the code its preparing raised.
std::string FoldedSql(CKuvNode& node, int* code = nullptr) {
    CKuvPrepareContext context(nullptr, nullptr, nullptr);
    CKuvPrepareAttrs attrs;
    std::unique_ptr<CKuvNode> prepared;
    std::unique_ptr<CKuvColumnDesc> desc;
    const int done = KuvTry([&] {
        CKuvColumnDesc* raw = nullptr;
        prepared.reset(node.PrepareValue(&raw, context, &attrs));
        desc.reset(raw);
    });
    if (code) *code = done ? 0 : KuvErrorCode();
    if (!done) return "";
    return std::to_string(prepared->Kind()) + " " + Sql(*prepared);
}

TEST(ExpressionFoldTest, LiteralsFoldAndColumnsDoNot) {
    auto sum = folded_binary<CKuvAdd>(folded_number("1"), folded_binary<CKuvMultiply>(folded_number("2"), folded_number("3")).release());
    EXPECT_EQ(FoldedSql(*sum), "1 7");
    auto concat = folded_binary<CKuvConcat>(folded_text("ab"), folded_text("cd"));
    // CHARACTER(4) keeps its blanks.
    EXPECT_EQ(FoldedSql(*concat), "1 'ab  cd'");
    auto column = folded_binary<CKuvAdd>(new FoldedColumnA, folded_number("1"));
    EXPECT_EQ(FoldedSql(*column), std::to_string(kKuvNodeAdd) + " A+1");
    int code = 0;
    auto zero = folded_binary<CKuvDivide>(folded_number("1"), folded_number("0"));
    FoldedSql(*zero, &code);
    EXPECT_EQ(code, 8716);
    // The tree that was prepared is left as it was.
    EXPECT_EQ(Sql(*zero), "1/0");
}

}  // namespace
