// The predicate rules: comparisons, quantified comparisons, BETWEEN, IN, LIKE, MATCH,
// OVERLAPS, IS [NOT] NULL, EXISTS and UNIQUE.
#include <memory>

#include "sqldriver/parser/node_list.h"
#include "sqldriver/parser/parser.h"
#include "sqldriver/parser/query_errors.h"
#include "sqldriver/parser/value_errors.h"
#include "sqldriver/runtime/list.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/predicates/predicate_nodes.h"

namespace {

using CreateOperation = CKuvNode* (CKuvNodeFactory::*)();

// The degrees of two rows, when both are known, must be equal.
void require_same_degree(const std::vector<CKuvExprInfo>& left,
                         const std::vector<CKuvExprInfo>& right) {
    // An empty list stands for an unknown degree and passes. (a, b) against (1, 2, 3) is 2 against
    // 3 and raises.
    if (!left.empty() && !right.empty() && left.size() != right.size())
        KuvRaise(kKuvErrDegreeViolation);
}

// A known degree must be `degree`, else `code`.
void require_degree(const std::vector<CKuvExprInfo>& degrees, std::size_t degree,
                    EKuvErrorCode code) {
    if (!degrees.empty() && degrees.size() != degree) KuvRaise(code);
}

// The default stands for >=, so the caller must pass nothing but a comparison operator: another
// token would silently become >=.
CreateOperation comparison_of(EKuvToken op) {
    switch (op) {
        case kKuvTokenEqual:
            return &CKuvNodeFactory::CreateEquals;
        case kKuvTokenNotEqual:
            return &CKuvNodeFactory::CreateNotEquals;
        case kKuvTokenLess:
            return &CKuvNodeFactory::CreateLess;
        case kKuvTokenLessOrEqual:
            return &CKuvNodeFactory::CreateLessEqual;
        case kKuvTokenGreater:
            return &CKuvNodeFactory::CreateGreater;
        default:
            return &CKuvNodeFactory::CreateGreaterEqual;
    }
}

// Here the default stands for <=, not for >= as in comparison_of, so a new operator needs a case
// of its own in both switches.
CreateOperation quantified_of(EKuvToken op, bool all) {
    switch (op) {
        case kKuvTokenEqual:
            return all ? &CKuvNodeFactory::CreateEqualsAll : &CKuvNodeFactory::CreateEqualsAny;
        case kKuvTokenNotEqual:
            return all ? &CKuvNodeFactory::CreateNotEqualsAll
                       : &CKuvNodeFactory::CreateNotEqualsAny;
        case kKuvTokenGreater:
            return all ? &CKuvNodeFactory::CreateGreaterAll : &CKuvNodeFactory::CreateGreaterAny;
        case kKuvTokenGreaterOrEqual:
            return all ? &CKuvNodeFactory::CreateGreaterEqualAll
                       : &CKuvNodeFactory::CreateGreaterEqualAny;
        case kKuvTokenLess:
            return all ? &CKuvNodeFactory::CreateLessAll : &CKuvNodeFactory::CreateLessAny;
        default:
            return all ? &CKuvNodeFactory::CreateLessEqualAll
                       : &CKuvNodeFactory::CreateLessEqualAny;
    }
}

}  // namespace

// Reads the left row first, since the word that tells most predicates apart comes after it; EXISTS
// and UNIQUE start with their own word and have no left row. The row then moves into the rule
// chosen, together with its degrees where that rule checks them.
CKuvParser::NodePtr CKuvParser::ParsePredicate() {
    if (lexer_.Token() == kKuvTokenExists || lexer_.Token() == kKuvTokenUnique)
        return ParseExistsOrUnique();
    DegreeList degrees;
    NodePtr row = ParseRowValueConstructor(degrees);
    const bool negated = lexer_.Token() == kKuvTokenNot;
    if (negated) {
        // NOT stands only before BETWEEN, IN and LIKE; BETWEEN takes it itself.
        switch (lexer_.NextToken()) {
            case kKuvTokenBetween:
                return ParseBetween(std::move(row), degrees, true);
            // IN and LIKE only leave this switch. NOT is taken by now, so the second switch finds
            // the lexer on their keyword just as it would without NOT, and the negation is added
            // at the end.
            case kKuvTokenIn:
            case kKuvTokenLike:
                break;
            default:
                KuvRaise(kKuvErrWrongUsageOfNot);
        }
    }
    NodePtr predicate;
    if (lexer_.IsComparisonOp()) {
        predicate = ParseComparison(std::move(row), degrees);
    } else {
        switch (lexer_.Token()) {
            case kKuvTokenBetween:
                return ParseBetween(std::move(row), degrees, false);
            case kKuvTokenIn:
                predicate = ParseIn(std::move(row), degrees);
                break;
            case kKuvTokenLike:
                predicate = ParseLike(std::move(row), degrees);
                break;
            // MATCH, OVERLAPS and IS return without looking at negated, because after a NOT only
            // IN and LIKE get this far.
            case kKuvTokenMatch:
                return ParseMatch(std::move(row));
            case kKuvTokenOverlaps:
                return ParseOverlaps(std::move(row), degrees);
            case kKuvTokenIs:
                return ParseIsNull(std::move(row));
            default:
                KuvRaise(kKuvErrCompareOpExpected);
        }
    }
    // Here x NOT IN (1, 2) gets its negation, put round the finished IN node. A comparison comes
    // through with negated false, since NOT before an operator has raised above.
    return negated ? Negation(std::move(predicate)) : std::move(predicate);
}

