// The table references of a FROM clause: a named table, a derived table (a subquery or a
// parenthesised join with a correlation name), a joined table standing as a reference, the FROM
// list, and the explicit table TABLE name (a query expression over a whole table). They hold
// their parts, print themselves and prepare through the context's planner.
#pragma once

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/syntax/list_node.h"
#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/values/kind_of.h"

class CKuvColumnNameList;
class CKuvTableName;

// The base of the references that a correlation name and a derived column list can follow.
class CKuvCorrelatedRef : public CKuvNode {
  public:
    CKuvCorrelatedRef() = default;
    CKuvCorrelatedRef(const CKuvCorrelatedRef& other);  // copies the name, clones the columns
    ~CKuvCorrelatedRef() override;

    const CKuvIdentifier& GetCorrelationName() const { return correlation_; }
    CKuvColumnNameList* GetDerivedColumns() const { return columns_; }

  protected:
    // Takes `columns` over; the list held before is not deleted.
    void SetCorrelation(const CKuvIdentifier& name, CKuvColumnNameList* columns);
    // " " and the correlation name when there is one, then "(" the derived columns ")".
    void AppendCorrelation(CKuvUcStr& out) const;

  private:
    CKuvIdentifier correlation_;
    CKuvColumnNameList* columns_ = nullptr;
};

// table-name [correlation [(columns)]].
class CKuvTableRef : public CKuvKindOf<CKuvTableRef, kKuvNodeTableRef, CKuvCorrelatedRef> {
  public:
    CKuvTableRef() = default;
    CKuvTableRef(const CKuvTableRef& other);  // clones the table name
    ~CKuvTableRef() override;
    int PrintSql(CKuvUcStr& out) override;
    // The table opened through the session, its row source and its columns (through the
    // context's planner).
    CKuvNode* PrepareTable(CKuvColumnList** columns, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;

    // Takes `table` and `columns` (either may be null) over; what was held is not deleted.
    void SetParts(CKuvTableName* table, const CKuvIdentifier& correlation,
                  CKuvColumnNameList* columns);
    CKuvTableName* GetTableName() const { return table_; }

  private:
    CKuvTableName* table_ = nullptr;
};

// A subquery, or a parenthesised joined table, with its correlation name [(columns)].
class CKuvDerivedTable
    : public CKuvKindOf<CKuvDerivedTable, kKuvNodeDerivedTable, CKuvCorrelatedRef> {
  public:
    CKuvDerivedTable() = default;
    CKuvDerivedTable(const CKuvDerivedTable& other);  // clones the subquery
    ~CKuvDerivedTable() override;
    // The subquery, " ", the correlation name, then "(" the derived columns ")". A joined table
    // in its place prints in parentheses, so that the text reads back as a derived table.
    int PrintSql(CKuvUcStr& out) override;
    // The subquery's rows through a row source of its own (through the context's planner).
    CKuvNode* PrepareTable(CKuvColumnList** columns, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;

    // Takes `subquery` and `columns` over; what was held is not deleted.
    void SetParts(CKuvNode* subquery, const CKuvIdentifier& correlation,
                  CKuvColumnNameList* columns);
    CKuvNode* GetSubquery() const { return subquery_; }

  private:
    CKuvNode* subquery_ = nullptr;
};

// A joined table standing where a table reference is expected.
class CKuvJoinedTableRef : public CKuvKindOf<CKuvJoinedTableRef, kKuvNodeJoinedTableRef, CKuvNode> {
  public:
    CKuvJoinedTableRef() = default;
    CKuvJoinedTableRef(const CKuvJoinedTableRef& other);  // clones the join
    ~CKuvJoinedTableRef() override;
    int PrintSql(CKuvUcStr& out) override;  // the joined table's text
    // The join's rows through a row source of its own (through the context's planner).
    CKuvNode* PrepareTable(CKuvColumnList** columns, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;

    // Takes `join` over; the join held before is not deleted.
    void SetJoin(CKuvNode* join) { join_ = join; }
    CKuvNode* GetJoin() const { return join_; }

  private:
    CKuvNode* join_ = nullptr;
};

// The FROM list: the references joined by ", "; nothing without a list.
class CKuvTableRefList : public CKuvListKind<CKuvTableRefList, kKuvNodeTableRefList> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    // The prepared FROM clause and every reference's columns, in FROM order (through the
    // context's planner).
    CKuvNode* PrepareTable(CKuvColumnList** columns, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
};

// TABLE name: every column of a base table as a query expression.
class CKuvExplicitTable : public CKuvKindOf<CKuvExplicitTable, kKuvNodeExplicitTable, CKuvNode> {
  public:
    CKuvExplicitTable() = default;
    CKuvExplicitTable(const CKuvExplicitTable& other);  // clones the table name
    ~CKuvExplicitTable() override;
    int PrintSql(CKuvUcStr& out) override;  // "TABLE " and the table name
    // Prepared as SELECT * FROM name (through the context's planner).
    CKuvNode* PrepareTable(CKuvColumnList** columns, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;

    // Takes `table` over; the name held before is not deleted.
    void SetTable(CKuvTableName* table) { table_ = table; }
    CKuvTableName* GetTable() const { return table_; }

  private:
    CKuvTableName* table_ = nullptr;
};
