// The dialect's query parts.
#include "sqldriver/sqlserver/sqlsrv_dialect_queries.h"

#include <cstdio>

#include "sqldriver/sqlserver/sqlsrv_dialect.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/values/string_nodes.h"
#include "sqldriver/syntax/table_name.h"

namespace {

// " " and the correlation name, then its derived columns in parentheses; nothing without a name.
void AppendCorrelationName(CKuvUcStr& out, const CKuvCorrelatedRef& reference) {
    if (reference.GetCorrelationName().Text().Length() == 0) return;
    out.Append(" ");
    KuvSqlSrvPrintIdentifier(out, reference.GetCorrelationName());
    // The list needs the name before it: name x with columns a and b gives " x(a, b)", and without
    // columns " x" is the whole text.
    if (!reference.GetDerivedColumns()) return;
    out.Append("(");
    KuvSqlSrvPrintNameList(out, reference.GetDerivedColumns());
    out.Append(")");
}

}  // namespace

CKuvNode* CKuvSqlSrvSortSpec::Clone() const {
    return new CKuvSqlSrvSortSpec(*this);
}

int CKuvSqlSrvSortSpec::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        // A number of 0 or more means a sort by position, so ORDER BY 2 prints 2; a negative one
        // means that the key is a column name.
        if (GetColumnNumber() >= 0) {
            // Room for an int in decimal: at most ten digits, besides the terminating zero.
            char number[16];
            std::snprintf(number, sizeof number, "%d", GetColumnNumber());
            out.Append(number);
        } else {
            KuvSqlSrvPrintIdentifier(out, GetColumnName());
        }
        // COLLATE has to stand between the key and the direction in Transact-SQL.
        if (GetCollate()) GetCollate()->PrintSql(out);
        // Direction 1 is ascending, the server's default, and needs no word; any other value sorts
        // descending.
        if (GetDirection() != 1) out.Append(" DESC");
    });
}

CKuvNode* CKuvSqlSrvTableRef::Clone() const {
    return new CKuvSqlSrvTableRef(*this);
}

int CKuvSqlSrvTableRef::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        // The name prints through its own node, so the current schema and the check for a link
        // name come from that node's class.
        if (GetTableName()) GetTableName()->PrintSql(out);
        AppendCorrelationName(out, *this);
    });
}

CKuvNode* CKuvSqlSrvDerivedTable::Clone() const {
    return new CKuvSqlSrvDerivedTable(*this);
}

int CKuvSqlSrvDerivedTable::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        CKuvNode* subquery = GetSubquery();
        // A node of the subquery kind gets no parentheses here; a different one, such as a joined
        // table, gets them so that the correlation name applies to the whole of it.
        const bool wrap = subquery && subquery->Kind() != kKuvNodeSubquery;
        if (wrap) out.Append("(");
        if (subquery) subquery->PrintSql(out);
        if (wrap) out.Append(")");
        // Follows the closing parenthesis, since the name and its columns belong to the derived
        // table and not to anything inside it.
        AppendCorrelationName(out, *this);
    });
}

CKuvNode* CKuvSqlSrvAllColumns::Clone() const {
    return new CKuvSqlSrvAllColumns(*this);
}

int CKuvSqlSrvAllColumns::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        // After FROM t x the text must be x.*; the full form could put the current schema in front
        // and name no table of the list.
        if (GetQualifier()) KuvSqlSrvPrintQualifiedName(out, *GetQualifier(), false);
        out.Append(".*");
    });
}

CKuvNode* CKuvSqlSrvDerivedColumn::Clone() const {
    return new CKuvSqlSrvDerivedColumn(*this);
}

int CKuvSqlSrvDerivedColumn::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        if (GetValue()) GetValue()->PrintSql(out);
        // An empty alias means that none was given; the value then stands alone, without a
        // dangling " AS ".
        if (GetAlias().Text().Length() == 0) return;
        out.Append(" AS ");
        KuvSqlSrvPrintIdentifier(out, GetAlias());
    });
}

CKuvNode* CKuvSqlSrvUpdatabilityClause::Clone() const {
    return new CKuvSqlSrvUpdatabilityClause(*this);
}

int CKuvSqlSrvUpdatabilityClause::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        // Mode 0 leaves `out` unchanged, so the query's text simply ends before this clause.
        if (GetMode() == 0) return;
        out.Append(" FOR BROWSE");
        if (!GetColumns()) return;
        out.Append(" OF ");
        KuvSqlSrvPrintNameList(out, GetColumns());
    });
}
