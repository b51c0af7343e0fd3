// The query rules: the cursor query with ORDER BY and the updatability clause, the set
// operators, query primaries, SELECT queries with their select lists and table
// expressions, GROUP BY and subqueries.
#include <cstdint>

#include "sqldriver/parser/node_list.h"
#include "sqldriver/parser/parser.h"
#include "sqldriver/parser/query_errors.h"
#include "sqldriver/parser/value_errors.h"
#include "sqldriver/runtime/list.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/queries/query_nodes.h"
#include "sqldriver/syntax/values/string_nodes.h"

// Builds the syntax tree of a query by recursive descent: cursor query, set operators, query
// primary, then SELECT with its lists. The rules read from the lexer's current token and leave the
// first token they do not use. A DegreeList is filled along the way with one entry per known
// result column; an empty list means the degree is unknown, so the count checks let it pass.
// SelectListMarks carry facts from the select list to the table expression, which must therefore
// be read second. Parts stay in unique_ptr until release() hands them to their node.
CKuvStatementNode* CKuvParser::ParseCursorSpec() {
    DegreeList degrees;
    NodePtr query = ParseQueryExpr(degrees);
    std::unique_ptr<CKuvOrderBy> order_by;
    if (Accept(kKuvTokenOrder)) {
        Expect(kKuvTokenBy, kKuvErrOrderByExpected);
        order_by = ParseOrderBy();
    }
    std::unique_ptr<CKuvUpdatabilityClause> updatability;
    if (Accept(kKuvTokenFor)) {
        updatability = Make<CKuvUpdatabilityClause>(&CKuvNodeFactory::CreateUpdatabilityClause);
        // Mode 0 is READ ONLY and is set before the next word is looked at, so only UPDATE has to
        // change it.
        updatability->SetMode(0);
        if (Accept(kKuvTokenRead)) {
            Expect(kKuvTokenOnly, kKuvErrReadOnlyExpected);
        } else if (Accept(kKuvTokenUpdate)) {
            updatability->SetMode(1);
            // Without OF the column list stays unset, so FOR UPDATE and FOR UPDATE OF a, b differ
            // only in that list.
            if (Accept(kKuvTokenOf)) updatability->SetColumns(ParseColumnNameList().release());
        }
        // FOR followed by another word is READ ONLY, and that word is left current.
    }
    auto cursor = Make<CKuvCursorSpec>(&CKuvNodeFactory::CreateCursorSpec);
    cursor->SetParts(query.release(), order_by.release(), updatability.release());
    return cursor.release();
}

// UNION and EXCEPT share one level and group to the left: a EXCEPT b UNION c becomes
// UNION(EXCEPT(a, b), c). Operands are query terms, so INTERSECT binds tighter: a UNION b
// INTERSECT c becomes UNION(a, INTERSECT(b, c)).
CKuvParser::NodePtr CKuvParser::ParseQueryExpr(DegreeList& degrees) {
    NodePtr left = ParseQueryTerm(degrees);
    for (;;) {
        if (lexer_.Token() == kKuvTokenUnion) {
            left = ParseSetOperation(std::move(left), degrees, &CKuvNodeFactory::CreateUnion,
                                     &CKuvParser::ParseQueryTerm);
        } else if (lexer_.Token() == kKuvTokenExcept) {
            left = ParseSetOperation(std::move(left), degrees, &CKuvNodeFactory::CreateExcept,
                                     &CKuvParser::ParseQueryTerm);
        } else {
            return left;
        }
    }
}

CKuvParser::NodePtr CKuvParser::ParseQueryTerm(DegreeList& degrees) {
    NodePtr left = ParseQueryPrimary(degrees);
    while (lexer_.Token() == kKuvTokenIntersect) {
        left = ParseSetOperation(std::move(left), degrees, &CKuvNodeFactory::CreateIntersect,
                                 &CKuvParser::ParseQueryPrimary);
    }
    return left;
}

