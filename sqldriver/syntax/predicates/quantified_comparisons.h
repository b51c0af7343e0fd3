// The quantified comparisons value op ALL (subquery) and value op ANY (subquery) for the six
// operators, and IN, which is prepared as = ANY over its value list or subquery. A prepared
// comparison holds the prepared value, the prepared table of the right side and the operator
// object of its relation for the type family of the right side's column.
#pragma once

#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/predicates/comparisons.h"
#include "sqldriver/syntax/values/kind_of.h"

class CKuvQuantifiedComparison : public CKuvBinaryNode, public CKuvCompareOpMaker {
  public:
    // The left operand, the operator text exactly as it is stored, the subquery.
    int PrintSql(CKuvUcStr& out) override;
    // The prepared copy: 14137 for a subquery of more than one column, 14218 when neither
    // side has a type (an untyped left parameter takes the column's), 14087 when they do not
    // compare. Never a restriction.
    CKuvNode* PreparePredicate(CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;

    // A new node of the same class without operands.
    virtual CKuvQuantifiedComparison* CreateEmpty() const = 0;

  protected:
    virtual const char* OperatorText() const = 0;
};

// Must hold for every row: true over no row (also for a NULL value), unknown for a NULL value,
// false at the first false comparison, else unknown when a row was NULL, else true.
class CKuvAllComparison : public CKuvQuantifiedComparison {
  public:
    int EvaluatePredicate(CKuvPrepareContext& context) override;
};

// Must hold for some row: false over no row (also for a NULL value), unknown for a NULL value,
// true at the first true comparison, else unknown when a row was NULL, else false.
class CKuvAnyComparison : public CKuvQuantifiedComparison {
  public:
    int EvaluatePredicate(CKuvPrepareContext& context) override;
};

// The quantified comparison `Self` of kind `KindValue` over relation `R`, printing its
// operator text between its operands.
template <class Self, int KindValue, class Base, EKuvRelation R>
class CKuvQuantifiedKind : public CKuvRelationOps<R, CKuvKindOf<Self, KindValue, Base>> {
  public:
    CKuvQuantifiedComparison* CreateEmpty() const override { return new Self; }

  protected:
    const char* OperatorText() const override { return Self::kOperatorText; }
};

#define KUV_QUANTIFIED_COMPARISON(name, base, relation, text)                                  \
    class CKuv##name : public CKuvQuantifiedKind<CKuv##name, kKuvNode##name, base, relation> { \
      public:                                                                                  \
        static constexpr const char* kOperatorText = text;                                     \
    };
// Only "> ALL ", ">= ALL ", "> ANY " and ">= ANY " end in a blank.
KUV_QUANTIFIED_COMPARISON(EqualsAll, CKuvAllComparison, kKuvEqual, "= ALL")
KUV_QUANTIFIED_COMPARISON(NotEqualsAll, CKuvAllComparison, kKuvNotEqual, "<> ALL")
KUV_QUANTIFIED_COMPARISON(GreaterAll, CKuvAllComparison, kKuvGreater, "> ALL ")
KUV_QUANTIFIED_COMPARISON(GreaterEqualAll, CKuvAllComparison, kKuvGreaterOrEqual, ">= ALL ")
KUV_QUANTIFIED_COMPARISON(LessAll, CKuvAllComparison, kKuvLess, "< ALL")
KUV_QUANTIFIED_COMPARISON(LessEqualAll, CKuvAllComparison, kKuvLessOrEqual, "<= ALL")
KUV_QUANTIFIED_COMPARISON(EqualsAny, CKuvAnyComparison, kKuvEqual, "= ANY")
KUV_QUANTIFIED_COMPARISON(NotEqualsAny, CKuvAnyComparison, kKuvNotEqual, "<> ANY")
KUV_QUANTIFIED_COMPARISON(GreaterAny, CKuvAnyComparison, kKuvGreater, "> ANY ")
KUV_QUANTIFIED_COMPARISON(GreaterEqualAny, CKuvAnyComparison, kKuvGreaterOrEqual, ">= ANY ")
KUV_QUANTIFIED_COMPARISON(LessAny, CKuvAnyComparison, kKuvLess, "< ANY")
KUV_QUANTIFIED_COMPARISON(LessEqualAny, CKuvAnyComparison, kKuvLessOrEqual, "<= ANY")
#undef KUV_QUANTIFIED_COMPARISON

// value IN (value list) or value IN subquery.
class CKuvInPredicate : public CKuvKindOf<CKuvInPredicate, kKuvNodeInPredicate, CKuvBinaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // left " IN " right
    // An = ANY over the prepared right side: 2560 for more than one column, 14218 when neither
    // side has a type, 14087 when they do not compare; the right side's parameters take the
    // value's type.
    CKuvNode* PreparePredicate(CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
};
