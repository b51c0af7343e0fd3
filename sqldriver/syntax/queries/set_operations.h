// The set operations of query expressions: UNION, EXCEPT and INTERSECT, each with ALL and
// CORRESPONDING [BY (columns)]. They hold their parts, print themselves and prepare through the
// context's planner.
#pragma once

#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/values/kind_of.h"

class CKuvColumnNameList;

class CKuvQueryExpr : public CKuvBinaryNode {
  public:
    CKuvQueryExpr() = default;
    CKuvQueryExpr(const CKuvQueryExpr& other);  // clones the operands and the BY list
    ~CKuvQueryExpr() override;
    // The left operand, the operator word, "ALL " when all, "CORRESPONDING " when
    // corresponding (then "BY (" the columns ")" when given), the right operand. An operand that
    // would read back as binding differently is put in parentheses.
    int PrintSql(CKuvUcStr& out) override;
    // The operation's plan and its result columns (through the context's planner).
    CKuvNode* PrepareTable(CKuvColumnList** columns, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;

    void SetAll(int all) { all_ = all; }
    int GetAll() const { return all_; }
    void SetCorresponding(int corresponding) { corresponding_ = corresponding; }
    int GetCorresponding() const { return corresponding_; }
    // Takes `columns` over; the list held before is not deleted.
    void SetCorrespondingList(CKuvColumnNameList* columns) { by_ = columns; }
    CKuvColumnNameList* GetCorrespondingList() const { return by_; }

  protected:
    virtual const char* OperatorWord() const = 0;
    // Whether `operand` prints in parentheses at the left, or the right, of this operator.
    virtual bool WrapsLeft(const CKuvNode& operand) const;
    virtual bool WrapsRight(const CKuvNode& operand) const;

  private:
    int all_ = 0;
    int corresponding_ = 0;
    CKuvColumnNameList* by_ = nullptr;
};

// UNION and EXCEPT: left-associative at one level, so a right operand of that level is put in
// parentheses.
class CKuvUnion : public CKuvKindOf<CKuvUnion, kKuvNodeUnion, CKuvQueryExpr> {
  protected:
    const char* OperatorWord() const override { return " UNION "; }
};

class CKuvExcept : public CKuvKindOf<CKuvExcept, kKuvNodeExcept, CKuvQueryExpr> {
  protected:
    const char* OperatorWord() const override { return " EXCEPT "; }
};

// INTERSECT binds tighter: a UNION or EXCEPT operand on either side is put in parentheses, and
// so is an INTERSECT on the right.
class CKuvIntersect : public CKuvKindOf<CKuvIntersect, kKuvNodeIntersect, CKuvQueryExpr> {
  protected:
    const char* OperatorWord() const override { return " INTERSECT "; }
    bool WrapsLeft(const CKuvNode& operand) const override;
    bool WrapsRight(const CKuvNode& operand) const override;
};
