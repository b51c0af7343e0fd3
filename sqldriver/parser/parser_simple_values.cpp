// The simple values (literals, parameters, user values, VALUE) and the conditional and
// cast values: CAST, CASE, COALESCE and NULLIF.
#include "sqldriver/parser/node_list.h"
#include "sqldriver/parser/parser.h"
#include "sqldriver/parser/value_classes.h"
#include "sqldriver/parser/value_errors.h"
#include "sqldriver/runtime/list.h"
#include "sqldriver/syntax/data_type_node.h"
#include "sqldriver/syntax/literal.h"
#include "sqldriver/syntax/user_value.h"
#include "sqldriver/syntax/values/value_nodes.h"
#include "sqldriver/types/value.h"

namespace {

// Builds the syntax nodes for literals, parameters, user keywords and VALUE, and for CAST, CASE,
// COALESCE and NULLIF. A rule starts with the lexer on its own first token and leaves it just past
// its last one. Beside the node it fills a CKuvExprInfo with the classes the value may have, and
// the composite forms parse each further operand into a fresh info and narrow a shared one with
// it. Parameters also add an entry to parameters_, the one list that outlives a rule here.
std::unique_ptr<CKuvList> new_list() {
    return std::make_unique<CKuvList>();
}

}  // namespace

// Literals and parameters go to their own rules with the lexer unmoved, since those read the
// current token themselves. The four user keywords differ only in which and share the code after
// the switch.
CKuvParser::NodePtr CKuvParser::ParseValueSpec(CKuvExprInfo& info) {
    int which = 0;
    switch (lexer_.Token()) {
        case kKuvTokenLiteral:
            return ParseLiteral(info);
        case kKuvTokenDynamicParam:
        case kKuvTokenNamedParam:
            return ParseParameter(info);
        case kKuvTokenUser:
            which = kKuvUser;
            break;
        case kKuvTokenCurrentUser:
            which = kKuvCurrentUser;
            break;
        case kKuvTokenSessionUser:
            which = kKuvSessionUser;
            break;
        case kKuvTokenSystemUser:
            which = kKuvSystemUser;
            break;
        case kKuvTokenValue: {
            auto value = Make<CKuvDomainValue>(&CKuvNodeFactory::CreateDomainValue);
            lexer_.NextToken();
            // VALUE carries no type of its own here, so every class stays open for the enclosing
            // expression to narrow.
            info.SetAll();
            return value;
        }
        default:
            KuvRaise(kKuvErrExpressionExpected);
            return nullptr;
    }
    auto user = Make<CKuvUserValue>(&CKuvNodeFactory::CreateUserValue);
    user->SetWhich(which);
    lexer_.NextToken();
    // Clearing comes first, so that whatever the caller's info held is gone and character is the
    // one class left.
    info.SetNone();
    info.SetCharacter(1);
    return user;
}

CKuvParser::NodePtr CKuvParser::ParseLiteral(CKuvExprInfo& info) {
    if (lexer_.Token() != kKuvTokenLiteral) KuvRaise(kKuvErrExpressionExpected);
    // The node gets a clone, so it does not depend on the lexer's literal once the lexer moves on.
    // The classes are read from the clone before release() empties the pointer.
    std::unique_ptr<CKuvValue> value(lexer_.Literal()->Clone());
    if (!value) KuvRaise(kKuvErrInsufficientMemory);
    info.SetLiteralClass(*value);
    auto literal = Make<CKuvLiteral>(&CKuvNodeFactory::CreateLiteral);
    literal->SetValue(value.release());
    lexer_.NextToken();
    return literal;
}

// A parameter's number is its position in parameters_, counted from 1: with two entries there, the
// push makes the size 3 and the number 3. A named parameter used twice gets two entries and two
// numbers.
CKuvParser::NodePtr CKuvParser::ParseParameter(CKuvExprInfo& info) {
    parameters_.push_back(lexer_.Token() == kKuvTokenNamedParam ? lexer_.Identifier()
                                                                : CKuvIdentifier("?"));
    const std::size_t number = parameters_.size();
    NodePtr result;
    // The entry is already in the list, so an error in here is caught, the entry taken out, and
    // the same code raised again.
    const bool parsed = KuvTry([&] {
        auto parameter = Make<CKuvDynamicParam>(&CKuvNodeFactory::CreateDynamicParam);
        parameter->SetNumber(static_cast<int>(number));
        lexer_.NextToken();
        if (lexer_.IsIntervalField()) {
            CKuvIntervalQualifier type;
            ParseIntervalQualifier(info, type);
            lexer_.NextToken();
            parameter->SetType(type);
            info.SetIsTypedParam(1);
        } else {
            info.SetAll();
        }
        result = std::move(parameter);
    });
    if (!parsed) {
        // Only this parameter's entry goes: the ones before it stay numbered as they are.
        const EKuvErrorCode code = KuvErrorCode();
        parameters_.resize(number - 1);
        KuvRaise(code);
    }
    return result;
}