// Shared by the three operators: create picks the node, and operand is the rule for the right
// side, one level tighter than the caller's loop. That tighter rule is what makes chains group to
// the left. On return degrees still describes the left operand, unless CORRESPONDING emptied it.
CKuvParser::NodePtr CKuvParser::ParseSetOperation(NodePtr left, DegreeList& degrees,
                                                  CKuvNode* (CKuvNodeFactory::*create)(),
                                                  NodePtr (CKuvParser::*operand)(DegreeList&)) {
    lexer_.NextToken();  // the operator
    auto node = Make<CKuvQueryExpr>(create);
    if (Accept(kKuvTokenAll)) node->SetAll(1);
    const bool corresponding = Accept(kKuvTokenCorresponding);
    if (corresponding) {
        node->SetCorresponding(1);
        if (Accept(kKuvTokenBy)) node->SetCorrespondingList(ParseParenColumnList().release());
    }
    // The right side gets its own list so that the left degrees survive for the comparison and for
    // the next operator in the chain.
    DegreeList right_degrees;
    NodePtr right = (this->*operand)(right_degrees);
    // Two known degrees must agree: two columns UNION one column is refused here, while SELECT *
    // on either side gives an empty list and passes. CORRESPONDING matches columns by name, so
    // differing counts are allowed.
    if (!corresponding && !degrees.empty() && !right_degrees.empty() &&
        degrees.size() != right_degrees.size())
        KuvRaise(kKuvErrCardinalityViolation);
    // The corresponding columns are known only when the query is prepared.
    if (corresponding) degrees.clear();
    node->SetLeft(left.release());
    node->SetRight(right.release());
    return node;
}

CKuvParser::NodePtr CKuvParser::ParseQueryPrimary(DegreeList& degrees) {
    // Nested queries come back through this function, so the guard is held for the whole call and
    // covers everything parsed inside the parentheses.
    const NestingGuard level(*this);
    switch (lexer_.Token()) {
        case kKuvTokenLeftParen: {
            NodePtr query;
            DegreeList inner;
            // An opening parenthesis may begin a query or a joined table, and only reading on can
            // tell. The query is tried first; if that raises, parsing resumes at the same
            // parenthesis as a joined table. The attempt fills inner, not degrees, so a failed try
            // leaves the caller's list untouched.
            const bool parenthesised = TryAlternative(kParenthesisedQuery, [&] {
                lexer_.NextToken();
                query = ParseQueryExpr(inner);
                Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
                // A name or a join word after it: the parentheses begin a joined table.
                if (lexer_.Token() == kKuvTokenIdentifier || lexer_.Token() == kKuvTokenAs ||
                    lexer_.IsJoinWord())
                    KuvRaise(kKuvErrNotJoinedTable);
            });
            if (parenthesised) {
                degrees = std::move(inner);
                return query;
            }
            return ParseJoinedTableAsQuery(degrees);
        }
        case kKuvTokenIdentifier:
            return ParseJoinedTableAsQuery(degrees);
        case kKuvTokenSelect:
            return ParseQuerySpec(degrees);
        case kKuvTokenTable: {
            lexer_.NextToken();
            std::unique_ptr<CKuvTableName> table = ParseTableName();
            if (!table) KuvRaise(kKuvErrMissingTableName);
            auto node = Make<CKuvExplicitTable>(&CKuvNodeFactory::CreateExplicitTable);
            node->SetTable(table.release());
            // The columns of TABLE t are not known from the text, so the degree is left unknown.
            degrees.clear();
            return node;
        }
        case kKuvTokenValues:
            // VALUES is still the current token here, because the called rule expects to read it
            // itself.
            return ParseTableValueConstructor(degrees);
        default:
            KuvRaise(kKuvErrMissingQueryPrimary);
            return nullptr;
    }
}

