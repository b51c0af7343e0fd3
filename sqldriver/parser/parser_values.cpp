// The value-expression rules: the additive and multiplicative levels, signs, AT TIME ZONE and
// COLLATE, primaries and the datetime difference.
#include "sqldriver/parser/parser.h"
#include "sqldriver/parser/value_classes.h"
#include "sqldriver/parser/value_errors.h"
#include "sqldriver/syntax/values/value_nodes.h"

namespace {

// The class tests of the typed value rules.
int numeric_class(const CKuvExprInfo& info) {
    // A class test passes when the class is still possible, not when it is the only one, so a
    // column, whose record has every class set, passes here.
    return info.Numeric();
}
int string_class(const CKuvExprInfo& info) {
    return info.IsStringLike();
}
int character_class(const CKuvExprInfo& info) {
    return info.Character();
}
int datetime_class(const CKuvExprInfo& info) {
    return info.IsDatetime();
}
int interval_class(const CKuvExprInfo& info) {
    return info.IsInterval();
}

}  // namespace

CKuvParser::NodePtr CKuvParser::ParseNumericValueExpr(CKuvExprInfo& info) {
    return ParseCheckedValueExpr(info, numeric_class);
}

CKuvParser::NodePtr CKuvParser::ParseStringValueExpr(CKuvExprInfo& info) {
    return ParseCheckedValueExpr(info, string_class);
}

CKuvParser::NodePtr CKuvParser::ParseCharacterValueExpr(CKuvExprInfo& info) {
    return ParseCheckedValueExpr(info, character_class);
}

CKuvParser::NodePtr CKuvParser::ParseDatetimeValueExpr(CKuvExprInfo& info) {
    return ParseCheckedValueExpr(info, datetime_class);
}

CKuvParser::NodePtr CKuvParser::ParseIntervalValueExpr(CKuvExprInfo& info) {
    return ParseCheckedValueExpr(info, interval_class);
}

// The whole expression is parsed first, because ParseValueExpr is what fills info. A mismatch is
// therefore raised only after the text has been consumed.
CKuvParser::NodePtr CKuvParser::ParseCheckedValueExpr(CKuvExprInfo& info,
                                                      int (*fits)(const CKuvExprInfo&)) {
    NodePtr value = ParseValueExpr(info);
    if (!fits(info)) KuvRaise(kKuvErrDataTypesMismatch);
    return value;
}

// Builds a left-associative tree: 1 - 2 + 3 becomes the sum of (1 - 2) and 3. The caller's info
// describes the tree so far, and each right operand gets a fresh record that is then merged into
// it.
CKuvParser::NodePtr CKuvParser::ParseValueExpr(CKuvExprInfo& info) {
    // Must be read before ParseTerm consumes the token; ParsePrimary returns a parenthesised value
    // without a node of its own, so the tree cannot tell later.
    const bool began_with_paren = lexer_.Token() == kKuvTokenLeftParen;
    NodePtr left = ParseTerm(info);
    for (;;) {
        // An interval field after a complete operand, as in (a - b) DAY, turns the subtraction
        // into a datetime difference.
        if (lexer_.IsIntervalField())
            return ParseDatetimeDiff(std::move(left), info, began_with_paren);
        CKuvNode* (CKuvNodeFactory::*create)() = nullptr;
        const EKuvToken op = lexer_.Token();
        switch (op) {
            case kKuvTokenPlus:
                create = &CKuvNodeFactory::CreateAdd;
                break;
            case kKuvTokenMinus:
                create = &CKuvNodeFactory::CreateSubtract;
                break;
            case kKuvTokenConcat:
                // Checks the left operand while the operator is still the current token, before
                // any of the right one is read.
                KuvCheckConcatenand(info);
                create = &CKuvNodeFactory::CreateConcat;
                break;
            default:
                return left;
        }
        lexer_.NextToken();
        CKuvExprInfo right_info;
        NodePtr right = ParseTerm(right_info);
        if (op == kKuvTokenConcat)
            KuvConcatClasses(info, right_info);
        else
            KuvAdditiveClasses(info, right_info, op == kKuvTokenMinus);
        left = Join(create, std::move(left), std::move(right));
    }
}

