// The bodies of the arithmetic operator objects.
#include "sqldriver/types/arith_ops.h"

#include <memory>

#include "sqldriver/types/date.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/number.h"
#include "sqldriver/types/operand.h"
#include "sqldriver/types/time_value.h"
#include "sqldriver/types/timestamp.h"
#include "sqldriver/types/year_month_interval.h"

namespace {

// A new value that an operation made, deleted at the end of the Apply.
using Outcome = std::unique_ptr<CKuvValue>;

constexpr bool kSubtracts(EKuvArithOperation op) {
    return op == EKuvArithOperation::kSubtract;
}

// Translates the template's operation into the code ApplyInPlace expects. The return after the
// switch is reached only by a value outside the four enumerators.
CKuvNumber::EKuvArithmetic in_place(EKuvArithOperation op) {
    switch (op) {
        case EKuvArithOperation::kAdd:
            return CKuvNumber::kKuvAdd;
        case EKuvArithOperation::kSubtract:
            return CKuvNumber::kKuvSubtract;
        case EKuvArithOperation::kMultiply:
            return CKuvNumber::kKuvMultiply;
        case EKuvArithOperation::kDivide:
            return CKuvNumber::kKuvDivide;
    }
    return CKuvNumber::kKuvAdd;
}

// The number the result is computed in (CKuvNumber's setters are not const).
CKuvNumber* result_number(CKuvValue& result) {
    // Null when the result object is not a number. The error is raised here, and callers must
    // still test the pointer before using it.
    auto* number = KuvResultAs<CKuvNumber>(result);
    if (!number) KuvRaise(kKuvErrInvalidArguments);
    return number;
}

// A DATE or TIMESTAMP plus or minus an interval of either kind.
template <EKuvArithOperation Op, class T>
Outcome shift(const T& datetime, const CKuvValue* interval) {
    // The pointer is tested before its kind is asked, because the right operand may be missing. A
    // missing interval, like one of another kind, goes on to the day-time branch, where
    // KuvRequireOperand decides.
    if (interval && interval->IsYearMonthInterval()) {
        const auto* months = KuvRequireOperand<CKuvYearMonthInterval>(interval);
        if (!months) return nullptr;
        // The datetime itself is const and stays as it was; the operation makes a new object,
        // which Outcome owns from here on.
        return Outcome(kSubtracts(Op) ? datetime.SubtractYearMonthInterval(*months)
                                      : datetime.AddYearMonthInterval(*months));
    }
    const auto* seconds = KuvRequireOperand<CKuvDayTimeInterval>(interval);
    if (!seconds) return nullptr;
    return Outcome(kSubtracts(Op) ? datetime.SubtractDayTimeInterval(*seconds)
                                  : datetime.AddDayTimeInterval(*seconds));
}

// The sum or difference of two intervals of class T.
template <EKuvArithOperation Op, class T>
Outcome combine(const CKuvValue& left, const CKuvValue* right) {
    // Both operands must be of the same class T, so intervals of different kinds are not combined:
    // without both pointers no outcome is made.
    const T* l = KuvRequireOperand<T>(&left);
    const T* r = KuvRequireOperand<T>(right);
    if (!l || !r) return nullptr;
    return Outcome(kSubtracts(Op) ? l->Subtract(*r) : l->Add(*r));
}

// The product or quotient of an interval of class T and the whole value of a number.
template <EKuvArithOperation Op, class T>
Outcome scale(const CKuvValue& left, const CKuvNumber& n) {
    const T* l = KuvRequireOperand<T>(&left);
    if (!l) return nullptr;
    // Instantiated only for multiplication and division, so whatever is not a division multiplies.
    return Outcome(Op == EKuvArithOperation::kDivide ? l->Divide(n) : l->Multiply(n));
}

CKuvValue& assign(CKuvValue& result, const Outcome& outcome) {
    // An empty outcome means an operand was refused; the result then keeps the value it had.
    // Otherwise the value is assigned to the caller's object, and the temporary is deleted by its
    // owner.
    if (outcome) result.Assign(*outcome);
    return result;
}

}  // namespace

// Uses the result object as the accumulator: it first takes the left value, then the right one is
// applied to it in place. For 7 - 2 the result becomes 7, then 5. The operands are checked before
// anything is written, so a refused operand leaves the result unchanged.
template <EKuvArithOperation Op>
CKuvValue& CKuvNumericArithOp<Op>::Apply(CKuvValue& result, const CKuvValue& left,
                                         const CKuvValue* right) const {
    CKuvNumber* sum = result_number(result);
    const auto* l = KuvRequireOperand<CKuvNumber>(&left);
    const auto* r = KuvRequireOperand<CKuvNumber>(right);
    if (!sum || !l || !r) return result;
    // When the result is the left operand itself, it already holds the starting value and the copy
    // is skipped.
    if (sum != l) sum->AssignNumber(*l);
    // The right operand travels as a double plus a separate null flag, since a double alone cannot
    // say NULL.
    sum->ApplyInPlace(in_place(Op), r->AsDouble(), r->IsNull() != 0);
    return result;
}

