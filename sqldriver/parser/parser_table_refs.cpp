// The table-reference rules: the FROM list, table references, joined tables and column name
// lists.
#include <memory>

#include "sqldriver/parser/node_list.h"
#include "sqldriver/parser/parser.h"
#include "sqldriver/parser/query_errors.h"
#include "sqldriver/parser/value_errors.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/list.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/queries/query_nodes.h"

namespace {

// Parses the FROM list, its joins and parenthesised or derived tables, and the comma-separated
// name lists they use. ParseFromList takes each item from ParseJoinedTable, which reads one table
// reference and folds the joins after it to the left; ParseTableRef calls back into it for
// parentheses. The info's table reference form tells the caller whether it got a table name, a
// join or a derived table. Bare join nodes are wrapped in a CKuvJoinedTableRef before they serve
// as a list item or an operand.
bool is_join_node(const CKuvNode& node) {
    const int kind = node.Kind();
    // Relies on the join kinds being numbered in one unbroken run from cross to full join.
    return kind >= kKuvNodeCrossJoin && kind <= kKuvNodeFullJoin;
}

}  // namespace

std::unique_ptr<CKuvTableRefList> CKuvParser::ParseFromList() {
    auto items = std::make_unique<CKuvList>();
    do {
        CKuvExprInfo info;
        NodePtr item = ParseJoinedTable(info);
        if (is_join_node(*item)) {
            auto wrapped = Make<CKuvJoinedTableRef>(&CKuvNodeFactory::CreateJoinedTableRef);
            wrapped->SetJoin(item.release());
            item = std::move(wrapped);
        }
        KuvAppendNode(*items, std::move(item));
    } while (Accept(kKuvTokenComma));
    auto list = Make<CKuvTableRefList>(&CKuvNodeFactory::CreateTableRefList);
    list->SetList(items.release());
    return list;
}

// Tells three forms apart: a named table, a parenthesised join, and a derived table. The guard
// comes before the token test, so nesting that is too deep raises first.
CKuvParser::NodePtr CKuvParser::ParseTableRef(CKuvExprInfo& info) {
    const NestingGuard level(*this);
    if (lexer_.Token() == kKuvTokenIdentifier) {
        std::unique_ptr<CKuvTableName> table = ParseTableName();
        if (!table) KuvRaise(kKuvErrWrongTableSpec);
        // Counts every named table but keeps only the first name. A failed attempt puts the count
        // back.
        ReportTable(*table);
        CKuvIdentifier correlation;
        std::unique_ptr<CKuvColumnNameList> columns;
        // AS commits to a correlation name; without AS the name is optional.
        if (Accept(kKuvTokenAs) && lexer_.Token() != kKuvTokenIdentifier)
            KuvRaise(kKuvErrMissingCorrelation);
        if (lexer_.Token() == kKuvTokenIdentifier) {
            correlation = lexer_.Identifier();
            lexer_.NextToken();
            if (lexer_.Token() == kKuvTokenLeftParen) columns = ParseParenColumnList();
        }
        info.SetTableRefForm(CKuvExprInfo::kTableName);
        auto reference = Make<CKuvTableRef>(&CKuvNodeFactory::CreateTableRef);
        reference->SetParts(table.release(), correlation, columns.release());
        return reference;
    }
    if (lexer_.Token() != kKuvTokenLeftParen) KuvRaise(kKuvErrWrongTableSpec);

    // "(" joined-table ")" when what the parentheses hold joins tables, else a table subquery.
    NodePtr inner;
    // A failed attempt returns the lexer to the opening parenthesis, where ParseSubquery starts
    // over.
    const bool joined = TryAlternative(kParenthesisedJoin, [&]() -> EKuvErrorCode {
        lexer_.NextToken();
        // A derived table is told at its first word.
        if (RefusesTableRefAtOnce()) return kKuvErrWrongTableSpec;
        CKuvExprInfo inner_info;
        inner = ParseJoinedTable(inner_info);
        // Parentheses around a single table name are not a join: the form is kTableName, so the
        // attempt fails.
        if (inner_info.TableRefForm() != CKuvExprInfo::kJoinedTable)
            KuvRaise(kKuvErrWrongTableSpec);
        return 0;
    });
    if (joined) {
        // Outside the attempt, so a join with no closing parenthesis is reported as such and not
        // parsed again as a subquery.
        Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
    } else {
        DegreeList degrees;
        inner = ParseSubquery(degrees, kTableSubquery);
        // A subquery must be named, while a parenthesised join need not be.
        if (lexer_.Token() != kKuvTokenAs && lexer_.Token() != kKuvTokenIdentifier)
            KuvRaise(kKuvErrMissingCorrelation);
    }
    if (Accept(kKuvTokenAs) && lexer_.Token() != kKuvTokenIdentifier)
        KuvRaise(kKuvErrMissingCorrelation);
    // Only a join can arrive here without a name, as the subquery branch has raised by now.
    if (lexer_.Token() != kKuvTokenIdentifier) {
        info.SetTableRefForm(CKuvExprInfo::kJoinedTable);
        auto reference = Make<CKuvJoinedTableRef>(&CKuvNodeFactory::CreateJoinedTableRef);
        reference->SetJoin(inner.release());
        return reference;
    }
    const CKuvIdentifier correlation = lexer_.Identifier();
    lexer_.NextToken();
    std::unique_ptr<CKuvColumnNameList> columns;
    if (lexer_.Token() == kKuvTokenLeftParen) columns = ParseParenColumnList();
    // A named join counts as a derived table too, not as a joined one.
    info.SetTableRefForm(CKuvExprInfo::kDerivedTable);
    auto derived = Make<CKuvDerivedTable>(&CKuvNodeFactory::CreateDerivedTable);
    derived->SetParts(inner.release(), correlation, columns.release());
    return derived;
}