CKuvParser::NodePtr CKuvParser::ParseQuerySpec(DegreeList& degrees) {
    lexer_.NextToken();  // SELECT
    int distinct = 0;
    if (Accept(kKuvTokenDistinct)) {
        distinct = 1;
    } else {
        // ALL is the default, so it is read and leaves no trace in the node.
        Accept(kKuvTokenAll);
    }
    SelectListMarks marks;
    std::unique_ptr<CKuvSelectList> select_list = ParseSelectList(degrees, marks);
    std::unique_ptr<CKuvTableExpr> table_expr = ParseTableExpr(marks);
    auto select = Make<CKuvQuerySpec>(&CKuvNodeFactory::CreateQuerySpec);
    select->SetParts(distinct, select_list.release(), table_expr.release());
    return select;
}

std::unique_ptr<CKuvSelectList> CKuvParser::ParseSelectList(DegreeList& degrees,
                                                            SelectListMarks& marks) {
    degrees.clear();
    auto select_list = Make<CKuvSelectList>(&CKuvNodeFactory::CreateSelectList);
    // Returning here also leaves the marks as they came in, so a bare star never triggers the
    // GROUP BY checks by itself.
    if (Accept(kKuvTokenStar)) return select_list;  // every column: the degree is not known
    auto items = std::make_unique<CKuvList>();
    bool qualified_star = false;
    int count = 0;
    do {
        ++count;
        if (NodePtr all_columns = ParseAllColumns()) {
            qualified_star = true;
            KuvAppendNode(*items, std::move(all_columns));
            // In a do-while, continue jumps to the condition, so the comma is still read and the
            // loop ends correctly after a last qualifier.*.
            continue;
        }
        CKuvExprInfo info;
        NodePtr value = ParseValueExpr(info);
        if (value->Kind() == kKuvNodeCountAll) marks.lone_count_all = true;
        if (info.HasSetFunction()) {
            marks.has_set_function = true;
        } else {
            marks.has_plain_column = true;
        }
        auto item = Make<CKuvDerivedColumn>(&CKuvNodeFactory::CreateDerivedColumn);
        item->SetValue(value.release());
        // AS is optional before an alias, but once it is written a name must follow.
        if (Accept(kKuvTokenAs) && lexer_.Token() != kKuvTokenIdentifier)
            KuvRaise(kKuvErrMissingColumnName);
        if (lexer_.Token() == kKuvTokenIdentifier) {
            item->SetAlias(lexer_.Identifier());
            lexer_.NextToken();
        }
        KuvAppendNode(*items, std::move(item));
        degrees.push_back(info);
    } while (Accept(kKuvTokenComma));
    // COUNT(*) is special only as the sole item; SELECT COUNT(*), MAX(a) has count 2 and loses the
    // mark.
    if (count > 1) marks.lone_count_all = false;
    // A qualifier.* stands for columns known only when the query is prepared.
    if (qualified_star) degrees.clear();
    select_list->SetList(items.release());
    return select_list;
}

// Clauses are taken in the fixed order FROM, WHERE, GROUP BY, HAVING. Set functions mixed with
// plain columns need a GROUP BY: SELECT a, MAX(b) FROM t is refused, and SELECT MAX(b) FROM t is
// accepted.
std::unique_ptr<CKuvTableExpr> CKuvParser::ParseTableExpr(const SelectListMarks& marks) {
    Expect(kKuvTokenFrom, kKuvErrExpectedFrom);
    std::unique_ptr<CKuvTableRefList> from = ParseFromList();
    NodePtr where;
    if (Accept(kKuvTokenWhere)) where = ParseSearchCondition();
    std::unique_ptr<CKuvGroupByList> group_by;
    const bool grouping = Accept(kKuvTokenGroup);
    if (grouping) {
        Accept(kKuvTokenBy);  // GROUP alone is accepted
        group_by = ParseGroupByList();
    } else if (marks.has_set_function && marks.has_plain_column) {
        KuvRaise(kKuvErrGroupByMissed);
    }
    NodePtr having;
    const bool has_having = Accept(kKuvTokenHaving);
    if (has_having) {
        // HAVING without GROUP BY treats the whole table as one group, so even a select list of
        // plain columns alone is refused.
        if (!group_by && marks.has_plain_column) KuvRaise(kKuvErrGroupByMissed);
        having = ParseSearchCondition();
    }
    auto table_expr = Make<CKuvTableExpr>(&CKuvNodeFactory::CreateTableExpr);
    table_expr->SetParts(from.release(), where.release(), group_by.release(), having.release());
    // A lone COUNT(*) does not make the query grouped: SELECT COUNT(*) FROM t gives flag 0, SELECT
    // MAX(a) FROM t gives 1, and adding GROUP BY or HAVING to either gives 1.
    const bool grouped =
        grouping || has_having || (marks.has_set_function && !marks.lone_count_all);
    table_expr->SetFlags(grouped ? 1 : 0);
    return table_expr;
}

