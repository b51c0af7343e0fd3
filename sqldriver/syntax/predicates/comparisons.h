// The comparison predicates > >= = <= < <>. Each class chooses, for a type family of its
// operands, the operator object of its relation, which a prepared node holds as its extra
// object; their preparing comes with the search conditions (until then the node default
// answers 2560).
#pragma once

#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/values/kind_of.h"
#include "sqldriver/types/compare_ops.h"

class CKuvComparison : public CKuvBinaryNode {
  public:
    int PrintSql(CKuvUcStr& out) override;  // left, the operator, right; no blanks
    // -1 when an operand is NULL, 0 when one gives no value, else the operator object's answer
    // (predicate_evaluation.cpp).
    int EvaluatePredicate(CKuvPrepareContext& context) override;

    // A new node of the same class without operands.
    virtual CKuvComparison* CreateEmpty() const = 0;
    // New operator objects of this class's relation, for each family of operand types.
    virtual CKuvCompareOp* CreateNumericCompareOp() const = 0;
    virtual CKuvCompareOp* CreateCharCompareOp() const = 0;
    virtual CKuvCompareOp* CreateDatetimeCompareOp() const = 0;
    virtual CKuvCompareOp* CreateIntervalCompareOp() const = 0;
    virtual CKuvCompareOp* CreateBitCompareOp() const = 0;

  protected:
    virtual const char* OperatorText() const = 0;
};

// The comparison `Self` of kind `KindValue` over relation `R`.
template <class Self, int KindValue, EKuvRelation R>
class CKuvComparisonKind : public CKuvKindOf<Self, KindValue, CKuvComparison> {
  public:
    CKuvComparison* CreateEmpty() const override { return new Self; }
    CKuvCompareOp* CreateNumericCompareOp() const override { return new CKuvNumericCompareOp<R>; }
    CKuvCompareOp* CreateCharCompareOp() const override { return new CKuvCharCompareOp<R>; }
    CKuvCompareOp* CreateDatetimeCompareOp() const override { return new CKuvDatetimeCompareOp<R>; }
    CKuvCompareOp* CreateIntervalCompareOp() const override { return new CKuvIntervalCompareOp<R>; }
    CKuvCompareOp* CreateBitCompareOp() const override { return new CKuvBitCompareOp<R>; }
};

class CKuvGreater : public CKuvComparisonKind<CKuvGreater, kKuvNodeGreater, kKuvGreater> {
  protected:
    const char* OperatorText() const override { return ">"; }
};

class CKuvGreaterEqual
    : public CKuvComparisonKind<CKuvGreaterEqual, kKuvNodeGreaterEqual, kKuvGreaterOrEqual> {
  protected:
    const char* OperatorText() const override { return ">="; }
};

class CKuvEquals : public CKuvComparisonKind<CKuvEquals, kKuvNodeEquals, kKuvEqual> {
  protected:
    const char* OperatorText() const override { return "="; }
};

class CKuvLessEqual : public CKuvComparisonKind<CKuvLessEqual, kKuvNodeLessEqual, kKuvLessOrEqual> {
  protected:
    const char* OperatorText() const override { return "<="; }
};

class CKuvLess : public CKuvComparisonKind<CKuvLess, kKuvNodeLess, kKuvLess> {
  protected:
    const char* OperatorText() const override { return "<"; }
};

class CKuvNotEquals : public CKuvComparisonKind<CKuvNotEquals, kKuvNodeNotEquals, kKuvNotEqual> {
  protected:
    const char* OperatorText() const override { return "<>"; }
};
