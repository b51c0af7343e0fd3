// The rules of the statements that change rows: DELETE and UPDATE in their positioned and
// searched forms, INSERT, the single-row SELECT, and their SET clause and target lists.
#include "sqldriver/parser/node_list.h"
#include "sqldriver/parser/parser.h"
#include "sqldriver/parser/query_errors.h"
#include "sqldriver/parser/statement_errors.h"
#include "sqldriver/parser/value_errors.h"
#include "sqldriver/runtime/list.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/queries/query_nodes.h"
#include "sqldriver/syntax/statements/data_statements.h"

// Turns the tokens of DELETE, UPDATE, INSERT and the single-row SELECT into statement nodes. A
// statement rule reads from the shared lexer_, steps over its own first keyword and keeps the
// parsed parts in owning pointers, so that they still have an owner if an error is raised midway.
// Once the form is known it makes the node, hands the parts over with release() and returns a bare
// pointer, which the caller has to take over. INSERT may read its text twice, which rewinds both
// lexer_ and parameters_.
std::unique_ptr<CKuvTableName> CKuvParser::ParseChangedTable() {
    std::unique_ptr<CKuvTableName> table = ParseTableName();
    if (!table) KuvRaise(kKuvErrWrongTableName);
    return table;
}

// Reads the OF and the cursor name that end WHERE CURRENT OF c; the caller has already taken WHERE
// and CURRENT.
void CKuvParser::ParseCursorOf(CKuvIdentifier& cursor) {
    Expect(kKuvTokenOf, kKuvErrMissingOf);
    if (lexer_.Token() != kKuvTokenIdentifier) KuvRaise(kKuvErrMissingCursorName);
    cursor = lexer_.Identifier();
    lexer_.NextToken();
}

// The table may be absent at first: DELETE WHERE CURRENT OF c is accepted and puts a null table in
// the node, while DELETE WHERE a = 1 raises kKuvErrMissingTableName. Without a WHERE the searched
// node gets a null condition.
CKuvStatementNode* CKuvParser::ParseDelete() {
    lexer_.NextToken();  // DELETE
    std::unique_ptr<CKuvTableName> table;
    if (Accept(kKuvTokenFrom)) table = ParseChangedTable();
    NodePtr condition;
    if (Accept(kKuvTokenWhere)) {
        if (Accept(kKuvTokenCurrent)) {
            CKuvIdentifier cursor;
            ParseCursorOf(cursor);
            auto positioned = Make<CKuvDeletePositioned>(&CKuvNodeFactory::CreateDeletePositioned);
            positioned->SetParts(table.release(), cursor);
            return positioned.release();
        }
        condition = ParseSearchCondition();
    }
    // A searched statement always names its table.
    if (!table) KuvRaise(kKuvErrMissingTableName);
    auto searched = Make<CKuvDeleteSearched>(&CKuvNodeFactory::CreateDeleteSearched);
    searched->SetParts(table.release(), condition.release());
    return searched.release();
}

CKuvStatementNode* CKuvParser::ParseUpdate() {
    lexer_.NextToken();  // UPDATE
    std::unique_ptr<CKuvTableName> table;
    if (lexer_.Token() != kKuvTokenSet) table = ParseChangedTable();
    Expect(kKuvTokenSet, kKuvErrMissingSet);
    std::unique_ptr<CKuvSetClauseList> clauses = ParseSetClauseList();
    NodePtr condition;
    if (Accept(kKuvTokenWhere)) {
        if (Accept(kKuvTokenCurrent)) {
            CKuvIdentifier cursor;
            ParseCursorOf(cursor);
            auto positioned = Make<CKuvUpdatePositioned>(&CKuvNodeFactory::CreateUpdatePositioned);
            positioned->SetParts(table.release(), clauses.release(), cursor);
            return positioned.release();
        }
        condition = ParseSearchCondition();
    }
    // The check waits until here because the form shows only after the SET list: UPDATE SET a = 1
    // WHERE CURRENT OF c has already returned, but UPDATE SET a = 1 WHERE b = 2 stops here.
    if (!table) KuvRaise(kKuvErrMissingTableName);
    auto searched = Make<CKuvUpdateSearched>(&CKuvNodeFactory::CreateUpdateSearched);
    searched->SetParts(table.release(), clauses.release(), condition.release());
    return searched.release();
}