std::unique_ptr<CKuvGroupByList> CKuvParser::ParseGroupByList() {
    auto items = std::make_unique<CKuvList>();
    do {
        // Only column references are taken as grouping items, each optionally wrapped with its
        // collation.
        NodePtr column = ParseColumnRef();
        if (lexer_.Token() == kKuvTokenCollate) {
            NodePtr clause = ParseCollateClause();
            column = Join<CKuvCollatedValue>(&CKuvNodeFactory::CreateCollatedValue,
                                             std::move(column), std::move(clause));
        }
        KuvAppendNode(*items, std::move(column));
    } while (Accept(kKuvTokenComma));
    auto list = Make<CKuvGroupByList>(&CKuvNodeFactory::CreateGroupByList);
    list->SetList(items.release());
    return list;
}

std::unique_ptr<CKuvOrderBy> CKuvParser::ParseOrderBy() {
    // Text that stops right after ORDER BY gets its own error instead of the one for a wrong sort
    // key.
    if (lexer_.Token() == kKuvTokenEnd) KuvRaise(kKuvErrEmptySortList);
    auto items = std::make_unique<CKuvList>();
    do {
        KuvAppendNode(*items, ParseSortSpec());
    } while (Accept(kKuvTokenComma));
    auto order_by = Make<CKuvOrderBy>(&CKuvNodeFactory::CreateOrderBy);
    order_by->SetList(items.release());
    return order_by;
}

CKuvParser::NodePtr CKuvParser::ParseSortSpec() {
    auto key = Make<CKuvSortSpec>(&CKuvNodeFactory::CreateSortSpec);
    if (lexer_.Token() == kKuvTokenIdentifier) {
        key->SetColumnName(lexer_.Identifier());
        lexer_.NextToken();
    } else {
        // A number, 0 too: it prints as written and refuses to prepare.
        key->SetColumnNumber(IntegerWithin(INT32_MAX, kKuvErrWrongSortKey));
    }
    // COLLATE belongs before ASC or DESC; the order of these two steps fixes that grammar.
    key->SetCollate(ParseCollateClause().release());
    if (Accept(kKuvTokenDesc)) {
        key->SetDirection(-1);
    } else {
        Accept(kKuvTokenAsc);
    }
    return key;
}

CKuvParser::NodePtr CKuvParser::ParseSubquery(DegreeList& degrees, ESubqueryKind kind) {
    Expect(kKuvTokenLeftParen, kKuvErrLeftParenExpected);
    return ParseSubqueryAfterParen(degrees, kind);
}

// Entered directly by a caller that has already consumed the left parenthesis, such as the row
// rule; ParseSubquery reads it first.
CKuvParser::NodePtr CKuvParser::ParseSubqueryAfterParen(DegreeList& degrees, ESubqueryKind kind) {
    NodePtr query = ParseQueryExpr(degrees);
    Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
    // Only known degrees are judged. A scalar subquery with two columns is refused, while SELECT *
    // has size 0 and passes both tests. A row subquery must not have exactly one column.
    if (kind == kScalarSubquery && degrees.size() > 1) KuvRaise(kKuvErrScalarExpected);
    if (kind == kRowSubqueryKind && degrees.size() == 1) KuvRaise(kKuvErrDegreeViolation);
    auto subquery = Make<CKuvSubquery>(&CKuvNodeFactory::CreateSubquery);
    subquery->SetOperand(query.release());
    return subquery;
}