// CAST operands and CASE results come through here and may be a bare NULL. NULL leaves all classes
// open, so it narrows nothing.
CKuvParser::NodePtr CKuvParser::ParseNullOrValue(CKuvExprInfo& info) {
    if (lexer_.Token() != kKuvTokenNull) return ParseValueExpr(info);
    auto null = Make<CKuvNullSpec>(&CKuvNodeFactory::CreateNullSpec);
    lexer_.NextToken();
    info.SetAll();
    return null;
}

// Narrows result rather than setting it, so the caller must open all classes before the first
// call, as ParseCase does.
CKuvParser::NodePtr CKuvParser::ParseNarrowingValue(CKuvExprInfo& result) {
    CKuvExprInfo info;
    NodePtr value = ParseNullOrValue(info);
    KuvNarrowClasses(result, info);
    return value;
}

CKuvParser::NodePtr CKuvParser::ParseCast(CKuvExprInfo& info) {
    OpenArguments();
    CKuvExprInfo operand_info;
    NodePtr operand = ParseNullOrValue(operand_info);
    Expect(kKuvTokenAs, kKuvErrMissingAs);
    NodePtr type = ParseDataType();
    const auto* data_type = dynamic_cast<const CKuvDataTypeBase*>(type.get());
    // The result's classes come from the target type. A type node that is no CKuvDataTypeBase
    // passes null here.
    KuvCastClasses(data_type ? data_type->TypeValue() : nullptr, operand_info, info);
    KuvCompoundMarks(info, operand_info);
    Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
    return Join<CKuvCast>(&CKuvNodeFactory::CreateCast, std::move(operand), std::move(type));
}

CKuvParser::NodePtr CKuvParser::ParseCase(CKuvExprInfo& info) {
    lexer_.NextToken();
    info.SetAll();
    const bool simple = lexer_.Token() != kKuvTokenWhen;
    NodePtr operand;
    CKuvExprInfo operand_info;
    if (simple) {
        operand = ParseValueExpr(operand_info);
        if (lexer_.Token() != kKuvTokenWhen) KuvRaise(kKuvErrMissingWhen);
    }
    // Conditions and results alternate in one flat list, so two WHEN branches give four entries.
    // The checks above ensure at least one WHEN.
    std::unique_ptr<CKuvList> pairs = new_list();
    while (Accept(kKuvTokenWhen)) {
        if (simple) {
            CKuvExprInfo when_info;
            NodePtr when = ParseValueExpr(when_info);
            // Two sets are narrowed apart: the WHEN values against the operand here, the results
            // against each other in info.
            KuvNarrowClasses(operand_info, when_info);
            KuvAppendNode(*pairs, std::move(when));
        } else {
            KuvAppendNode(*pairs, ParseSearchCondition());
        }
        Expect(kKuvTokenThen, kKuvErrMissingThen);
        KuvAppendNode(*pairs, ParseNarrowingValue(info));
    }
    NodePtr otherwise;
    if (Accept(kKuvTokenElse)) otherwise = ParseNarrowingValue(info);
    Expect(kKuvTokenEndWord, kKuvErrMissingEnd);
    KuvCompoundMarks(info, operand_info);
    if (simple) {
        auto node = Make<CKuvSimpleCase>(&CKuvNodeFactory::CreateSimpleCase);
        node->SetOperand(operand.release());
        node->SetList(pairs.release());
        node->SetElse(otherwise.release());
        return node;
    }
    auto node = Make<CKuvSearchedCase>(&CKuvNodeFactory::CreateSearchedCase);
    node->SetList(pairs.release());
    node->SetElse(otherwise.release());
    return node;
}

CKuvParser::NodePtr CKuvParser::ParseCoalesce(CKuvExprInfo& info) {
    OpenArguments();
    info.SetAll();
    std::unique_ptr<CKuvList> values = new_list();
    do {
        CKuvExprInfo value_info;
        NodePtr value = ParseValueExpr(value_info);
        KuvNarrowClasses(info, value_info);
        KuvAppendNode(*values, std::move(value));
    } while (Accept(kKuvTokenComma));
    Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
    auto node = Make<CKuvCoalesce>(&CKuvNodeFactory::CreateCoalesce);
    node->SetList(values.release());
    return node;
}

// The first value fills info directly and the second narrows it.
CKuvParser::NodePtr CKuvParser::ParseNullIf(CKuvExprInfo& info) {
    OpenArguments();
    NodePtr first = ParseValueExpr(info);
    Expect(kKuvTokenComma, kKuvErrMissingComma);
    CKuvExprInfo second_info;
    NodePtr second = ParseValueExpr(second_info);
    KuvNarrowClasses(info, second_info);
    Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
    return Join<CKuvNullIf>(&CKuvNodeFactory::CreateNullIf, std::move(first), std::move(second));
}
