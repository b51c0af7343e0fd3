// The plans of a SELECT query: the select list and GROUP BY containers, the table
// expression (FROM, WHERE, and for a grouped query the groups through HAVING), and the query
// itself with its DISTINCT variant. Plans are nodes that are never printed; the
// cursor plan and enclosing nodes drive them through Open, Fetch and Close, or materialise
// them through EvaluateTable.
#pragma once

#include <vector>

#include "sqldriver/syntax/node.h"
#include "sqldriver/syntax/node_kinds.h"

class CKuvColumnList;
class CKuvKeySpecArray;
class CKuvRequestContextBase;
class CKuvResolvedColumnRef;
class CKuvTableRefListPlan;

// Opens `plan`, loads every row it fetches into a new temp table "T1" over `columns` (the
// caller owns it) and closes it; on a failure the plan is closed and the error raised again.
// With `map`, the plan's rows are `width` wide and column i takes their column map[i].
CKuvTempTable* KuvEvaluateIntoTable(CKuvNode& plan, const CKuvColumnList& columns,
                                    CKuvPrepareContext& context,
                                    const std::vector<int>* map = nullptr, int width = 0);

// The prepared select-list items, one per result column after "*" and qualifier.* expanded.
class CKuvSelectListPlan : public CKuvNode {
  public:
    CKuvSelectListPlan() = default;
    CKuvSelectListPlan(const CKuvSelectListPlan&) = delete;
    CKuvSelectListPlan& operator=(const CKuvSelectListPlan&) = delete;
    ~CKuvSelectListPlan() override;

    void Add(CKuvNode* item) { items_.push_back(item); }  // taken over
    int GetCount() const { return static_cast<int>(items_.size()); }
    CKuvNode* GetItem(int i) const { return items_[static_cast<std::size_t>(i)]; }
    // 1 when the only item is COUNT(*).
    int IsCountAllOnly() const;

  private:
    std::vector<CKuvNode*> items_;
};

// The prepared grouping columns, in GROUP BY order.
class CKuvGroupByListPlan : public CKuvNode {
  public:
    CKuvGroupByListPlan() = default;
    CKuvGroupByListPlan(const CKuvGroupByListPlan&) = delete;
    CKuvGroupByListPlan& operator=(const CKuvGroupByListPlan&) = delete;
    ~CKuvGroupByListPlan() override;

    void Add(CKuvResolvedColumnRef* column) { columns_.push_back(column); }  // taken over
    int GetCount() const { return static_cast<int>(columns_.size()); }
    // 1 when a grouping column is column `column` of row source `source`.
    int Contains(int source, int column) const;
    // One ascending key per grouping column, i on column i, under its collation when it has one.
    CKuvKeySpecArray* MakeKeySpecs() const;

  private:
    std::vector<CKuvResolvedColumnRef*> columns_;
};

class CKuvTableExprPlan : public CKuvNode {
  public:
    CKuvTableExprPlan() = default;
    CKuvTableExprPlan(const CKuvTableExprPlan&) = delete;
    CKuvTableExprPlan& operator=(const CKuvTableExprPlan&) = delete;
    ~CKuvTableExprPlan() override;

    int Open(CKuvPrepareContext& context) override;
    // The next combined row of the FROM list for which WHERE is true.
    int Fetch(CKuvPrepareContext& context, CKuvRow* row) override;
    int Close(CKuvPrepareContext& context) override;
    // Fetches every remaining row and answers their number; errors pass on.
    int CountRows(CKuvPrepareContext& context);

    // The parts, taken over; the FROM list gets the place of the residual condition.
    void SetParts(CKuvTableRefListPlan* from, CKuvNode* where, CKuvNode* having,
                  CKuvGroupByListPlan* group_by);
    void SetColumns(CKuvColumnList* columns);  // taken over
    CKuvTableRefListPlan* GetFromPlan() const { return from_; }
    CKuvNode* GetWhere() const { return where_; }
    CKuvNode* GetHaving() const { return having_; }
    CKuvGroupByListPlan* GetGroupByPlan() const { return group_by_; }
    void SetUpdatable(int updatable) { updatable_ = updatable; }
    int IsUpdatable() const { return updatable_; }

  protected:
    // The FROM-and-WHERE fetch, which the grouped plan loads its groups from.
    int FetchFiltered(CKuvPrepareContext& context);