CKuvParser::NodePtr CKuvParser::ParseComparison(NodePtr row, const DegreeList& degrees) {
    // The operator is kept before the lexer moves on, because its node can be chosen only when the
    // next token shows whether a quantifier or a plain row follows.
    const EKuvToken op = lexer_.Token();
    lexer_.NextToken();
    if (lexer_.IsQuantifier()) return ParseQuantifiedComparison(std::move(row), op);
    DegreeList right_degrees;
    NodePtr right = ParseRowValueConstructor(right_degrees);
    require_same_degree(degrees, right_degrees);
    return Join(comparison_of(op), std::move(row), std::move(right));
}

// Entered on the quantifier, with the operator already taken by ParseComparison. x > ALL
// (subquery) is built with CreateGreaterAll, and with ANY or SOME it is built with
// CreateGreaterAny.
CKuvParser::NodePtr CKuvParser::ParseQuantifiedComparison(NodePtr row, EKuvToken op) {
    const bool all = lexer_.Token() == kKuvTokenAll;  // SOME is ANY
    lexer_.NextToken();
    DegreeList degrees;
    NodePtr subquery = ParseSubquery(degrees, kTableSubquery);
    return Join(quantified_of(op, all), std::move(row), std::move(subquery));
}

// Entered on BETWEEN, a NOT before it being taken already. 5 BETWEEN 1 AND 10 becomes 5 >= 1 AND 5
// <= 10, and a negation goes round the whole conjunction, not round its halves.
CKuvParser::NodePtr CKuvParser::ParseBetween(NodePtr row, const DegreeList& degrees, bool negated) {
    lexer_.NextToken();  // BETWEEN
    DegreeList low_degrees;
    NodePtr low = ParseRowValueConstructor(low_degrees);
    require_same_degree(degrees, low_degrees);
    // This AND separates the two bounds and is taken here, so it does not join predicates. Each
    // bound is checked against the left row, not against the other bound.
    Expect(kKuvTokenAnd, kKuvErrMissingBetweenAnd);
    DegreeList high_degrees;
    NodePtr high = ParseRowValueConstructor(high_degrees);
    require_same_degree(degrees, high_degrees);
    // R BETWEEN A AND B is R >= A AND R' <= B, R' a copy of R of its own.
    NodePtr copy(row->Clone());
    // The clone has to be made and checked before row moves into the first comparison below, since
    // row is null from then on.
    if (!copy) KuvRaise(kKuvErrInsufficientMemory);
    NodePtr above = Join(&CKuvNodeFactory::CreateGreaterEqual, std::move(row), std::move(low));
    NodePtr below = Join(&CKuvNodeFactory::CreateLessEqual, std::move(copy), std::move(high));
    NodePtr range = Join(&CKuvNodeFactory::CreateAnd, std::move(above), std::move(below));
    return negated ? Negation(std::move(range)) : std::move(range);
}

// Tries the parenthesis as a subquery first and falls back to a list of values. Either way the
// right side ends up as the second operand of one IN node.
CKuvParser::NodePtr CKuvParser::ParseIn(NodePtr row, const DegreeList& degrees) {
    lexer_.NextToken();  // IN
    // The parenthesis is only looked at here, since each alternative takes it itself.
    // ParseInValueList expects it again after a failed try, so TryAlternative has to leave the
    // lexer back on it.
    if (lexer_.Token() != kKuvTokenLeftParen) KuvRaise(kKuvErrLeftParenExpected);
    NodePtr right;
    DegreeList subquery_degrees;
    // The lambda answers with an error code to give the alternative up and with 0 to keep it.
    const bool subquery = TryAlternative(kInSubquery, [&]() -> EKuvErrorCode {
        lexer_.NextToken();  // "("
        // IN (1, 2) is told from a subquery at its first value.
        if (RefusesQueryAtOnce()) return kKuvErrMissingQueryPrimary;
        right = ParseSubqueryAfterParen(subquery_degrees, kTableSubquery);
        return 0;
    });
    if (subquery) {
        // A subquery of another degree is refused, not read as a value list.
        require_same_degree(degrees, subquery_degrees);
    } else {
        right = ParseInValueList();
        // A value list is matched against a single column, so (a, b) IN (1, 2) has degree 2 and
        // raises; an unknown degree passes.
        require_degree(degrees, 1, kKuvErrDegreeViolation);
    }
    return Join(&CKuvNodeFactory::CreateInPredicate, std::move(row), std::move(right));
}