// Moves the two operands of a finished subtraction into a new difference node that also holds the
// interval qualifier.
CKuvParser::NodePtr CKuvParser::ParseDatetimeDiff(NodePtr difference, CKuvExprInfo& info,
                                                  bool began_with_paren) {
    // A node of another kind gives null here and is refused by the test below.
    auto* subtraction = difference->Kind() == kKuvNodeSubtract
                            ? dynamic_cast<CKuvBinaryNode*>(difference.get())
                            : nullptr;
    // In a - b DAY the text does not open with a parenthesis, so it is refused even though the
    // tree is a subtraction.
    if (!began_with_paren || lexer_.PreviousToken() != kKuvTokenRightParen || !subtraction ||
        !info.IsInterval())
        KuvRaise(kKuvErrDataTypesMismatch);
    CKuvIntervalQualifier qualifier;
    // Copied before ParseIntervalQualifier is handed info, so that KuvCompoundMarks still sees the
    // record as the subtraction left it.
    const CKuvExprInfo operands(info);
    ParseIntervalQualifier(info, qualifier);
    KuvCompoundMarks(info, operands);
    lexer_.NextToken();
    auto node = Make<CKuvDatetimeDiff>(&CKuvNodeFactory::CreateDatetimeDiff);
    node->SetLeft(subtraction->GetLeft());
    node->SetRight(subtraction->GetRight());
    // The old node is destroyed on return, so it must let go of the operands that the new node now
    // holds.
    subtraction->SetLeft(nullptr);
    subtraction->SetRight(nullptr);
    node->SetQualifier(qualifier);
    return node;
}

// Binds tighter than the additive level: in 1 + 2 * 3 the product is a single term. Equal
// operators group from the left, so 8 / 4 / 2 is (8 / 4) / 2.
CKuvParser::NodePtr CKuvParser::ParseTerm(CKuvExprInfo& info) {
    NodePtr left = ParseFactor(info);
    for (;;) {
        CKuvNode* (CKuvNodeFactory::*create)() = nullptr;
        switch (lexer_.Token()) {
            case kKuvTokenStar:
                create = &CKuvNodeFactory::CreateMultiply;
                break;
            case kKuvTokenSlash:
                create = &CKuvNodeFactory::CreateDivide;
                break;
            default:
                return left;
        }
        // Reached only when an operator follows, so a lone factor of any class, such as a string,
        // passes through unchecked.
        KuvCheckMultiplicand(info);
        lexer_.NextToken();
        CKuvExprInfo right_info;
        NodePtr right = ParseFactor(right_info);
        KuvMultiplicativeClasses(info, right_info);
        left = Join(create, std::move(left), std::move(right));
    }
}

// Signs, parentheses and time zones all recurse through here, so the guard, which lives for the
// whole call, covers each level. A sign binds looser than the suffixes: -x AT LOCAL negates the
// shifted x.
CKuvParser::NodePtr CKuvParser::ParseFactor(CKuvExprInfo& info) {
    const NestingGuard level(*this);
    const EKuvToken sign = lexer_.Token();
    if (sign == kKuvTokenPlus || sign == kKuvTokenMinus) {
        // A sign applies to the factor after it, which may be signed again.
        lexer_.NextToken();
        NodePtr operand = ParseFactor(info);
        KuvSignClasses(info);
        // A plus sign leaves no node in the tree, but its operand has still passed through
        // KuvSignClasses.
        if (sign == kKuvTokenPlus) return operand;
        KuvCompoundMarks(info, info);
        auto negation = Make<CKuvNegate>(&CKuvNodeFactory::CreateNegate);
        negation->SetOperand(operand.release());
        return negation;
    }
    NodePtr operand = ParseFunctionOrPrimary(info);
    // One suffix at most is taken per factor; in x AT LOCAL AT LOCAL the second AT is left for the
    // caller.
    if (lexer_.Token() == kKuvTokenAt) return ParseAtTimeZone(std::move(operand), info);
    if (lexer_.Token() == kKuvTokenCollate) return ParseCollatedValue(std::move(operand), info);
    return operand;
}

