// The dialect's name nodes: qualified names, table names and column references.
#pragma once

#include "sqldriver/syntax/column_ref.h"
#include "sqldriver/syntax/table_name.h"

// The full form: catalog, schema (else the connection's current schema), name.
class CKuvSqlSrvQualifiedName : public CKuvQualifiedName {
  public:
    CKuvSqlSrvQualifiedName* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};

// The qualified name in full form. A link name is unsupported and never printed: this back end
// sends every statement to its own server, and the link may carry "server/user/password".
class CKuvSqlSrvTableName : public CKuvTableName {
  public:
    CKuvSqlSrvTableName* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};

// The qualifier in plain form (no current schema) and ".", the column name, the COLLATE clause.
class CKuvSqlSrvColumnRef : public CKuvColumnRef {
  public:
    CKuvSqlSrvColumnRef* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};