// Joins group to the left: a third table joins the result of the first two. With no join, info
// keeps the form set by ParseTableRef.
CKuvParser::NodePtr CKuvParser::ParseJoinedTable(CKuvExprInfo& info) {
    NodePtr table = ParseTableRef(info);
    while (lexer_.IsJoinWord()) {
        if (lexer_.Token() == kKuvTokenUnion) {
            // UNION JOIN joins; a UNION alone is the set operator after the query.
            const CKuvLexer before(lexer_);
            if (lexer_.NextToken() != kKuvTokenJoin) {
                lexer_ = before;
                break;
            }
            // ParseJoin reads UNION itself, so the lexer goes back to it here as well.
            lexer_ = before;
        }
        table = ParseJoin(std::move(table));
        info.SetTableRefForm(CKuvExprInfo::kJoinedTable);
    }
    return table;
}

CKuvParser::NodePtr CKuvParser::ParseJoin(NodePtr left) {
    // A left side that is itself a join is wrapped. The right side comes from ParseTableRef, which
    // wraps a join of its own.
    if (is_join_node(*left)) {
        auto wrapped = Make<CKuvJoinedTableRef>(&CKuvNodeFactory::CreateJoinedTableRef);
        wrapped->SetJoin(left.release());
        left = std::move(wrapped);
    }
    CKuvExprInfo right_info;
    if (Accept(kKuvTokenCross)) {
        Expect(kKuvTokenJoin, kKuvErrMissingJoin);
        NodePtr right = ParseTableRef(right_info);
        return Join(&CKuvNodeFactory::CreateCrossJoin, std::move(left), std::move(right));
    }
    const bool natural = Accept(kKuvTokenNatural);
    CKuvNode* (CKuvNodeFactory::*create)() = nullptr;
    switch (lexer_.Token()) {
        // A bare JOIN is an inner join. The word is left in place for the Expect after the switch.
        case kKuvTokenJoin:
            create = &CKuvNodeFactory::CreateInnerJoin;
            break;
        case kKuvTokenInner:
            create = &CKuvNodeFactory::CreateInnerJoin;
            lexer_.NextToken();
            break;
        case kKuvTokenLeft:
        case kKuvTokenRight:
        case kKuvTokenFull:
            create = lexer_.Token() == kKuvTokenLeft    ? &CKuvNodeFactory::CreateLeftJoin
                     : lexer_.Token() == kKuvTokenRight ? &CKuvNodeFactory::CreateRightJoin
                                                        : &CKuvNodeFactory::CreateFullJoin;
            lexer_.NextToken();
            // OUTER is optional and changes nothing, so the answer is ignored.
            Accept(kKuvTokenOuter);
            break;
        case kKuvTokenUnion:
            if (natural) KuvRaise(kKuvErrNaturalUnionJoin);
            create = &CKuvNodeFactory::CreateUnionJoin;
            lexer_.NextToken();
            break;
        // create stays null, but the token is not JOIN, so the Expect below raises before create
        // is used.
        default:
            break;
    }
    Expect(kKuvTokenJoin, kKuvErrMissingJoin);
    NodePtr right = ParseTableRef(right_info);
    const bool has_condition = lexer_.Token() == kKuvTokenOn || lexer_.Token() == kKuvTokenUsing;
    if (create == &CKuvNodeFactory::CreateUnionJoin) {
        if (has_condition) KuvRaise(kKuvErrMisleadingJoinSpec);
        return Join(create, std::move(left), std::move(right));
    }
    // A qualified join needs exactly one of NATURAL or an ON or USING clause.
    if (natural && has_condition) KuvRaise(kKuvErrMisleadingJoinSpec);
    if (!natural && !has_condition) KuvRaise(kKuvErrMissingJoinSpec);
    NodePtr condition;
    std::unique_ptr<CKuvColumnNameList> columns;
    if (Accept(kKuvTokenOn)) {
        condition = ParseSearchCondition();
    } else if (Accept(kKuvTokenUsing)) {
        columns = ParseParenColumnList();
    }
    auto join = Join<CKuvQualifiedJoinBase>(create, std::move(left), std::move(right));
    join->SetNatural(natural ? 1 : 0);
    // At most one of columns and condition is set; the other goes in as null, and for a natural
    // join both do.
    join->SetUsing(columns.release());
    join->SetCondition(condition.release());
    return join;
}

