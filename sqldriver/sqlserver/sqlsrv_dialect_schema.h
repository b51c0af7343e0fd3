// The dialect's schema statements and their parts: column definitions, ALTER TABLE, CREATE VIEW,
// DROP VIEW and the drop behaviour. The statements prepare as a clone of themselves, since the
// server checks them when they run.
#pragma once

#include "sqldriver/syntax/statements/alter_and_privileges.h"
#include "sqldriver/syntax/statements/drop_statements.h"
#include "sqldriver/syntax/statements/schema_definitions.h"
#include "sqldriver/syntax/statements/table_definition.h"

// The name, " ", the type, then " NOT NULL" or " NULL". A DEFAULT other than NULL, a COLLATE
// clause and every constraint but NOT NULL (with no attributes) are unsupported and not printed.
class CKuvSqlSrvColumnDef : public CKuvColumnDef {
  public:
    CKuvNode* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};

// "ALTER TABLE ", the name, " ADD " before a column definition, then the action; DROP COLUMN is
// unsupported.
class CKuvSqlSrvAlterTable : public CKuvAlterTable {
  public:
    CKuvNode* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
    CKuvNode* PrepareStatement(CKuvPrepareContext& context) override;
};

// "CREATE VIEW ", the name, its columns in parentheses, " AS ", the query, and " WITH CHECK
// OPTION" for a cascaded check option (Transact-SQL's only kind, written without the word); a
// LOCAL check option is unsupported.
class CKuvSqlSrvCreateView : public CKuvCreateView {
  public:
    CKuvNode* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
    CKuvNode* PrepareStatement(CKuvPrepareContext& context) override;
};

// " ": Transact-SQL knows neither CASCADE nor RESTRICT.
class CKuvSqlSrvDropBehavior : public CKuvDropBehavior {
  public:
    CKuvNode* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};

// "CREATE [UNIQUE] INDEX ", the index name in plain form (an index is named within its table, so
// it never takes the current schema), " ON ", the table, and its columns in parentheses.
class CKuvSqlSrvCreateIndex : public CKuvCreateIndex {
  public:
    CKuvNode* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};

// Printed as the base prints it.
class CKuvSqlSrvDropView : public CKuvDropView {
  public:
    CKuvNode* Clone() const override;
    CKuvNode* PrepareStatement(CKuvPrepareContext& context) override;
};
