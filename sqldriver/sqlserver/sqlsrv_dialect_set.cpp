// The dialect's SET forms.
#include "sqldriver/sqlserver/sqlsrv_dialect_set.h"

#include <string>

#include "sqldriver/sqlserver/sqlsrv_connection.h"
#include "sqldriver/sqlserver/sqlsrv_dialect.h"
#include "sqldriver/sqlserver/sqlsrv_names.h"
#include "sqldriver/syntax/literal.h"
#include "sqldriver/types/value.h"

namespace {

// Prints `keywords` and records the target of `statement` on the connection.
int PrintSetTarget(CKuvUcStr& out, const CKuvSetStatement& statement, const char* keywords) {
    // The name itself never enters `out`. It travels through the connection: ExecuteImmediate
    // passes the recorded target to Execute in place of the printed text when the statement code
    // is SET CATALOG or SET SCHEMA.
    return KuvPrintSql(out, [&] {
        out.Append(keywords);
        CKuvSqlSrvConnection* connection = KuvSqlSrvCurrentConnection();
        // Without a connection there is nowhere to record the target, yet the keywords are still
        // printed.
        if (!connection) return;
        std::string target;
        const CKuvNode* value = statement.GetValue();
        if (value && value->Kind() == kKuvNodeLiteral) {
            const CKuvValue* literal = static_cast<const CKuvLiteral*>(value)->GetValue();
            CKuvUcStr text;
            // A NULL literal leaves the text empty, and so the target too.
            if (literal && !literal->IsNull()) literal->GetString(text);
            if (KuvSqlSrvHoldsMarker(text)) KuvSqlSrvMarkUnsupported();
            target = KuvSqlSrvNative(text);
        }
        // Runs for literals and for other values alike, so a target left by an earlier statement
        // is always replaced.
        connection->SetTargetName(std::move(target));
    });
}

}  // namespace

CKuvNode* CKuvSqlSrvSetClause::Clone() const {
    return new CKuvSqlSrvSetClause(*this);
}

int CKuvSqlSrvSetClause::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        KuvSqlSrvPrintIdentifier(out, GetColumnName());
        // A clause without a value ends after the "=".
        out.Append("=");
        if (GetValue()) GetValue()->PrintSql(out);
    });
}

CKuvNode* CKuvSqlSrvSetCatalog::Clone() const {
    return new CKuvSqlSrvSetCatalog(*this);
}

int CKuvSqlSrvSetCatalog::PrintSql(CKuvUcStr& out) {
    return PrintSetTarget(out, *this, "SET CATALOG");
}

CKuvNode* CKuvSqlSrvSetSchema::Clone() const {
    return new CKuvSqlSrvSetSchema(*this);
}

int CKuvSqlSrvSetSchema::PrintSql(CKuvUcStr& out) {
    return PrintSetTarget(out, *this, "SET SCHEMA");
}