// Accepts only a real join and raises for a lone table or a named derived table. The degrees are
// left empty, whatever the caller had in them.
CKuvParser::NodePtr CKuvParser::ParseJoinedTableAsQuery(DegreeList& degrees) {
    CKuvExprInfo info;
    NodePtr join = ParseJoinedTable(info);
    if (info.TableRefForm() != CKuvExprInfo::kJoinedTable) KuvRaise(kKuvErrNotJoinedTable);
    degrees.clear();
    return join;
}

// A wrong first token means an empty list, while one after a comma raises missing_next, so the two
// mistakes get different errors.
std::unique_ptr<CKuvList> CKuvParser::ParseNameList(EKuvToken token, EKuvErrorCode missing_next) {
    if (lexer_.Token() != token) KuvRaise(kKuvErrEmptyColumnList);
    auto names = std::make_unique<CKuvList>();
    for (;;) {
        auto name = std::make_unique<CKuvIdentifier>(lexer_.Identifier());
        if (!names->AddTail(name.get())) KuvRaise(kKuvErrInsufficientMemory);
        // Released only once the list has taken the pointer, so a failed AddTail leaves the name
        // with its owner.
        name.release();
        lexer_.NextToken();
        if (!Accept(kKuvTokenComma)) break;
        if (lexer_.Token() != token) KuvRaise(missing_next);
    }
    return names;
}

std::unique_ptr<CKuvColumnNameList> CKuvParser::ParseColumnNameList(bool allow_duplicates) {
    std::unique_ptr<CKuvList> names = ParseNameList(kKuvTokenIdentifier, kKuvErrMissingColumn);
    auto list = Make<CKuvColumnNameList>(&CKuvNodeFactory::CreateColumnNameList);
    list->SetList(names.release());
    // The test belongs to the list node, so it runs after SetList has handed over the names.
    if (!allow_duplicates && !list->HasNoDuplicates()) KuvRaise(kKuvErrDuplicateColumnName);
    return list;
}

std::unique_ptr<CKuvColumnNameList> CKuvParser::ParseParenColumnList(bool allow_duplicates) {
    Expect(kKuvTokenLeftParen, kKuvErrLeftParenExpected);
    std::unique_ptr<CKuvColumnNameList> list = ParseColumnNameList(allow_duplicates);
    Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
    return list;
}
