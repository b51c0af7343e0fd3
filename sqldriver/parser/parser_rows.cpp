// The row rules: table value constructors (VALUES), row value constructors and their elements.
#include <memory>

#include "sqldriver/parser/node_list.h"
#include "sqldriver/parser/parser.h"
#include "sqldriver/parser/query_errors.h"
#include "sqldriver/parser/value_errors.h"
#include "sqldriver/runtime/list.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/values/null_default.h"

CKuvParser::NodePtr CKuvParser::ParseTableValueConstructor(DegreeList& degrees) {
    Expect(kKuvTokenValues, kKuvErrMissingValues);
    auto rows = std::make_unique<CKuvList>();
    do {
        // The degree list describes the last row: rows of another degree are refused when the
        // query is prepared.
        degrees.clear();
        KuvAppendNode(*rows, ParseRowValueConstructor(degrees));
    } while (Accept(kKuvTokenComma));
    auto table = Make<CKuvTableValueConstructor>(&CKuvNodeFactory::CreateTableValueConstructor);
    table->SetList(rows.release());
    return table;
}

CKuvParser::NodePtr CKuvParser::ParseRowValueConstructor(DegreeList& degrees) {
    // One element: a value, NULL or DEFAULT; a parenthesised value and a scalar subquery are
    // one element too.
    NodePtr row;
    CKuvExprInfo element_info;
    if (TryAlternative(kRowElement, [&]() -> EKuvErrorCode {
            // (1, 2) is told from a value at its comma, before the value is read.
            if (OpensValueList()) return kKuvErrUnbalancedParen;
            row = ParseRowElement(element_info);
            return 0;
        })) {
        // A subquery standing alone may be a row of any degree (SELECT * included): its
        // degree is checked when it is prepared.
        if (row->Kind() != kKuvNodeSubquery) degrees.push_back(element_info);
        return row;
    }
    degrees.clear();
    if (lexer_.Token() != kKuvTokenLeftParen) KuvRaise(kKuvErrLeftParenExpected);
    DegreeList subquery_degrees;
    if (TryAlternative(kRowSubquery, [&]() -> EKuvErrorCode {
            lexer_.NextToken();  // "("
            // A row of values is told from a subquery at its first value.
            if (RefusesQueryAtOnce()) return kKuvErrMissingQueryPrimary;
            row = ParseSubqueryAfterParen(subquery_degrees, kRowSubqueryKind);
            return 0;
        })) {
        degrees = std::move(subquery_degrees);
        return row;
    }
    lexer_.NextToken();  // "("
    auto elements = std::make_unique<CKuvList>();
    do {
        CKuvExprInfo info;
        KuvAppendNode(*elements, ParseRowElement(info));
        degrees.push_back(info);
    } while (Accept(kKuvTokenComma));
    Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
    auto constructor = Make<CKuvRowValueConstructor>(&CKuvNodeFactory::CreateRowValueConstructor);
    constructor->SetList(elements.release());
    return constructor;
}

CKuvParser::NodePtr CKuvParser::ParseRowElement(CKuvExprInfo& info) {
    if (lexer_.Token() == kKuvTokenDefault) {
        auto element = Make<CKuvDefaultSpec>(&CKuvNodeFactory::CreateDefaultSpec);
        lexer_.NextToken();
        info.SetAll();
        info.SetIsDefault(1);
        return element;
    }
    if (lexer_.Token() == kKuvTokenNull) {
        auto element = Make<CKuvNullSpec>(&CKuvNodeFactory::CreateNullSpec);
        lexer_.NextToken();
        info.SetAll();
        info.SetIsNull(1);
        return element;
    }
    return ParseValueExpr(info);
}
