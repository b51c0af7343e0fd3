// The quantified comparisons value op ALL (subquery) and value op ANY (subquery) for the six
// operators, and IN, which is prepared as = ANY. They hold their operands and print
// themselves; their preparing and evaluation come with the subquery evaluation (until then the
// node defaults answer 2560).
#pragma once

#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/values/kind_of.h"

class CKuvQuantifiedComparison : public CKuvBinaryNode {
  public:
    // The left operand, the operator text exactly as it is stored, the subquery.
    int PrintSql(CKuvUcStr& out) override;

  protected:
    virtual const char* OperatorText() const = 0;
};

// The comparisons that must hold for every row, and for some row.
class CKuvAllComparison : public CKuvQuantifiedComparison {};
class CKuvAnyComparison : public CKuvQuantifiedComparison {};

// The quantified comparison `Self` of kind `KindValue` printing `text` between its operands.
template <class Self, int KindValue, class Base>
class CKuvQuantifiedKind : public CKuvKindOf<Self, KindValue, Base> {
  protected:
    const char* OperatorText() const override { return Self::kOperatorText; }
};

#define KUV_QUANTIFIED_COMPARISON(name, base, text)                                  \
    class CKuv##name : public CKuvQuantifiedKind<CKuv##name, kKuvNode##name, base> { \
      public:                                                                        \
        static constexpr const char* kOperatorText = text;                           \
    };
// Only "> ALL ", ">= ALL ", "> ANY " and ">= ANY " end in a blank.
KUV_QUANTIFIED_COMPARISON(EqualsAll, CKuvAllComparison, "= ALL")
KUV_QUANTIFIED_COMPARISON(NotEqualsAll, CKuvAllComparison, "<> ALL")
KUV_QUANTIFIED_COMPARISON(GreaterAll, CKuvAllComparison, "> ALL ")
KUV_QUANTIFIED_COMPARISON(GreaterEqualAll, CKuvAllComparison, ">= ALL ")
KUV_QUANTIFIED_COMPARISON(LessAll, CKuvAllComparison, "< ALL")
KUV_QUANTIFIED_COMPARISON(LessEqualAll, CKuvAllComparison, "<= ALL")
KUV_QUANTIFIED_COMPARISON(EqualsAny, CKuvAnyComparison, "= ANY")
KUV_QUANTIFIED_COMPARISON(NotEqualsAny, CKuvAnyComparison, "<> ANY")
KUV_QUANTIFIED_COMPARISON(GreaterAny, CKuvAnyComparison, "> ANY ")
KUV_QUANTIFIED_COMPARISON(GreaterEqualAny, CKuvAnyComparison, ">= ANY ")
KUV_QUANTIFIED_COMPARISON(LessAny, CKuvAnyComparison, "< ANY")
KUV_QUANTIFIED_COMPARISON(LessEqualAny, CKuvAnyComparison, "<= ANY")
#undef KUV_QUANTIFIED_COMPARISON

// value IN (value list) or value IN subquery.
class CKuvInPredicate : public CKuvKindOf<CKuvInPredicate, kKuvNodeInPredicate, CKuvBinaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // left " IN " right
};
