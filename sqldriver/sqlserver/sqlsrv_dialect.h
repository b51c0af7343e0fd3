// What the Transact-SQL dialect nodes share: the connection their printing reports to, and how
// they print names.
//
// A node finds its connection through the calling thread's current request context (its
// back-end data); printing outside a request of this back end prints the same text and reports
// nothing. A construct Transact-SQL cannot express sets the connection's unsupported flag, which
// the next execution or preparation turns into 2560.
//
// Names: a regular identifier prints bare, a delimited one as [text] with every "]" doubled, so
// that "t; drop table u" names one object. A delimited identifier or character literal whose
// text holds the parameter marker is unsupported, so client data is never taken for a
// parameter.
#pragma once

class CKuvColumnNameList;
class CKuvIdentifier;
class CKuvQualifiedName;
class CKuvSqlSrvConnection;
class CKuvUcStr;

// Sets the unsupported flag of the current request's connection.
void KuvSqlSrvMarkUnsupported();

// 1 when `text` holds the parameter marker, as printed units or in its native form.
int KuvSqlSrvHoldsMarker(const CKuvUcStr& text);

// Appends `name` as the dialect prints an identifier.
void KuvSqlSrvPrintIdentifier(CKuvUcStr& out, const CKuvIdentifier& name);

// Appends the names of `names` joined by ", " (nothing for null).
void KuvSqlSrvPrintNameList(CKuvUcStr& out, const CKuvColumnNameList* names);

// Appends `name`: the catalog and "." when there is one; the schema, or with
// `with_current_schema` the connection's current schema when there is none; then "." when
// anything was printed before, and the name. A catalog without a schema gives "cat..name".
void KuvSqlSrvPrintQualifiedName(CKuvUcStr& out, const CKuvQualifiedName& name,
                                 bool with_current_schema);