CKuvValue& CKuvNumericNegateOp::Apply(CKuvValue& result, const CKuvValue& left,
                                      const CKuvValue*) const {
    CKuvNumber* negated = result_number(result);
    const auto* l = KuvRequireOperand<CKuvNumber>(&left);
    if (!negated || !l) return result;
    // The sign is flipped on the copy, so a left operand that is a separate object keeps its
    // value.
    negated->AssignNumber(*l);
    negated->Negate();
    return result;
}

// The left operand's datetime code selects the class to work with. DATE and TIMESTAMP go through
// shift, which accepts either interval kind, while TIME takes only a day-time interval. Results
// reach the caller through assign, so a failed operand leaves the result as it was.
template <EKuvArithOperation Op>
CKuvValue& CKuvDatetimeArithOp<Op>::Apply(CKuvValue& result, const CKuvValue& left,
                                          const CKuvValue* right) const {
    switch (left.GetDatetimeCode()) {
        case kKuvDate: {
            const auto* date = KuvRequireOperand<CKuvDate>(&left);
            return date ? assign(result, shift<Op>(*date, right)) : result;
        }
        case kKuvTime:
        // Both TIME codes are served by the one class CKuvTime, as both TIMESTAMP codes below are
        // by CKuvTimestamp.
        case kKuvTimeWithZone: {
            const auto* time = KuvRequireOperand<CKuvTime>(&left);
            const auto* seconds = KuvRequireOperand<CKuvDayTimeInterval>(right);
            if (!time || !seconds) return result;
            return assign(result, Outcome(kSubtracts(Op) ? time->SubtractInterval(*seconds)
                                                         : time->AddInterval(*seconds)));
        }
        case kKuvTimestamp:
        case kKuvTimestampWithZone: {
            const auto* stamp = KuvRequireOperand<CKuvTimestamp>(&left);
            return stamp ? assign(result, shift<Op>(*stamp, right)) : result;
        }
        default:
            return result;
    }
}

// The left operand's kind picks the interval class. For a sum or difference the right operand must
// be an interval of that same class; for a product or quotient it must be a number.
template <EKuvArithOperation Op>
CKuvValue& CKuvIntervalArithOp<Op>::Apply(CKuvValue& result, const CKuvValue& left,
                                          const CKuvValue* right) const {
    const bool months = left.IsYearMonthInterval() != 0;
    // Decided at compile time, so combine is instantiated only for sums and differences, and scale
    // only for products and quotients. Each relies on that, as it tells just its own two
    // operations apart.
    if constexpr (Op == EKuvArithOperation::kAdd || Op == EKuvArithOperation::kSubtract) {
        return assign(result, months ? combine<Op, CKuvYearMonthInterval>(left, right)
                                     : combine<Op, CKuvDayTimeInterval>(left, right));
    } else {
        const auto* n = KuvRequireOperand<CKuvNumber>(right);
        if (!n) return result;
        // A NULL factor or divisor makes the result NULL here, before Multiply or Divide is called
        // with it.
        if (n->IsNull()) {
            result.SetNull();
            return result;
        }
        return assign(result, months ? scale<Op, CKuvYearMonthInterval>(left, *n)
                                     : scale<Op, CKuvDayTimeInterval>(left, *n));
    }
}

CKuvValue& CKuvIntervalNegateOp::Apply(CKuvValue& result, const CKuvValue& left,
                                       const CKuvValue*) const {
    // The year-month class is merely tried; the day-time class, being the last choice, is
    // required.
    if (const auto* l = KuvOperandAs<CKuvYearMonthInterval>(&left)) {
        // Negate changes its object and the operand is const, so the work is done on a clone,
        // which the unique_ptr deletes.
        std::unique_ptr<CKuvYearMonthInterval> negated(l->Clone());
        // A NULL interval skips the sign change and is assigned as it is, so the result becomes
        // NULL too.
        if (!negated->IsNull()) negated->Negate();
        result.Assign(*negated);
    } else if (const auto* d = KuvRequireOperand<CKuvDayTimeInterval>(&left)) {
        std::unique_ptr<CKuvDayTimeInterval> negated(d->Clone());
        if (!negated->IsNull()) negated->Negate();
        result.Assign(*negated);
    }
    return result;
}

// The Apply bodies are templates defined in this source file, so other files can link only to the
// combinations instantiated here. Datetimes have just the sum and difference; a further operation
// needs its own line here as well as its code above.
template class CKuvNumericArithOp<EKuvArithOperation::kAdd>;
template class CKuvNumericArithOp<EKuvArithOperation::kSubtract>;
template class CKuvNumericArithOp<EKuvArithOperation::kMultiply>;
template class CKuvNumericArithOp<EKuvArithOperation::kDivide>;
template class CKuvDatetimeArithOp<EKuvArithOperation::kAdd>;
template class CKuvDatetimeArithOp<EKuvArithOperation::kSubtract>;
template class CKuvIntervalArithOp<EKuvArithOperation::kAdd>;
template class CKuvIntervalArithOp<EKuvArithOperation::kSubtract>;
template class CKuvIntervalArithOp<EKuvArithOperation::kMultiply>;
template class CKuvIntervalArithOp<EKuvArithOperation::kDivide>;