  private:
    int updatable_ = 1;
    CKuvColumnList* columns_ = nullptr;
    CKuvTableRefListPlan* from_ = nullptr;
    CKuvNode* where_ = nullptr;
    CKuvNode* having_ = nullptr;
    CKuvGroupByListPlan* group_by_ = nullptr;
};

// A grouped table expression: Open loads the rows of FROM and WHERE into the group row source
// and sorts them into groups; each Fetch moves to the next group HAVING accepts.
class CKuvGroupedTableExprPlan : public CKuvTableExprPlan {
  public:
    int Open(CKuvPrepareContext& context) override;
    int Fetch(CKuvPrepareContext& context, CKuvRow* row) override;
    int Close(CKuvPrepareContext& context) override;
};

class CKuvQuerySpecPlan : public CKuvNode {
  public:
    CKuvQuerySpecPlan() = default;
    CKuvQuerySpecPlan(const CKuvQuerySpecPlan&) = delete;
    CKuvQuerySpecPlan& operator=(const CKuvQuerySpecPlan&) = delete;
    ~CKuvQuerySpecPlan() override;

    int Kind() const override { return kKuvNodeQuerySpec; }
    int Open(CKuvPrepareContext& context) override;
    // The next row of the table expression; with a row given, slot i receives select-list
    // item i's value.
    int Fetch(CKuvPrepareContext& context, CKuvRow* row) override;
    int Close(CKuvPrepareContext& context) override;
    // Every row of the result in a new temp table "T1" (the caller owns it).
    CKuvTempTable* EvaluateTable(CKuvPrepareContext& context) override;
    int SetResultColumns(CKuvColumnList* columns) override;  // keeps a clone
    // When every select-list item is a column of a table row source: hands the value object
    // of each entry of `request`'s row area to that row source as its value for the column,
    // so that fetched rows land in the row area itself. An entry whose value is of another
    // type than the row source's own (every number, held as DOUBLE PRECISION) is not bound.
    // Answers the number of columns bound; nothing is raised for a request without a row area.
    // The bound values must outlive the row sources' reads.
    virtual int BindRowArea(CKuvPrepareContext& context, CKuvRequestContextBase& request);

    // Takes both over.
    void SetParts(CKuvSelectListPlan* select, CKuvTableExprPlan* table);
    const CKuvColumnList* GetResultColumns() const { return columns_; }
    CKuvTableExprPlan* GetTablePlan() const { return table_; }
    void SetUpdatable(int updatable) { updatable_ = updatable; }
    int IsUpdatable() const { return updatable_; }
    void SetOuterReference(int outer) { outer_ = outer; }
    int HasOuterReference() const { return outer_; }

  protected:
    int FetchSelected(CKuvPrepareContext& context, CKuvRow* row);

  private:
    int updatable_ = 1;
    int outer_ = 0;
    CKuvColumnList* columns_ = nullptr;
    CKuvSelectListPlan* select_ = nullptr;
    CKuvTableExprPlan* table_ = nullptr;
};

// SELECT COUNT(*) without GROUP BY and HAVING: one row, the number of rows of the table
// expression.
class CKuvCountAllQuerySpecPlan : public CKuvQuerySpecPlan {
  public:
    CKuvCountAllQuerySpecPlan();

    int Open(CKuvPrepareContext& context) override;
    // Once per Open: counts the remaining rows into slot 0 when a row is given.
    int Fetch(CKuvPrepareContext& context, CKuvRow* row) override;
    int Close(CKuvPrepareContext& context) override;
    int BindRowArea(CKuvPrepareContext&, CKuvRequestContextBase&) override { return 0; }

  private:
    int pending_ = 1;
};

// SELECT DISTINCT: Open loads the result into its select row source and drops duplicate rows;
// Fetch reads them from there.
class CKuvDistinctQuerySpecPlan : public CKuvQuerySpecPlan {
  public:
    explicit CKuvDistinctQuerySpecPlan(int result_source) : result_source_(result_source) {}

    int Open(CKuvPrepareContext& context) override;
    int Fetch(CKuvPrepareContext& context, CKuvRow* row) override;
    int Close(CKuvPrepareContext& context) override;
    // Open, Close, and the result table handed over.
    CKuvTempTable* EvaluateTable(CKuvPrepareContext& context) override;
    // The rows come from the result row source: nothing to bind.
    int BindRowArea(CKuvPrepareContext&, CKuvRequestContextBase&) override { return 0; }
    int GetResultSourceIndex() const { return result_source_; }

  private:
    int result_source_;
};
