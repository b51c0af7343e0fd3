// The dialect's SET forms: the SET clause of UPDATE, and SET CATALOG and SET SCHEMA, whose
// target the connection runs in place of the printed text.
#pragma once

#include "sqldriver/syntax/statements/data_statements.h"
#include "sqldriver/syntax/statements/session_statements.h"

// The column name, "=", the value.
class CKuvSqlSrvSetClause : public CKuvSetClause {
  public:
    CKuvNode* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};

// "SET CATALOG". A literal value's text becomes the connection's target name whole; a dynamic
// parameter empties it, so that execution takes the parameter's value.
class CKuvSqlSrvSetCatalog : public CKuvSetCatalog {
  public:
    CKuvNode* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};

// "SET SCHEMA", with the target as for SET CATALOG.
class CKuvSqlSrvSetSchema : public CKuvSetSchema {
  public:
    CKuvNode* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};
