// The dialect's schema statements.
#include "sqldriver/sqlserver/sqlsrv_dialect_schema.h"

#include "sqldriver/sqlserver/sqlsrv_dialect.h"
#include "sqldriver/syntax/statements/constraint_nodes.h"

namespace {

// Whether every constraint of `column` is a plain NOT NULL; `not_null` tells whether there is
// one.
bool OnlyNotNull(const CKuvColumnDef& column, bool& not_null) {
    // A column without constraints leaves this false and returns true, which the caller prints as
    // NULL.
    not_null = false;
    for (int i = 0; i < column.ConstraintCount(); ++i) {
        const CKuvConstraintDef* constraint = column.GetConstraint(i);
        const CKuvNode* body = constraint ? constraint->GetBody() : nullptr;
        // A constraint without a body, of another kind, or with attributes ends the scan. not_null
        // keeps what earlier constraints set, so after NOT NULL and then a CHECK the result is
        // false with not_null true.
        if (!body || body->Kind() != kKuvNodeNotNullSpec || constraint->GetAttrs()) return false;
        not_null = true;
    }
    return true;
}

}  // namespace

CKuvNode* CKuvSqlSrvColumnDef::Clone() const {
    return new CKuvSqlSrvColumnDef(*this);
}

int CKuvSqlSrvColumnDef::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        KuvSqlSrvPrintIdentifier(out, GetColumnName());
        out.Append(" ");
        if (GetType()) GetType()->PrintSql(out);
        // DEFAULT NULL can be left out without a mark, because a column without a default gets
        // NULL anyway.
        if (GetDefault() && GetDefault()->Kind() != kKuvNodeNullSpec) KuvSqlSrvMarkUnsupported();
        if (GetCollationName()) KuvSqlSrvMarkUnsupported();
        bool not_null = false;
        if (!OnlyNotNull(*this, not_null)) KuvSqlSrvMarkUnsupported();
        // NULL is spelled out because SQL Server otherwise decides the nullability of a new column
        // from session and database settings.
        out.Append(not_null ? " NOT NULL" : " NULL");
    });
}

CKuvNode* CKuvSqlSrvAlterTable::Clone() const {
    return new CKuvSqlSrvAlterTable(*this);
}

int CKuvSqlSrvAlterTable::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append("ALTER TABLE ");
        if (GetName()) GetName()->PrintSql(out);
        CKuvNode* action = GetAction();
        if (!action) return;
        // Transact-SQL adds a column with ADD alone, without the word COLUMN.
        if (action->Kind() == kKuvNodeColumnDef) out.Append(" ADD ");
        if (action->Kind() == kKuvNodeDropColumn) KuvSqlSrvMarkUnsupported();
        action->PrintSql(out);
    });
}

// The context goes unused, so preparing looks nothing up; the result is a new node, separate from
// this one.
CKuvNode* CKuvSqlSrvAlterTable::PrepareStatement(CKuvPrepareContext&) {
    return Clone();
}

CKuvNode* CKuvSqlSrvCreateView::Clone() const {
    return new CKuvSqlSrvCreateView(*this);
}

int CKuvSqlSrvCreateView::PrintSql(CKuvUcStr& out) {
    constexpr int kCascaded = 1;
    return KuvPrintSql(out, [&] {
        out.Append("CREATE VIEW ");
        if (GetName()) GetName()->PrintSql(out);
        if (GetColumns()) {
            out.Append(" (");
            KuvSqlSrvPrintNameList(out, GetColumns());
            out.Append(")");
        }
        out.Append(" AS ");
        if (GetQuery()) GetQuery()->PrintSql(out);
        // 0 means no check option and adds nothing, 1 prints the clause, and any other value is
        // marked.
        if (GetCheckOption() == kCascaded) {
            out.Append(" WITH CHECK OPTION");
        } else if (GetCheckOption() != 0) {
            KuvSqlSrvMarkUnsupported();
        }
    });
}

CKuvNode* CKuvSqlSrvCreateView::PrepareStatement(CKuvPrepareContext&) {
    return Clone();
}

CKuvNode* CKuvSqlSrvCreateIndex::Clone() const {
    return new CKuvSqlSrvCreateIndex(*this);
}

int CKuvSqlSrvCreateIndex::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        // A value other than exactly 1 prints the plain form.
        out.Append(GetUnique() == 1 ? "CREATE UNIQUE INDEX " : "CREATE INDEX ");
        if (GetName()) KuvSqlSrvPrintQualifiedName(out, *GetName(), false);
        out.Append(" ON ");
        if (GetTableName()) GetTableName()->PrintSql(out);
        out.Append(" (");
        KuvSqlSrvPrintNameList(out, GetColumns());
        out.Append(")");
    });
}

CKuvNode* CKuvSqlSrvDropBehavior::Clone() const {
    return new CKuvSqlSrvDropBehavior(*this);
}

int CKuvSqlSrvDropBehavior::PrintSql(CKuvUcStr& out) {
    // The space stands where the keyword would be, so the text is the same whichever behaviour the
    // statement named.
    out.Append(" ");
    return 1;
}

CKuvNode* CKuvSqlSrvDropView::Clone() const {
    return new CKuvSqlSrvDropView(*this);
}

CKuvNode* CKuvSqlSrvDropView::PrepareStatement(CKuvPrepareContext&) {
    return Clone();
}
