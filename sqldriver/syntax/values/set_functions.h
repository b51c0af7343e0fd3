// The set functions COUNT(*), COUNT, MAX, MIN, AVG and SUM. They are prepared by the context's
// planner, which binds them to the grouping row source of their query and evaluates them over
// its groups.
#pragma once

#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/values/kind_of.h"

// The argument is the operand (none for COUNT(*)).
class CKuvSetFunction : public CKuvUnaryNode {
  public:
    int PrintSql(CKuvUcStr& out) override;  // OpenText(), "DISTINCT " when set, argument, ")"
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    // A new node of the same class with no argument, quantifier 0 and group index -1.
    virtual CKuvSetFunction* NewEmpty() const = 0;

    // 1 DISTINCT, 0 ALL or none.
    void SetQuantifier(int quantifier) { quantifier_ = quantifier; }
    int GetQuantifier() const { return quantifier_; }
    // The group row source's index in the statement's row-source vector; -1 none.
    void SetGroupIndex(int index) { group_index_ = index; }
    int GetGroupIndex() const { return group_index_; }

  protected:
    // "COUNT (", "MAX (", ...
    virtual const char* OpenText() const = 0;

  private:
    int quantifier_ = 0;
    int group_index_ = -1;
};

// The Kind, Clone and NewEmpty of a set function `Self` of kind `KindValue`.
template <class Self, int KindValue>
class CKuvSetFunctionKind : public CKuvKindOf<Self, KindValue, CKuvSetFunction> {
  public:
    CKuvSetFunction* NewEmpty() const override { return new Self; }
};

class CKuvCountAll : public CKuvSetFunctionKind<CKuvCountAll, kKuvNodeCountAll> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "COUNT (*)"

  protected:
    const char* OpenText() const override { return "COUNT ("; }
};

class CKuvCount : public CKuvSetFunctionKind<CKuvCount, kKuvNodeCount> {
  protected:
    const char* OpenText() const override { return "COUNT ("; }
};

class CKuvMax : public CKuvSetFunctionKind<CKuvMax, kKuvNodeMax> {
  protected:
    const char* OpenText() const override { return "MAX ("; }
};

class CKuvMin : public CKuvSetFunctionKind<CKuvMin, kKuvNodeMin> {
  protected:
    const char* OpenText() const override { return "MIN ("; }
};

class CKuvAvg : public CKuvSetFunctionKind<CKuvAvg, kKuvNodeAvg> {
  protected:
    const char* OpenText() const override { return "AVG ("; }
};

class CKuvSum : public CKuvSetFunctionKind<CKuvSum, kKuvNodeSum> {
  protected:
    const char* OpenText() const override { return "SUM ("; }
};
