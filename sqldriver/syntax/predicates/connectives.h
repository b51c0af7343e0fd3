// The connectives NOT, OR and AND, the truth test IS TRUE / FALSE / UNKNOWN, EXISTS, UNIQUE and
// IS NULL. The negated forms (IS NOT NULL and the like) are a NOT over the positive one. They
// print themselves and evaluate in three-valued logic (1 true, 0 false, -1 unknown;
// predicate_evaluation.cpp, subquery_predicates.cpp); IS TRUE / FALSE / UNKNOWN is only
// printed (preparing it answers 2560).
#pragma once

#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/values/kind_of.h"

class CKuvNot : public CKuvKindOf<CKuvNot, kKuvNodeNot, CKuvUnaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // " NOT (" condition ")"
    // The prepared copy (predicate_prepare.cpp).
    CKuvNode* PreparePredicate(CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    int EvaluatePredicate(CKuvPrepareContext& context) override;
};

class CKuvOr : public CKuvKindOf<CKuvOr, kKuvNodeOr, CKuvBinaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // left " OR " right
    // The prepared copy (predicate_prepare.cpp).
    CKuvNode* PreparePredicate(CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    // The right operand only when the left one is not true.
    int EvaluatePredicate(CKuvPrepareContext& context) override;
};

class CKuvAnd : public CKuvKindOf<CKuvAnd, kKuvNodeAnd, CKuvBinaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // left " AND " right, an OR operand in parentheses
    // The prepared copy (predicate_prepare.cpp).
    CKuvNode* PreparePredicate(CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    // The right operand only when the left one is not false.
    int EvaluatePredicate(CKuvPrepareContext& context) override;
    // A target that is an operand leaves this node: the other operand is answered, both
    // operands are cleared, and the target then this node go to `removed`. Otherwise the left
    // chain is searched, and only when it did not hold the target the right one; this node is
    // answered.
    CKuvNode* Detach(CKuvNode* target, CKuvList* removed) override;
};

// condition IS TRUE (1), IS FALSE (0) or IS UNKNOWN (-1); a connective or truth test as the
// condition prints in parentheses.
class CKuvIsTruth : public CKuvKindOf<CKuvIsTruth, kKuvNodeIsTruth, CKuvUnaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    void SetTruth(int truth) { truth_ = truth; }
    int GetTruth() const { return truth_; }

  private:
    int truth_ = -1;
};

class CKuvExists : public CKuvKindOf<CKuvExists, kKuvNodeExists, CKuvUnaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // " EXISTS " subquery
    // The subquery prepared as a table of any degree; an outer reference in it is passed up.
    CKuvNode* PreparePredicate(CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    // 1 when the subquery yields a row, else 0; never unknown.
    int EvaluatePredicate(CKuvPrepareContext& context) override;
};

class CKuvUniquePredicate
    : public CKuvKindOf<CKuvUniquePredicate, kKuvNodeUniquePredicate, CKuvUnaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // " UNIQUE " subquery
    // The subquery prepared as a table; an outer reference in it is passed up.
    CKuvNode* PreparePredicate(CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    // 1 when no two rows without NULLs are equal (also over no row), else 0; never unknown.
    int EvaluatePredicate(CKuvPrepareContext& context) override;
};

class CKuvIsNull : public CKuvKindOf<CKuvIsNull, kKuvNodeIsNull, CKuvUnaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // value " IS NULL "
    // The prepared copy, offered to the innermost FROM list as a restriction when it is a
    // top-level conjunct over a column; 14218 over an untyped parameter.
    CKuvNode* PreparePredicate(CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    int TableIndex() const override;  // the operand's
    int Cost(const CKuvIntVector* tables, CKuvPrepareContext& context) override;  // 8
    // 1 when the operand's value is NULL, else 0 (also when it gives none); never unknown.
    int EvaluatePredicate(CKuvPrepareContext& context) override;
};
