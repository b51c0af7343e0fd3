// The search-condition rules: OR, AND, NOT, the IS TRUE / FALSE / UNKNOWN test and the
// parenthesised condition.
#include "sqldriver/parser/parser.h"
#include "sqldriver/parser/query_errors.h"
#include "sqldriver/parser/value_errors.h"
#include "sqldriver/syntax/predicates/predicate_nodes.h"

CKuvParser::NodePtr CKuvParser::ParseSearchCondition() {
    NodePtr left = ParseBooleanTerm();
    while (Accept(kKuvTokenOr)) {
        NodePtr right = ParseBooleanTerm();
        left = Join(&CKuvNodeFactory::CreateOr, std::move(left), std::move(right));
    }
    return left;
}

CKuvParser::NodePtr CKuvParser::ParseBooleanTerm() {
    NodePtr left = ParseBooleanFactor();
    while (Accept(kKuvTokenAnd)) {
        NodePtr right = ParseBooleanFactor();
        left = Join(&CKuvNodeFactory::CreateAnd, std::move(left), std::move(right));
    }
    return left;
}

CKuvParser::NodePtr CKuvParser::ParseBooleanFactor() {
    if (!Accept(kKuvTokenNot)) return ParseBooleanTest();
    // NOT applies to a factor that may itself be negated.
    const NestingGuard level(*this);
    return Negation(ParseBooleanFactor());
}

CKuvParser::NodePtr CKuvParser::Negation(NodePtr operand) {
    auto negation = Make<CKuvNot>(&CKuvNodeFactory::CreateNot);
    negation->SetOperand(operand.release());
    return negation;
}

CKuvParser::NodePtr CKuvParser::ParseBooleanTest() {
    NodePtr primary = ParseBooleanPrimary();
    if (!Accept(kKuvTokenIs)) return primary;
    const bool negated = Accept(kKuvTokenNot);
    int truth = 0;
    switch (lexer_.Token()) {
        case kKuvTokenFalse:
            truth = 0;
            break;
        case kKuvTokenTrue:
            truth = 1;
            break;
        case kKuvTokenUnknown:
            truth = -1;
            break;
        default:
            // Only a truth value can follow IS here (a = 1 IS NULL tests no truth value).
            KuvRaise(kKuvErrWrongToken);
    }
    lexer_.NextToken();
    auto test = Make<CKuvIsTruth>(&CKuvNodeFactory::CreateIsTruth);
    test->SetTruth(truth);
    test->SetOperand(primary.release());
    return negated ? Negation(std::move(test)) : std::move(test);
}

CKuvParser::NodePtr CKuvParser::ParseBooleanPrimary() {
    const NestingGuard level(*this);
    if (lexer_.Token() == kKuvTokenLeftParen) {
        // (a = 1) is a condition in parentheses; (a, b) = (1, 2) and (a + 1) > 2 are
        // predicates whose first row begins with the parenthesis.
        NodePtr condition;
        const bool parenthesised = TryAlternative(kParenthesisedCondition, [&] {
            lexer_.NextToken();
            condition = ParseSearchCondition();
            Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
        });
        if (parenthesised) return condition;
    }
    return ParsePredicate();
}
