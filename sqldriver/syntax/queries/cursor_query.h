// The cursor query, the statement of a query: a query expression, an optional ORDER BY
// and an optional FOR READ ONLY / FOR UPDATE clause. They hold their parts and print
// themselves; their preparing into a cursor plan comes with the query evaluation (until then
// the node defaults answer 2560).
#pragma once

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/syntax/list_node.h"
#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/syntax/statement_node.h"
#include "sqldriver/syntax/values/kind_of.h"

class CKuvCollateClause;
class CKuvColumnNameList;

// One sort key: a result column by name or by number, an optional COLLATE clause and the
// direction.
class CKuvSortSpec : public CKuvKindOf<CKuvSortSpec, kKuvNodeSortSpec, CKuvNode> {
  public:
    CKuvSortSpec() = default;
    CKuvSortSpec(const CKuvSortSpec& other);  // clones the COLLATE clause
    ~CKuvSortSpec() override;
    // The name, or the number; then the COLLATE clause; then " ASC" (direction 1) or " DESC".
    int PrintSql(CKuvUcStr& out) override;

    void SetColumnName(const CKuvIdentifier& name) { column_name_ = name; }
    // The key's result column by name; empty when a number is used.
    const CKuvIdentifier& GetColumnName() const { return column_name_; }
    void SetColumnNumber(int number) { column_number_ = number; }
    // The key's result column by its number from 1; -1 when a name is used.
    int GetColumnNumber() const { return column_number_; }
    void SetDirection(int direction) { direction_ = direction; }
    // 1 ascending, -1 descending.
    int GetDirection() const { return direction_; }
    // Takes `collate` over; the clause held before is not deleted.
    void SetCollate(CKuvCollateClause* collate) { collate_ = collate; }
    CKuvCollateClause* GetCollate() const { return collate_; }

  private:
    CKuvIdentifier column_name_;
    int column_number_ = -1;
    int direction_ = 1;
    CKuvCollateClause* collate_ = nullptr;
};

// ORDER BY: the list of sort keys, " ORDER BY " and the keys joined by ", "; nothing
// without a list.
class CKuvOrderBy : public CKuvListKind<CKuvOrderBy, kKuvNodeOrderBy> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    // The number of sort keys, and key i (null past the end).
    int GetCount() const { return Degree(); }
    CKuvSortSpec* GetSortSpec(int i) const;
};

// FOR READ ONLY (mode 0) or FOR UPDATE [OF columns] (mode 1).
class CKuvUpdatabilityClause
    : public CKuvKindOf<CKuvUpdatabilityClause, kKuvNodeUpdatabilityClause, CKuvNode> {
  public:
    CKuvUpdatabilityClause() = default;
    CKuvUpdatabilityClause(const CKuvUpdatabilityClause& other);  // clones the columns
    ~CKuvUpdatabilityClause() override;
    // " FOR READ ONLY" for mode 0; otherwise " FOR UPDATE ", then "OF " and the columns.
    int PrintSql(CKuvUcStr& out) override;

    void SetMode(int mode) { mode_ = mode; }
    int GetMode() const { return mode_; }  // -1 until set
    // Takes `columns` over; the list held before is not deleted.
    void SetColumns(CKuvColumnNameList* columns) { columns_ = columns; }
    CKuvColumnNameList* GetColumns() const { return columns_; }

  private:
    CKuvColumnNameList* columns_ = nullptr;
    int mode_ = -1;
};

class CKuvCursorSpec : public CKuvKindOf<CKuvCursorSpec, kKuvNodeCursorSpec, CKuvStatementNode> {
  public:
    CKuvCursorSpec() = default;
    CKuvCursorSpec(const CKuvCursorSpec& other);  // clones the three parts
    ~CKuvCursorSpec() override;
    int StatementCode() const override { return kKuvStatementCursorSpec; }
    int IsDataStatement() const override { return 1; }
    // The query expression, then the ORDER BY, then the updatability clause.
    int PrintSql(CKuvUcStr& out) override;
    // The cursor plan (through the context's planner).
    CKuvNode* PrepareStatement(CKuvPrepareContext& context) override;

    // Takes the parts over (either of the last two may be null); the parts held before are not
    // deleted.
    void SetParts(CKuvNode* query, CKuvOrderBy* order_by, CKuvUpdatabilityClause* updatability);
    CKuvNode* GetQueryExpr() const { return query_; }
    CKuvOrderBy* GetOrderBy() const { return order_by_; }
    CKuvUpdatabilityClause* GetUpdatability() const { return updatability_; }

  private:
    CKuvNode* query_ = nullptr;
    CKuvOrderBy* order_by_ = nullptr;
    CKuvUpdatabilityClause* updatability_ = nullptr;
};
