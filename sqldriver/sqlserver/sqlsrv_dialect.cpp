// The connection and the names of the dialect's printing.
#include "sqldriver/sqlserver/sqlsrv_dialect.h"

#include <string>

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/sqlserver/sqlsrv_connection.h"
#include "sqldriver/sqlserver/sqlsrv_names.h"
#include "sqldriver/sqlserver/sqlsrv_parameters.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/table_name.h"

namespace {

// A part of length 0 counts as not given; the qualified-name printing tests catalog, schema and
// name this way.
bool IsEmpty(const CKuvIdentifier& name) {
    return name.Text().Length() == 0;
}

}  // namespace

void KuvSqlSrvMarkUnsupported() {
    // Setting the flag does not stop the caller, whose printing goes on and may leave incomplete
    // text behind.
    if (CKuvSqlSrvConnection* connection = KuvSqlSrvCurrentConnection()) {
        connection->SetUnsupported();
    }
}

int KuvSqlSrvHoldsMarker(const CKuvUcStr& text) {
    if (text.Find(KuvSqlSrvMarkerUnits()) >= 0) return 1;
    // The second search catches a marker that appears only once the text is in its native form.
    // The marker is built with its explicit size, so a zero byte in it would not cut it short.
    const std::string native = KuvSqlSrvNative(text);
    return native.find(std::string(kKuvSqlSrvMarker, kKuvSqlSrvMarkerSize)) != std::string::npos;
}

void KuvSqlSrvPrintIdentifier(CKuvUcStr& out, const CKuvIdentifier& name) {
    const CKuvUcStr& text = name.Text();
    if (!name.IsDelimited()) {
        out.AppendStr(text);
        return;
    }
    if (KuvSqlSrvHoldsMarker(text)) KuvSqlSrvMarkUnsupported();
    out.AppendChar(u'[');
    for (int i = 0; i < text.Length(); ++i) {
        const char16_t unit = text.Data()[i];
        // The text a]b prints as [a]]b]; undoubled, its "]" would end the name early and the rest
        // would be read as SQL.
        if (unit == u']') out.AppendChar(u']');
        out.AppendChar(unit);
    }
    out.AppendChar(u']');
}

void KuvSqlSrvPrintNameList(CKuvUcStr& out, const CKuvColumnNameList* names) {
    if (!names) return;
    for (int i = 0; i < names->GetCount(); ++i) {
        if (i > 0) out.Append(", ");
        if (const CKuvIdentifier* name = names->GetName(i)) KuvSqlSrvPrintIdentifier(out, *name);
    }
}

void KuvSqlSrvPrintQualifiedName(CKuvUcStr& out, const CKuvQualifiedName& name,
                                 bool with_current_schema) {
    // `out` may already hold statement text, so the test for the last "." compares with this
    // length and not with 0.
    const int start = out.Length();
    if (!IsEmpty(name.GetCatalog())) {
        KuvSqlSrvPrintIdentifier(out, name.GetCatalog());
        out.Append(".");
    }
    // Null when the caller wants the plain form or there is no current connection; both then print
    // no schema in place of a missing one.
    const CKuvSqlSrvConnection* connection =
        with_current_schema ? KuvSqlSrvCurrentConnection() : nullptr;
    if (!IsEmpty(name.GetSchema())) {
        KuvSqlSrvPrintIdentifier(out, name.GetSchema());
    } else if (connection && !IsEmpty(connection->CurrentSchema())) {
        KuvSqlSrvPrintIdentifier(out, connection->CurrentSchema());
    }
    if (IsEmpty(name.GetName())) return;
    // With catalog cat, no schema, name t and current schema dbo this gives cat.dbo.t; in plain
    // form the catalog's own "." is followed by this one, giving cat..t.
    if (out.Length() > start) out.Append(".");
    KuvSqlSrvPrintIdentifier(out, name.GetName());
}
