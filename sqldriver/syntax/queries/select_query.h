// The SELECT query SELECT [DISTINCT] select-list table-expression, its table expression
// FROM ... [WHERE] [GROUP BY] [HAVING], the items of a select list (a value with an optional AS
// name, and qualifier.*) and the parenthesised subquery. They hold their parts and print
// themselves; their preparing comes with the query evaluation (until then the node defaults
// answer 2560).
#pragma once

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/values/kind_of.h"

class CKuvGroupByList;
class CKuvQualifiedName;
class CKuvSelectList;
class CKuvTableRefList;

class CKuvTableExpr : public CKuvKindOf<CKuvTableExpr, kKuvNodeTableExpr, CKuvNode> {
  public:
    CKuvTableExpr() = default;
    CKuvTableExpr(const CKuvTableExpr& other);  // clones the four parts, keeps the flag
    ~CKuvTableExpr() override;
    // " FROM " and the list; " WHERE ", " GROUP BY " and " HAVING " with their parts when given.
    int PrintSql(CKuvUcStr& out) override;

    // Takes the parts over (all but `from` may be null); what was held is not deleted.
    void SetParts(CKuvTableRefList* from, CKuvNode* where, CKuvGroupByList* group_by,
                  CKuvNode* having);
    // 1 when the query is grouped: GROUP BY or HAVING, or set functions in the select list
    // other than a lone COUNT(*).
    void SetFlags(int grouped) { grouped_ = grouped; }
    int IsGrouped() const { return grouped_; }
    CKuvTableRefList* GetFrom() const { return from_; }
    CKuvNode* GetWhere() const { return where_; }
    CKuvGroupByList* GetGroupBy() const { return group_by_; }
    CKuvNode* GetHaving() const { return having_; }

  private:
    CKuvTableRefList* from_ = nullptr;
    CKuvNode* where_ = nullptr;
    CKuvGroupByList* group_by_ = nullptr;
    CKuvNode* having_ = nullptr;
    int grouped_ = 0;
};

class CKuvQuerySpec : public CKuvKindOf<CKuvQuerySpec, kKuvNodeQuerySpec, CKuvNode> {
  public:
    CKuvQuerySpec() = default;
    CKuvQuerySpec(const CKuvQuerySpec& other);  // clones the list and the table expression
    ~CKuvQuerySpec() override;
    // "SELECT ", "DISTINCT " when distinct, the select list, the table expression.
    int PrintSql(CKuvUcStr& out) override;
    // The query's plan and its result columns (through the context's planner).
    CKuvNode* PrepareTable(CKuvColumnList** columns, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;

    // Takes the list and the table expression over; what was held is not deleted.
    void SetParts(int distinct, CKuvSelectList* select_list, CKuvTableExpr* table_expr);
    int GetDistinct() const { return distinct_; }
    CKuvSelectList* GetSelectList() const { return select_list_; }
    CKuvTableExpr* GetTableExpr() const { return table_expr_; }

  private:
    int distinct_ = 0;
    CKuvSelectList* select_list_ = nullptr;
    CKuvTableExpr* table_expr_ = nullptr;
};

// A select-list item: a value with an optional AS name.
class CKuvDerivedColumn : public CKuvKindOf<CKuvDerivedColumn, kKuvNodeDerivedColumn, CKuvNode> {
  public:
    CKuvDerivedColumn() = default;
    CKuvDerivedColumn(const CKuvDerivedColumn& other);  // clones the value
    ~CKuvDerivedColumn() override;
    int PrintSql(CKuvUcStr& out) override;  // the value, then " AS " and the name when given
    // The prepared value; its descriptor takes the AS name when there is one.
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;

    // Takes `value` over; the value held before is not deleted.
    void SetValue(CKuvNode* value) { value_ = value; }
    CKuvNode* GetValue() const { return value_; }
    void SetAlias(const CKuvIdentifier& alias) { alias_ = alias; }
    const CKuvIdentifier& GetAlias() const { return alias_; }

  private:
    CKuvNode* value_ = nullptr;
    CKuvIdentifier alias_;
};

// qualifier.* in a select list.
class CKuvAllColumns : public CKuvKindOf<CKuvAllColumns, kKuvNodeAllColumns, CKuvNode> {
  public:
    CKuvAllColumns() = default;
    CKuvAllColumns(const CKuvAllColumns& other);  // clones the qualifier
    ~CKuvAllColumns() override;
    int PrintSql(CKuvUcStr& out) override;  // the qualifier, then ".*"

    // Takes `qualifier` over; the name held before is not deleted.
    void SetQualifier(CKuvQualifiedName* qualifier) { qualifier_ = qualifier; }
    CKuvQualifiedName* GetQualifier() const { return qualifier_; }

  private:
    CKuvQualifiedName* qualifier_ = nullptr;
};

// ( query-expression ), used as a scalar, a row or a table.
class CKuvSubquery : public CKuvKindOf<CKuvSubquery, kKuvNodeSubquery, CKuvUnaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "(" query ")"
    // As a value, a row and a table, through the context's planner.
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    CKuvNode* PrepareAsRow(CKuvColumnList** columns, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    CKuvNode* PrepareTable(CKuvColumnList** columns, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
};
