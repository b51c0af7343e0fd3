// The dialect's query parts: sort keys, table references, derived tables and columns, and the
// updatability clause.
#pragma once

#include "sqldriver/syntax/queries/cursor_query.h"
#include "sqldriver/syntax/queries/select_query.h"
#include "sqldriver/syntax/queries/table_refs.h"

// The column name or number, the COLLATE clause, " DESC" when descending.
class CKuvSqlSrvSortSpec : public CKuvSortSpec {
  public:
    CKuvNode* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};

// The table name, then " " and the correlation name with its derived columns in parentheses.
class CKuvSqlSrvTableRef : public CKuvTableRef {
  public:
    CKuvNode* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};

// The subquery (a joined table in parentheses), " ", the correlation name and its columns.
class CKuvSqlSrvDerivedTable : public CKuvDerivedTable {
  public:
    CKuvNode* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};

// qualifier.*: the qualifier in plain form, as a column reference's, since it names a table of
// the FROM list (a correlation name as well as a table).
class CKuvSqlSrvAllColumns : public CKuvAllColumns {
  public:
    CKuvNode* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};

// The value, then " AS " and the name when there is one.
class CKuvSqlSrvDerivedColumn : public CKuvDerivedColumn {
  public:
    CKuvNode* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};

// FOR READ ONLY prints nothing; FOR UPDATE " FOR BROWSE", then " OF " and the columns.
class CKuvSqlSrvUpdatabilityClause : public CKuvUpdatabilityClause {
  public:
    CKuvNode* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};
