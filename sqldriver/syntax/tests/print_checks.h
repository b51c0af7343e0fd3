// What the node-family tests share: building nodes over operands, golden texts that survive a
// deep copy, and printing that raises leaving no text.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "sqldriver/syntax/tests/node_fixture.h"
#include "sqldriver/types/tests/raised.h"

namespace kuv_syntax_test {

// A node of class `Node` over two operands, or over one.
template <class Node>
Node* binary(CKuvNode* left, CKuvNode* right) {
    auto* node = new Node;
    node->SetLeft(left);
    node->SetRight(right);
    return node;
}

template <class Node>
Node* unary(CKuvNode* operand) {
    auto* node = new Node;
    node->SetOperand(operand);
    return node;
}

using Maker = std::function<CKuvNode*()>;

struct PrintCase {
    const char* what;
    Maker make;
    std::string sql;
};

// Every case prints its golden text; its clone, once the original is gone, prints the same.
inline void ExpectPrintsAndClonesDeeply(const std::vector<PrintCase>& cases) {
    for (const PrintCase& c : cases) {
        std::unique_ptr<CKuvNode> original(c.make());
        EXPECT_EQ(Sql(*original), c.sql) << c.what;
        std::unique_ptr<CKuvNode> clone(original->Clone());
        ASSERT_NE(clone, nullptr) << c.what;
        EXPECT_EQ(clone->Kind(), original->Kind()) << c.what;
        EXPECT_EQ(typeid(*clone), typeid(*original)) << c.what;
        original.reset();
        EXPECT_EQ(Sql(*clone), c.sql) << c.what;
    }
}

// Each node, whose printing raises `code` inside a child, raises it and leaves the text empty.
inline void ExpectRaisingPrintLeavesNoText(
    EKuvErrorCode code, const std::vector<std::pair<const char*, Maker>>& parents) {
    for (const auto& [what, make] : parents) {
        std::unique_ptr<CKuvNode> node(make());
        CKuvUcStr out("kept before ");
        EXPECT_EQ(Raised([&] { node->PrintSql(out); }), code) << what;
        EXPECT_EQ(out.Length(), 0) << what;
    }
}

}  // namespace kuv_syntax_test
