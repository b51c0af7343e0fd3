// The dialect's GRANT and REVOKE.
#include "sqldriver/sqlserver/sqlsrv_dialect_privileges.h"

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/sqlserver/sqlsrv_dialect.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/statements/drop_statements.h"
#include "sqldriver/syntax/table_name.h"

namespace {

// The object kind that AppendObject accepts; a GRANT or REVOKE on another kind is marked
// unsupported.
constexpr int kTableObject = 1;
// The first action code without a word in kActionWords: codes 1 to 5 index its five entries, so a
// word added there has to move this bound too.
constexpr int kUsagePrivilege = 6;

// The privileges: " ALL " for ALL PRIVILEGES, else each action with its columns, joined by ", ".
// USAGE (of a domain or a set) is unsupported.
void AppendPrivileges(CKuvUcStr& out, const CKuvPrivilegeList* privileges) {
    static const char* const kActionWords[] = {"SELECT", "DELETE", "INSERT", "UPDATE",
                                               "REFERENCES"};
    // A missing privilege node and a node without a list are both read as ALL PRIVILEGES.
    if (!privileges || !privileges->GetList()) {
        out.Append(" ALL ");
        return;
    }
    for (int i = 0; i < privileges->Degree(); ++i) {
        const auto* privilege = dynamic_cast<const CKuvPrivilege*>(privileges->GetItem(i));
        // An item that is not a CKuvPrivilege gets action 0, which the range test below rejects,
        // so `privilege` is not null once that test is passed.
        const int action = privilege ? privilege->GetAction() : 0;
        if (i > 0) out.Append(", ");
        // The separator is already out, so a refused action leaves a gap between commas. The loop
        // goes on, and the flag keeps the text from being run.
        if (action < 1 || action >= kUsagePrivilege) {
            KuvSqlSrvMarkUnsupported();
            continue;
        }
        // Codes start at 1 and the array at 0: action 3 takes kActionWords[2], INSERT.
        out.Append(kActionWords[action - 1]);
        if (!privilege->GetColumns()) continue;
        // The columns belong to this one action, as in SELECT (a, b), UPDATE.
        out.Append(" (");
        KuvSqlSrvPrintNameList(out, privilege->GetColumns());
        out.Append(")");
    }
}

// " ON " and the object: a table's name; any other kind unsupported and nothing printed.
void AppendObject(CKuvUcStr& out, const CKuvObjectName* object) {
    out.Append(" ON ");
    if (!object || object->GetObjectKind() != kTableObject || !object->GetName()) {
        KuvSqlSrvMarkUnsupported();
        return;
    }
    // The full form names the connection's current schema when the statement gives none, so the
    // privilege applies to the object in that schema.
    KuvSqlSrvPrintQualifiedName(out, *object->GetName(), true);
}

// `keyword` and the grantees joined by ", ", PUBLIC as "public".
void AppendGrantees(CKuvUcStr& out, const char* keyword, const CKuvGranteeList* grantees) {
    out.Append(keyword);
    // With a null list the keyword stands alone, with no name after it.
    for (int i = 0; grantees && i < grantees->Degree(); ++i) {
        if (i > 0) out.Append(", ");
        const auto* grantee = dynamic_cast<const CKuvIdentifier*>(grantees->GetItem(i));
        if (grantee) {
            KuvSqlSrvPrintIdentifier(out, *grantee);
        } else {
            out.Append("public");
        }
    }
}

}  // namespace

CKuvNode* CKuvSqlSrvGrant::Clone() const {
    return new CKuvSqlSrvGrant(*this);
}

int CKuvSqlSrvGrant::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append(" GRANT ");
        AppendPrivileges(out, GetPrivileges());
        AppendObject(out, GetObject());
        AppendGrantees(out, " TO ", GetGrantees());
        // Comes last, after the grantees, where Transact-SQL expects it.
        if (GetGrantOption() == 1) out.Append(" WITH GRANT OPTION ");
    });
}

CKuvNode* CKuvSqlSrvGrant::PrepareStatement(CKuvPrepareContext&) {
    // The context is not used: preparing gives a new copy of the node, and names are completed
    // with the current schema when that copy is printed.
    return Clone();
}

CKuvNode* CKuvSqlSrvRevoke::Clone() const {
    return new CKuvSqlSrvRevoke(*this);
}

int CKuvSqlSrvRevoke::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        // The printed text has no trace of the option, so without the flag a request to withdraw
        // the grant option would run as a revoke of the privilege itself.
        if (GetGrantOptionFor() == 1) KuvSqlSrvMarkUnsupported();
        // Behaviour 0, like a missing node, means that none was asked for; any other value is
        // marked, since the text below does not show it.
        if (GetBehavior() && GetBehavior()->GetBehavior() != 0) KuvSqlSrvMarkUnsupported();
        out.Append(" REVOKE ");
        AppendPrivileges(out, GetPrivileges());
        AppendObject(out, GetObject());
        AppendGrantees(out, " FROM ", GetGrantees());
    });
}

CKuvNode* CKuvSqlSrvRevoke::PrepareStatement(CKuvPrepareContext&) {
    // As for GRANT, a plain copy that takes nothing from the context.
    return Clone();
}
