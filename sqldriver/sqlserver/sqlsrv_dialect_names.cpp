// The dialect's name nodes.
#include "sqldriver/sqlserver/sqlsrv_dialect_names.h"

#include "sqldriver/sqlserver/sqlsrv_dialect.h"

CKuvSqlSrvQualifiedName* CKuvSqlSrvQualifiedName::Clone() const {
    // The return type is the class itself, so a caller holding this type gets its copy without a
    // cast.
    return new CKuvSqlSrvQualifiedName(*this);
}

int CKuvSqlSrvQualifiedName::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { KuvSqlSrvPrintQualifiedName(out, *this, true); });
}

CKuvSqlSrvTableName* CKuvSqlSrvTableName::Clone() const {
    return new CKuvSqlSrvTableName(*this);
}

int CKuvSqlSrvTableName::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        // Printed straight from the qualified name in full form, so a missing schema is filled in
        // whatever class that node has.
        if (GetQualifiedName()) KuvSqlSrvPrintQualifiedName(out, *GetQualifiedName(), true);
        if (HasLinkName()) KuvSqlSrvMarkUnsupported();
    });
}

CKuvSqlSrvColumnRef* CKuvSqlSrvColumnRef::Clone() const {
    return new CKuvSqlSrvColumnRef(*this);
}

int CKuvSqlSrvColumnRef::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        if (GetQualifier()) {
            // A qualifier may be a correlation name. With current schema dbo, the full form would
            // turn x.c into dbo.x.c, which no longer names the x of the FROM list.
            KuvSqlSrvPrintQualifiedName(out, *GetQualifier(), false);
            out.Append(".");
        }
        KuvSqlSrvPrintIdentifier(out, GetColumnName());
        if (GetCollate()) GetCollate()->PrintSql(out);
    });
}