// Needs at least one value, as the loop parses before it looks for a comma. The info of each value
// is dropped at the end of its turn, so this rule does not compare the types of the values.
CKuvParser::NodePtr CKuvParser::ParseInValueList() {
    Expect(kKuvTokenLeftParen, kKuvErrLeftParenExpected);
    auto values = std::make_unique<CKuvList>();
    do {
        CKuvExprInfo info;
        KuvAppendNode(*values, ParseValueExpr(info));
    } while (Accept(kKuvTokenComma));
    Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
    auto list = Make<CKuvInValueList>(&CKuvNodeFactory::CreateInValueList);
    list->SetList(values.release());
    return list;
}

CKuvParser::NodePtr CKuvParser::ParseLike(NodePtr row, const DegreeList& degrees) {
    // An empty list passes both checks, as nothing is known of the left side. The size is tested
    // first, so front() is the only column when its type is looked at.
    if (degrees.size() > 1) KuvRaise(kKuvErrScalarExpected);
    if (!degrees.empty() && !degrees.front().Character()) KuvRaise(kKuvErrDataTypesMismatch);
    lexer_.NextToken();  // LIKE
    CKuvExprInfo pattern_info;
    NodePtr pattern = ParseStringValueExpr(pattern_info);
    if (!pattern_info.Character()) KuvRaise(kKuvErrMaskNotCharacter);
    // Stays null without ESCAPE, and SetEscape is then given null.
    NodePtr escape;
    if (Accept(kKuvTokenEscape)) {
        CKuvExprInfo escape_info;
        escape = ParseStringValueExpr(escape_info);
        if (!escape_info.Character()) KuvRaise(kKuvErrEscapeExpected);
    }
    auto like = Join<CKuvLike>(&CKuvNodeFactory::CreateLike, std::move(row), std::move(pattern));
    like->SetEscape(escape.release());
    return like;
}

// UNIQUE has to stand before PARTIAL or FULL, which exclude each other. Mode is 0 with neither, 1
// for PARTIAL and 2 for FULL.
CKuvParser::NodePtr CKuvParser::ParseMatch(NodePtr row) {
    lexer_.NextToken();  // MATCH
    const bool unique = Accept(kKuvTokenUnique);
    int mode = 0;
    if (Accept(kKuvTokenPartial)) {
        mode = 1;
    } else if (Accept(kKuvTokenFull)) {
        mode = 2;
    }
    DegreeList degrees;
    NodePtr subquery = ParseSubquery(degrees, kTableSubquery);
    auto match =
        Join<CKuvMatch>(&CKuvNodeFactory::CreateMatch, std::move(row), std::move(subquery));
    match->SetUnique(unique ? 1 : 0);
    match->SetMode(mode);
    return match;
}

// Both sides must be pairs where their degree is known: (a, b) OVERLAPS (c, d) passes, and a third
// column on either side raises.
CKuvParser::NodePtr CKuvParser::ParseOverlaps(NodePtr row, const DegreeList& degrees) {
    require_degree(degrees, 2, kKuvErrOverlapsDegree);
    lexer_.NextToken();  // OVERLAPS
    DegreeList right_degrees;
    NodePtr right = ParseRowValueConstructor(right_degrees);
    require_degree(right_degrees, 2, kKuvErrOverlapsDegree);
    return Join(&CKuvNodeFactory::CreateOverlaps, std::move(row), std::move(right));
}

// The NOT of this predicate comes after IS, so it is read here and not in ParsePredicate. x IS NOT
// NULL becomes a negation round the null test of x.
CKuvParser::NodePtr CKuvParser::ParseIsNull(NodePtr row) {
    lexer_.NextToken();  // IS
    const bool negated = Accept(kKuvTokenNot);
    Expect(kKuvTokenNull, kKuvErrNullExpected);
    auto test = Make<CKuvIsNull>(&CKuvNodeFactory::CreateIsNull);
    test->SetOperand(row.release());
    return negated ? Negation(std::move(test)) : std::move(test);
}

CKuvParser::NodePtr CKuvParser::ParseExistsOrUnique() {
    // The factory method is picked while the lexer still stands on the keyword; after NextToken
    // the two could not be told apart. Both nodes are filled through CKuvUnaryNode.
    const CreateOperation create = lexer_.Token() == kKuvTokenExists
                                       ? &CKuvNodeFactory::CreateExists
                                       : &CKuvNodeFactory::CreateUniquePredicate;
    lexer_.NextToken();
    DegreeList degrees;
    NodePtr subquery = ParseSubquery(degrees, kTableSubquery);
    auto predicate = Make<CKuvUnaryNode>(create);
    predicate->SetOperand(subquery.release());
    return predicate;
}