CKuvParser::NodePtr CKuvParser::ParseAtTimeZone(NodePtr operand, CKuvExprInfo& info) {
    if (!info.IsDatetime()) KuvRaise(kKuvErrDataTypesMismatch);
    // Stays null for AT LOCAL, and that null is what the node receives as its zone.
    NodePtr zone;
    CKuvExprInfo zone_info;
    switch (lexer_.NextToken()) {
        case kKuvTokenLocal:
            lexer_.NextToken();
            break;
        case kKuvTokenTime:
            if (lexer_.NextToken() != kKuvTokenZone) KuvRaise(kKuvErrMissingZone);
            lexer_.NextToken();
            // The zone binds like the operand: a sum after it is the sum of the shifted value.
            zone = ParseFactor(zone_info);
            if (!zone_info.DayTimeInterval()) KuvRaise(kKuvErrTimeZoneSpec);
            break;
        default:
            KuvRaise(kKuvErrTimeZoneSpec);
    }
    // Leaves exactly the three datetime classes, the same set a DATE or TIME literal carries, even
    // if the operand was a column open to all eight.
    info.SetNone();
    info.SetDate(1);
    info.SetTime(1);
    info.SetTimestamp(1);
    KuvCompoundMarks(info, zone_info);
    return Join<CKuvAtTimeZone>(&CKuvNodeFactory::CreateAtTimeZone, std::move(operand),
                                std::move(zone));
}

CKuvParser::NodePtr CKuvParser::ParseCollatedValue(NodePtr operand, CKuvExprInfo& info) {
    if (!info.Character()) KuvRaise(kKuvErrDataTypesMismatch);
    NodePtr clause = ParseCollateClause();
    // An operand open to several classes is narrowed to character alone once it is collated.
    info.SetNone();
    info.SetCharacter(1);
    KuvCompoundMarks(info, info);
    return Join<CKuvCollatedValue>(&CKuvNodeFactory::CreateCollatedValue, std::move(operand),
                                   std::move(clause));
}

CKuvParser::NodePtr CKuvParser::ParseFunctionOrPrimary(CKuvExprInfo& info) {
    switch (lexer_.Token()) {
        case kKuvTokenNumericFunction:
            return ParseNumericFunction(info);
        case kKuvTokenStringFunction:
            return ParseStringFunction(info);
        case kKuvTokenDatetimeFunction:
            return ParseDatetimeFunction(info);
        default:
            return ParsePrimary(info);
    }
}

CKuvParser::NodePtr CKuvParser::ParsePrimary(CKuvExprInfo& info) {
    switch (lexer_.Token()) {
        case kKuvTokenIdentifier: {
            NodePtr column = ParseColumnRef();
            // A column may be of any class at this point, so all are set and the surrounding
            // operators narrow them.
            info.SetAll();
            info.SetIsColumnRef(1);
            return column;
        }
        case kKuvTokenLeftParen: {
            NodePtr inner;
            // The value reading is tried first, and the subquery is read only if it fails.
            const bool value = TryAlternative(kParenthesisedValue, [&]() -> EKuvErrorCode {
                lexer_.NextToken();
                // A scalar subquery is told at its first word.
                if (RefusesValueAtOnce()) return kKuvErrExpressionExpected;
                inner = ParseValueExpr(info);
                return 0;
            });
            if (value) {
                // Expected outside the attempt, so a missing parenthesis is reported as such and
                // does not send the text on to the subquery rule.
                Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
                return inner;
            }
            DegreeList degrees;
            NodePtr query = ParseSubquery(degrees, kScalarSubquery);
            // Clears what the failed attempt may have left in info. SetNone would not be enough,
            // since it keeps the column and set-function marks.
            info.Assign(CKuvExprInfo());
            info.SetAll();
            info.SetHasSubquery(1);
            return query;
        }
        case kKuvTokenCase:
            return ParseCase(info);
        case kKuvTokenCast:
            return ParseCast(info);
        case kKuvTokenCoalesce:
            return ParseCoalesce(info);
        case kKuvTokenNullif:
            return ParseNullIf(info);
        case kKuvTokenSetFunction:
            return ParseSetFunction(info);
        default:
            return ParseValueSpec(info);
    }
}
