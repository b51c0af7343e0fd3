// The comparison operator objects: one class for each of the six relations > >= = <= < <> in
// each of five families (numeric, character, datetime, interval, bit). A prepared comparison
// picks one by its operand type and calls Compare for each row; the objects hold no data.
//
// Compare (left, right) answers 1 when the relation holds and 0 when it does not (also when an
// operand is NULL), through the relation of the left value's class:
//   numeric    CKuvNumber's relation with a number (exact operands with half-unit tolerance)
//   character  CKuvCharString's, under the collation resolved from both (14248 may be raised)
//   datetime   by the left value's datetime code: DATE (1), TIME (2, 4), TIMESTAMP (3, 5)
//   interval   year-month or day-time, by the left value's kind
//   bit        CKuvBitString's
// and -1 when an operand is of a kind the family does not handle (for datetimes and intervals
// also a right value of another kind than the left).
#pragma once

#include "sqldriver/runtime/object.h"
#include "sqldriver/types/number.h"

class CKuvCompareOp : public CKuvObject {
  public:
    virtual int Compare(const CKuvValue& left, const CKuvValue& right) const = 0;
};

template <EKuvRelation R>
class CKuvNumericCompareOp : public CKuvCompareOp {
  public:
    int Compare(const CKuvValue& left, const CKuvValue& right) const override;
};

template <EKuvRelation R>
class CKuvCharCompareOp : public CKuvCompareOp {
  public:
    int Compare(const CKuvValue& left, const CKuvValue& right) const override;
};

template <EKuvRelation R>
class CKuvDatetimeCompareOp : public CKuvCompareOp {
  public:
    int Compare(const CKuvValue& left, const CKuvValue& right) const override;
};

template <EKuvRelation R>
class CKuvIntervalCompareOp : public CKuvCompareOp {
  public:
    int Compare(const CKuvValue& left, const CKuvValue& right) const override;
};

template <EKuvRelation R>
class CKuvBitCompareOp : public CKuvCompareOp {
  public:
    int Compare(const CKuvValue& left, const CKuvValue& right) const override;
};

// The six classes of one family.
#define KUV_COMPARE_FAMILY(Family)                                                              \
    class CKuv##Family##GreaterOp final : public CKuv##Family##CompareOp<kKuvGreater> {};       \
    class CKuv##Family##GreaterEqualOp final                                                    \
        : public CKuv##Family##CompareOp<kKuvGreaterOrEqual> {};                                \
    class CKuv##Family##EqualOp final : public CKuv##Family##CompareOp<kKuvEqual> {};           \
    class CKuv##Family##LessEqualOp final : public CKuv##Family##CompareOp<kKuvLessOrEqual> {}; \
    class CKuv##Family##LessOp final : public CKuv##Family##CompareOp<kKuvLess> {};             \
    class CKuv##Family##NotEqualOp final : public CKuv##Family##CompareOp<kKuvNotEqual> {};

KUV_COMPARE_FAMILY(Numeric)
KUV_COMPARE_FAMILY(Char)
KUV_COMPARE_FAMILY(Datetime)
KUV_COMPARE_FAMILY(Interval)
KUV_COMPARE_FAMILY(Bit)

#undef KUV_COMPARE_FAMILY
