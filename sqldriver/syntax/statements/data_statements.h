// The statements that change the rows of one table: the SET clause and its list, DELETE and
// UPDATE in their positioned and searched forms, INSERT, and the single-row SELECT. They hold
// their parts and print themselves; DELETE, UPDATE and INSERT prepare through the context's
// planner into plans that run them (data_statement_prepare.cpp).
#pragma once

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/syntax/list_node.h"
#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/syntax/statement_node.h"
#include "sqldriver/syntax/statements/owned_parts.h"
#include "sqldriver/syntax/values/kind_of.h"

class CKuvColumnNameList;
class CKuvQuerySpec;
class CKuvTableName;
class CKuvTargetList;

// column=value, no blanks around "=". The value is a value expression, NULL or DEFAULT.
class CKuvSetClause
    : public CKuvKindOf<CKuvSetClause, kKuvNodeSetClause, CKuvOwnedParts<1, CKuvNode>> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    void SetParts(const CKuvIdentifier& column, CKuvNode* value);
    const CKuvIdentifier& GetColumnName() const { return column_; }
    CKuvNode* GetValue() const { return Part(0); }

  private:
    CKuvIdentifier column_;
};

// The SET clauses joined by ", ".
class CKuvSetClauseList : public CKuvListKind<CKuvSetClauseList, kKuvNodeSetClauseList> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    // 1 when no column is assigned twice (also without a list), else 0.
    int HasNoDuplicates() const;
    CKuvSetClause* GetClause(int i) const;
};

// DELETE [FROM table] WHERE CURRENT OF cursor; the table may be absent.
class CKuvDeletePositioned
    : public CKuvKindOf<CKuvDeletePositioned, kKuvNodeDeletePositioned,
                        CKuvOwnedParts<1, CKuvStatementNode>> {
  public:
    int StatementCode() const override { return kKuvStatementDeletePositioned; }
    int IsDataStatement() const override { return 1; }
    CKuvNode* PrepareStatement(CKuvPrepareContext& context) override;
    int PrintSql(CKuvUcStr& out) override;
    void SetParts(CKuvTableName* table, const CKuvIdentifier& cursor);
    CKuvTableName* GetTableName() const;
    const CKuvIdentifier& GetCursorName() const { return cursor_; }

  private:
    CKuvIdentifier cursor_;
};

class CKuvDeleteSearched
    : public CKuvKindOf<CKuvDeleteSearched, kKuvNodeDeleteSearched, CKuvSearchedStatement> {
  public:
    int StatementCode() const override { return kKuvStatementDeleteSearched; }
    CKuvNode* PrepareStatement(CKuvPrepareContext& context) override;
    int PrintSql(CKuvUcStr& out) override;  // "DELETE FROM " table [" WHERE " condition]
    void SetParts(CKuvTableName* table, CKuvNode* condition) {
        SetTableAndCondition(table, condition);
    }
};

// UPDATE [table] SET clauses WHERE CURRENT OF cursor; the table may be absent.
class CKuvUpdatePositioned
    : public CKuvKindOf<CKuvUpdatePositioned, kKuvNodeUpdatePositioned,
                        CKuvOwnedParts<2, CKuvStatementNode>> {
  public:
    int StatementCode() const override { return kKuvStatementUpdatePositioned; }
    int IsDataStatement() const override { return 1; }
    CKuvNode* PrepareStatement(CKuvPrepareContext& context) override;
    int PrintSql(CKuvUcStr& out) override;
    void SetParts(CKuvTableName* table, CKuvSetClauseList* clauses, const CKuvIdentifier& cursor);
    CKuvTableName* GetTableName() const;
    CKuvSetClauseList* GetSetClauses() const;
    const CKuvIdentifier& GetCursorName() const { return cursor_; }

  private:
    CKuvIdentifier cursor_;
};

class CKuvUpdateSearched
    : public CKuvKindOf<CKuvUpdateSearched, kKuvNodeUpdateSearched,
                        CKuvOwnedParts<1, CKuvSearchedStatement>> {
  public:
    int StatementCode() const override { return kKuvStatementUpdateSearched; }
    // "UPDATE " table " SET " clauses [" WHERE " condition]
    CKuvNode* PrepareStatement(CKuvPrepareContext& context) override;
    int PrintSql(CKuvUcStr& out) override;
    void SetParts(CKuvTableName* table, CKuvSetClauseList* clauses, CKuvNode* condition);
    CKuvSetClauseList* GetSetClauses() const;
};

// INSERT INTO table [(columns)] query, or DEFAULT VALUES without columns and query.
class CKuvInsert
    : public CKuvKindOf<CKuvInsert, kKuvNodeInsert, CKuvOwnedParts<3, CKuvStatementNode>> {
  public:
    int StatementCode() const override { return kKuvStatementInsert; }
    int IsDataStatement() const override { return 1; }
    CKuvNode* PrepareStatement(CKuvPrepareContext& context) override;
    int PrintSql(CKuvUcStr& out) override;
    void SetParts(CKuvTableName* table, CKuvColumnNameList* columns, CKuvNode* query);
    CKuvTableName* GetTableName() const;
    CKuvColumnNameList* GetColumns() const;
    CKuvNode* GetQuery() const { return Part(2); }
};

// SELECT [DISTINCT] list INTO targets table-expression.
class CKuvSelectInto
    : public CKuvKindOf<CKuvSelectInto, kKuvNodeSelectInto, CKuvOwnedParts<2, CKuvStatementNode>> {
  public:
    int StatementCode() const override { return kKuvStatementSelectInto; }
    int IsDataStatement() const override { return 1; }
    int PrintSql(CKuvUcStr& out) override;
    // Prepared by the context's planner (select_into.cpp).
    CKuvNode* PrepareStatement(CKuvPrepareContext& context) override;
    void SetParts(CKuvTargetList* targets, CKuvQuerySpec* query);
    CKuvTargetList* GetTargets() const;
    CKuvQuerySpec* GetQuerySpec() const;
};