// Parses one or more column = value pairs. The loop body takes for granted that an identifier is
// the current token: the test at the top ensures it for the first pair, the one after the comma
// for the later ones.
std::unique_ptr<CKuvSetClauseList> CKuvParser::ParseSetClauseList() {
    if (lexer_.Token() != kKuvTokenIdentifier) KuvRaise(kKuvErrEmptyColumnList);
    auto clauses = std::make_unique<CKuvList>();
    for (;;) {
        auto clause = Make<CKuvSetClause>(&CKuvNodeFactory::CreateSetClause);
        const CKuvIdentifier column = lexer_.Identifier();
        lexer_.NextToken();
        Expect(kKuvTokenEqual, kKuvErrSetClauseEqual);
        NodePtr value;
        if (Accept(kKuvTokenDefault)) {
            value = Make<CKuvNode>(&CKuvNodeFactory::CreateDefaultSpec);
        } else if (Accept(kKuvTokenNull)) {
            value = Make<CKuvNode>(&CKuvNodeFactory::CreateNullSpec);
        } else {
            CKuvExprInfo info;
            value = ParseValueExpr(info);
        }
        clause->SetParts(column, value.release());
        KuvAppendNode(*clauses, std::move(clause));
        if (!Accept(kKuvTokenComma)) break;
        if (lexer_.Token() != kKuvTokenIdentifier) KuvRaise(kKuvErrMissingColumn);
    }
    auto list = Make<CKuvSetClauseList>(&CKuvNodeFactory::CreateSetClauseList);
    list->SetList(clauses.release());
    // Repeated columns are looked for once the list is complete, so SET a = 1, a = 2 is parsed to
    // its end before it raises.
    if (!list->HasNoDuplicates()) KuvRaise(kKuvErrSetClauseDuplicates);
    return list;
}

CKuvStatementNode* CKuvParser::ParseInsert() {
    lexer_.NextToken();  // INSERT
    Expect(kKuvTokenInto, kKuvErrMissingInto);
    if (lexer_.Token() != kKuvTokenIdentifier) KuvRaise(kKuvErrMissingTableName);
    std::unique_ptr<CKuvTableName> table = ParseChangedTable();
    auto insert = Make<CKuvInsert>(&CKuvNodeFactory::CreateInsert);
    if (Accept(kKuvTokenDefault)) {
        Expect(kKuvTokenValues, kKuvErrMissingValuesWord);
        insert->SetParts(table.release(), nullptr, nullptr);
        return insert.release();
    }
    // "(" begins a column list or the query: a list that fails for another reason than a
    // repeated name gives the "(" back to the query.
    std::unique_ptr<CKuvColumnNameList> columns;
    if (lexer_.Token() == kKuvTokenLeftParen) {
        // Taken before the trial, as a failed column list may have moved the lexer and added
        // parameters.
        const CKuvLexer saved(lexer_);
        const std::size_t parameter_count = parameters_.size();
        if (!KuvTry([&] { columns = ParseParenColumnList(); })) {
            // For (a, a) the error stands, since a second reading as a query would replace it with
            // another; for (SELECT ...) the trial is undone, columns stays null and the query rule
            // starts at the parenthesis again.
            if (KuvErrorCode() == kKuvErrDuplicateColumnName) KuvRaise(KuvErrorCode());
            lexer_ = saved;
            parameters_.resize(parameter_count);
        }
    }
    DegreeList degrees;
    NodePtr query = ParseQueryExpr(degrees);
    insert->SetParts(table.release(), columns.release(), query.release());
    return insert.release();
}

CKuvStatementNode* CKuvParser::ParseSelectInto() {
    if (lexer_.Token() != kKuvTokenSelect) KuvRaise(kKuvErrMissingSelect);
    lexer_.NextToken();
    int distinct = 0;
    if (Accept(kKuvTokenDistinct)) {
        distinct = 1;
    } else {
        Accept(kKuvTokenAll);
    }
    DegreeList degrees;
    SelectListMarks marks;
    std::unique_ptr<CKuvSelectList> select_list = ParseSelectList(degrees, marks);
    Expect(kKuvTokenInto, kKuvErrMissingInto);
    std::unique_ptr<CKuvTargetList> targets = ParseTargetList();
    // A degree above 0 must match the number of targets: SELECT a, b INTO :x raises, 2 against 1.
    // A select list with a degree of 0 is not compared here.
    if (select_list->Degree() > 0 && targets->Degree() != select_list->Degree())
        KuvRaise(kKuvErrDegreeViolation);
    // marks goes through the select list first and is then handed to the table expression, so the
    // two rules must run in this order.
    std::unique_ptr<CKuvTableExpr> table_expr = ParseTableExpr(marks);
    auto query = Make<CKuvQuerySpec>(&CKuvNodeFactory::CreateQuerySpec);
    query->SetParts(distinct, select_list.release(), table_expr.release());
    auto select = Make<CKuvSelectInto>(&CKuvNodeFactory::CreateSelectInto);
    select->SetParts(targets.release(), query.release());
    return select.release();
}

std::unique_ptr<CKuvTargetList> CKuvParser::ParseTargetList() {
    // The names are the client's host variables, not parameters of the statement.
    std::unique_ptr<CKuvList> names = ParseNameList(kKuvTokenNamedParam, kKuvErrMissingTarget);
    auto list = Make<CKuvTargetList>(&CKuvNodeFactory::CreateTargetList);
    list->SetList(names.release());
    return list;
}
