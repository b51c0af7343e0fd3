// What the grammar tests share: one rule run over a text, a tree's shape, its SQL text, and a
// request context that keeps the names of the parameters recorded into it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "sqldriver/parser/fuzz/rule_probe.h"
#include "sqldriver/parser/tests/lexer_fixture.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/request_context.h"
#include "sqldriver/syntax/node.h"
#include "sqldriver/syntax/node_kinds.h"

namespace kuv_parser_test {

using Rule = CKuvParserProbe::ERule;

inline CKuvParserProbe::Outcome RunRule(Rule rule, const std::string& text) {
    return CKuvParserProbe::Run(rule, Units(text));
}

inline CKuvParserProbe::Outcome RunValue(const std::string& text) {
    return RunRule(CKuvParserProbe::kValueExpr, text);
}

// A request context whose value area holds only the parameters' names.
class NamingContext : public CKuvRequestContextBase {
  public:
    int CreateValueArea(int count) override {
        names_.assign(static_cast<std::size_t>(count), "");
        return 1;
    }
    int ValueAreaCount() const override { return static_cast<int>(names_.size()); }
    int SetValueAreaName(int i, const CKuvIdentifier& name) override {
        names_.at(static_cast<std::size_t>(i)) = kuv_value_test::Text(name.Text());
        return 1;
    }
    std::vector<std::string> names_;
};

inline std::string SqlOf(CKuvNode& node) {
    CKuvUcStr out;
    node.PrintSql(out);
    return kuv_value_test::Text(out);
}

// The operators by name over their operands' shapes, any other node by its SQL text:
// "ADD(1,MUL(2,3))".
inline std::string Shape(CKuvNode* node) {
    if (!node) return "~";
    const char* name = nullptr;
    switch (node->Kind()) {
        case kKuvNodeAdd:
            name = "ADD";
            break;
        case kKuvNodeSubtract:
            name = "SUB";
            break;
        case kKuvNodeMultiply:
            name = "MUL";
            break;
        case kKuvNodeDivide:
            name = "DIV";
            break;
        case kKuvNodeConcat:
            name = "CAT";
            break;
        case kKuvNodeNegate:
            name = "NEG";
            break;
        case kKuvNodeDatetimeDiff:
            name = "DIFF";
            break;
        case kKuvNodeAtTimeZone:
            name = "AT";
            break;
        case kKuvNodeCollatedValue:
            name = "COLLATED";
            break;
        default:
            return SqlOf(*node);
    }
    if (auto* unary = dynamic_cast<CKuvUnaryNode*>(node))
        return std::string(name) + "(" + Shape(unary->GetOperand()) + ")";
    auto* binary = dynamic_cast<CKuvBinaryNode*>(node);
    return std::string(name) + "(" + Shape(binary->GetLeft()) + "," + Shape(binary->GetRight()) +
           ")";
}

}  // namespace kuv_parser_test
