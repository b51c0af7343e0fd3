// The comparison predicates > >= = <= < <>. Each class chooses, for a type family of its
// operands, the operator object of its relation, which a prepared node holds as its extra
// object.
#pragma once

#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/values/kind_of.h"
#include "sqldriver/types/compare_ops.h"

// Makes the operator objects of one relation, one for each family of operand types.
class CKuvCompareOpMaker {
  public:
    virtual ~CKuvCompareOpMaker() = default;
    virtual CKuvCompareOp* CreateNumericCompareOp() const = 0;
    virtual CKuvCompareOp* CreateCharCompareOp() const = 0;
    virtual CKuvCompareOp* CreateDatetimeCompareOp() const = 0;
    virtual CKuvCompareOp* CreateIntervalCompareOp() const = 0;
    virtual CKuvCompareOp* CreateBitCompareOp() const = 0;
};

// The operator objects of relation `R` for a `Base` that is a CKuvCompareOpMaker.
template <EKuvRelation R, class Base>
class CKuvRelationOps : public Base {
  public:
    CKuvCompareOp* CreateNumericCompareOp() const override { return new CKuvNumericCompareOp<R>; }
    CKuvCompareOp* CreateCharCompareOp() const override { return new CKuvCharCompareOp<R>; }
    CKuvCompareOp* CreateDatetimeCompareOp() const override { return new CKuvDatetimeCompareOp<R>; }
    CKuvCompareOp* CreateIntervalCompareOp() const override { return new CKuvIntervalCompareOp<R>; }
    CKuvCompareOp* CreateBitCompareOp() const override { return new CKuvBitCompareOp<R>; }
};

class CKuvComparison : public CKuvBinaryNode, public CKuvCompareOpMaker {
  public:
    int PrintSql(CKuvUcStr& out) override;  // left, the operator, right; no blanks
    // -1 when an operand is NULL, 0 when one gives no value, else the operator object's answer
    // (predicate_evaluation.cpp).
    int EvaluatePredicate(CKuvPrepareContext& context) override;
    // The prepared copy with the operator object of the operands' type family; a top-level
    // conjunct of a column with a column or a constant goes to the innermost FROM list's
    // restrictions, an equality's column first (predicate_prepare.cpp).
    CKuvNode* PreparePredicate(CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    // 7 when an operand is a constant, else 100; equality has its own table.
    int Cost(const CKuvIntVector* tables, CKuvPrepareContext& context) override;

    // A new node of the same class without operands.
    virtual CKuvComparison* CreateEmpty() const = 0;

  protected:
    virtual const char* OperatorText() const = 0;
};

// The operator object of `maker`'s relation for the family of `type` (numeric, character,
// datetime, interval, bit); 2560 for any other type.
CKuvCompareOp* KuvNewCompareOp(const CKuvCompareOpMaker& maker, const CKuvValue& type);

// The comparison `Self` of kind `KindValue` over relation `R`.
template <class Self, int KindValue, EKuvRelation R>
class CKuvComparisonKind : public CKuvRelationOps<R, CKuvKindOf<Self, KindValue, CKuvComparison>> {
  public:
    CKuvComparison* CreateEmpty() const override { return new Self; }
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
  public:
    // By the access classes of both operands (1 to 11, or 100).
    int Cost(const CKuvIntVector* tables, CKuvPrepareContext& context) override;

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
