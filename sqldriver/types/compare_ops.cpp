// The bodies of the comparison operator objects.
#include "sqldriver/types/compare_ops.h"

#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/date.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/operand.h"
#include "sqldriver/types/time_value.h"
#include "sqldriver/types/timestamp.h"
#include "sqldriver/types/year_month_interval.h"

namespace {

// The named relation R of a class that has the six: 1 or 0.
template <EKuvRelation R, class T>
int relate(const T& left, const T& right) {
    // R is known at compile time, so the branches that do not match it are discarded and no
    // run-time choice between relations is left.
    int holds = 0;
    if constexpr (R == kKuvGreater) holds = left.GreaterThan(right);
    if constexpr (R == kKuvGreaterOrEqual) holds = left.GreaterOrEqual(right);
    if constexpr (R == kKuvEqual) holds = left.Equal(right);
    if constexpr (R == kKuvLessOrEqual) holds = left.LessOrEqual(right);
    if constexpr (R == kKuvLess) holds = left.LessThan(right);
    if constexpr (R == kKuvNotEqual) holds = left.NotEqual(right);
    // Any non-zero answer becomes 1, which keeps the result apart from the -1 that relate_as uses
    // for a wrong operand class.
    return holds != 0;
}

// Relation R between two values of class T; -1 when either is not a T.
template <EKuvRelation R, class T>
int relate_as(const CKuvValue& left, const CKuvValue& right) {
    // Both operands are checked against T before relate sees them, so the callers only have to
    // choose T, usually from the left operand alone.
    const T* l = KuvOperandAs<T>(&left);
    const T* r = KuvOperandAs<T>(&right);
    return l && r ? relate<R>(*l, *r) : -1;
}

}  // namespace

template <EKuvRelation R>
int CKuvNumericCompareOp<R>::Compare(const CKuvValue& left, const CKuvValue& right) const {
    // Numbers do not go through relate: CKuvNumber takes the relation as an ordinary argument,
    // with a flag telling whether the right operand is exact.
    const CKuvNumber* l = KuvOperandAs<CKuvNumber>(&left);
    const CKuvNumber* r = KuvOperandAs<CKuvNumber>(&right);
    if (!l || !r) return -1;
    return l->RelateValue(R, *r, r->IsExactNumeric() != 0) != 0;
}

template <EKuvRelation R>
int CKuvCharCompareOp<R>::Compare(const CKuvValue& left, const CKuvValue& right) const {
    return relate_as<R, CKuvCharString>(left, right);
}

template <EKuvRelation R>
int CKuvDatetimeCompareOp<R>::Compare(const CKuvValue& left, const CKuvValue& right) const {
    // Only the left code picks the class; relate_as then checks the right value against it. The
    // codes with and without zone share a class, so they share a case too. A DATE on the left with
    // a TIMESTAMP on the right ends in -1.
    switch (left.GetDatetimeCode()) {
        case kKuvDate:
            return relate_as<R, CKuvDate>(left, right);
        case kKuvTime:
        case kKuvTimeWithZone:
            return relate_as<R, CKuvTime>(left, right);
        case kKuvTimestamp:
        case kKuvTimestampWithZone:
            return relate_as<R, CKuvTimestamp>(left, right);
        default:
            return -1;
    }
}

template <EKuvRelation R>
int CKuvIntervalCompareOp<R>::Compare(const CKuvValue& left, const CKuvValue& right) const {
    // A year-month interval on the left with a day-time one on the right passes this test but
    // fails the class check in relate_as, giving -1.
    if (left.IsYearMonthInterval()) return relate_as<R, CKuvYearMonthInterval>(left, right);
    if (left.IsDayTimeInterval()) return relate_as<R, CKuvDayTimeInterval>(left, right);
    return -1;
}

template <EKuvRelation R>
int CKuvBitCompareOp<R>::Compare(const CKuvValue& left, const CKuvValue& right) const {
    return relate_as<R, CKuvBitString>(left, right);
}

// The template bodies are visible only in this source file, while the header's final classes
// derive from them elsewhere. These explicit instantiations supply the code those classes link to,
// so a relation added to the header's family macro needs a line here as well.
#define KUV_INSTANTIATE_RELATIONS(Family)      \
    template class Family<kKuvGreater>;        \
    template class Family<kKuvGreaterOrEqual>; \
    template class Family<kKuvEqual>;          \
    template class Family<kKuvLessOrEqual>;    \
    template class Family<kKuvLess>;           \
    template class Family<kKuvNotEqual>;

// Each use covers one family, so the five together instantiate 30 classes. A new family needs its
// own use here.
KUV_INSTANTIATE_RELATIONS(CKuvNumericCompareOp)
KUV_INSTANTIATE_RELATIONS(CKuvCharCompareOp)
KUV_INSTANTIATE_RELATIONS(CKuvDatetimeCompareOp)
KUV_INSTANTIATE_RELATIONS(CKuvIntervalCompareOp)
KUV_INSTANTIATE_RELATIONS(CKuvBitCompareOp)

#undef KUV_INSTANTIATE_RELATIONS
