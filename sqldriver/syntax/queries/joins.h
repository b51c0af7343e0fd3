// The joined tables: CROSS JOIN, UNION JOIN and the qualified joins [NATURAL] INNER, LEFT,
// RIGHT and FULL JOIN with ON or USING. Their operands are table references; a joined table
// that is an operand stands inside a joined-table reference. They hold their parts, print
// themselves and prepare, as a query expression of their own, through the context's planner.
#pragma once

#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/values/kind_of.h"

class CKuvColumnNameList;

class CKuvJoinBase : public CKuvBinaryNode {
  public:
    // The left operand, the join words, the right operand (in parentheses when it is a
    // joined-table reference), then the join condition.
    int PrintSql(CKuvUcStr& out) override;
    // The join's plan and its result columns (through the context's planner).
    CKuvNode* PrepareTable(CKuvColumnList** columns, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;

  protected:
    // The words between the operands: " CROSS JOIN ", " UNION JOIN ", " INNER JOIN " ...
    virtual void AppendJoinWords(CKuvUcStr& out) const = 0;
    // What follows the right operand; nothing by default.
    virtual void AppendJoinCondition(CKuvUcStr& out) const;
};

class CKuvCrossJoin : public CKuvKindOf<CKuvCrossJoin, kKuvNodeCrossJoin, CKuvJoinBase> {
  protected:
    void AppendJoinWords(CKuvUcStr& out) const override;
};

class CKuvUnionJoin : public CKuvKindOf<CKuvUnionJoin, kKuvNodeUnionJoin, CKuvJoinBase> {
  protected:
    void AppendJoinWords(CKuvUcStr& out) const override;
};

// A join with NATURAL, USING (columns) or ON condition.
class CKuvQualifiedJoinBase : public CKuvJoinBase {
  public:
    CKuvQualifiedJoinBase() = default;
    CKuvQualifiedJoinBase(const CKuvQualifiedJoinBase& other);  // clones the list and condition
    ~CKuvQualifiedJoinBase() override;

    void SetNatural(int natural) { natural_ = natural; }
    int GetNatural() const { return natural_; }
    // Take the list and the condition over; what was held is not deleted.
    void SetUsing(CKuvColumnNameList* columns) { using_ = columns; }
    CKuvColumnNameList* GetUsing() const { return using_; }
    void SetCondition(CKuvNode* condition) { on_ = condition; }
    CKuvNode* GetCondition() const { return on_; }

  protected:
    // " NATURAL " when natural, then the join type's word (" INNER " ...) and "JOIN ".
    void AppendJoinWords(CKuvUcStr& out) const override;
    // " ON " and the condition, else " USING (" and the columns ")" when there are any.
    void AppendJoinCondition(CKuvUcStr& out) const override;
    virtual const char* TypeWord() const = 0;

  private:
    int natural_ = 0;
    CKuvColumnNameList* using_ = nullptr;
    CKuvNode* on_ = nullptr;
};

class CKuvInnerJoin : public CKuvKindOf<CKuvInnerJoin, kKuvNodeInnerJoin, CKuvQualifiedJoinBase> {
  protected:
    const char* TypeWord() const override { return " INNER "; }
};

class CKuvOuterJoinBase : public CKuvQualifiedJoinBase {};

class CKuvLeftJoin : public CKuvKindOf<CKuvLeftJoin, kKuvNodeLeftJoin, CKuvOuterJoinBase> {
  protected:
    const char* TypeWord() const override { return " LEFT "; }
};

class CKuvRightJoin : public CKuvKindOf<CKuvRightJoin, kKuvNodeRightJoin, CKuvOuterJoinBase> {
  protected:
    const char* TypeWord() const override { return " RIGHT "; }
};

class CKuvFullJoin : public CKuvKindOf<CKuvFullJoin, kKuvNodeFullJoin, CKuvOuterJoinBase> {
  protected:
    const char* TypeWord() const override { return " FULL "; }
};
