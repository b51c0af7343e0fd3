// The type-class rules of the value operators and CAST.
#include "sqldriver/parser/value_classes.h"

#include "sqldriver/parser/expr_info.h"
#include "sqldriver/parser/value_errors.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/types/interval.h"
#include "sqldriver/types/value.h"

namespace {

// Call it before changing a record, as the rules below do, so that a refusal comes while the
// operands are still as they were.
void require_classes(bool present, EKuvErrorCode code = kKuvErrDataTypesMismatch) {
    if (!present) KuvRaise(code);
}

void clear_string_classes(CKuvExprInfo& info) {
    info.SetCharacter(0);
    info.SetBit(0);
}

void clear_datetime_classes(CKuvExprInfo& info) {
    info.SetDate(0);
    info.SetTime(0);
    info.SetTimestamp(0);
}

// The record of a CAST's result: only the class `set` names.
void only_class(CKuvExprInfo& result, void (CKuvExprInfo::*set)(std::int32_t)) {
    result.SetNone();
    (result.*set)(1);
}

}  // namespace

// The set-function mark accumulates: in COUNT(*) + a it comes from the left record, in a +
// COUNT(*) from the right one, and both results carry it.
void KuvCompoundMarks(CKuvExprInfo& result, const CKuvExprInfo& operand) {
    result.SetHasSetFunction(result.HasSetFunction() || operand.HasSetFunction());
    result.SetIsColumnRef(0);
    result.SetIsTypedParam(0);
    result.SetHasSubquery(0);
}

// A record may hold several classes at once. One that has them all passes through its numeric
// class and keeps numeric and the interval classes, since the sign rules out the rest.
void KuvSignClasses(CKuvExprInfo& operand) {
    require_classes(operand.Numeric() || operand.IsInterval());
    clear_string_classes(operand);
    clear_datetime_classes(operand);
}

void KuvAdditiveClasses(CKuvExprInfo& left, const CKuvExprInfo& right, bool subtract) {
    // Must be worked out before the merges below: they copy the right operand's datetime classes
    // into `left`, after which an interval minus a date would look like a difference of two
    // datetimes.
    const bool datetime_difference = subtract && left.IsDatetime() && right.IsDatetime();
    clear_string_classes(left);
    left.SetNumeric(left.Numeric() || right.Numeric());
    left.SetDate(left.Date() || right.Date());
    left.SetTime(left.Time() || right.Time());
    left.SetTimestamp(left.Timestamp() || right.Timestamp());
    // The classes alone do not tell which kind of interval a datetime difference yields, so DATE -
    // DATE sets both this one and the day-time one.
    left.SetYearMonthInterval(left.YearMonthInterval() || right.YearMonthInterval() ||
                              datetime_difference);
    left.SetDayTimeInterval(left.DayTimeInterval() || right.DayTimeInterval() ||
                            datetime_difference);
    KuvCompoundMarks(left, right);
}

void KuvCheckMultiplicand(const CKuvExprInfo& left) {
    require_classes(left.Numeric() || left.IsInterval());
}

void KuvMultiplicativeClasses(CKuvExprInfo& left, const CKuvExprInfo& right) {
    // Tests only the right side against the left, so KuvCheckMultiplicand must have accepted
    // `left` before. A number times an interval is refused here, while an interval times a number
    // passes: its numeric class becomes 0 && 1 = 0 and its interval class 1 && (0 || 1) = 1.
    require_classes(right.Numeric() || left.IsInterval());
    // An interval scaled by a number stays an interval of its class.
    left.SetNumeric(left.Numeric() && right.Numeric());
    left.SetYearMonthInterval(left.YearMonthInterval() &&
                              (right.YearMonthInterval() || right.Numeric()));
    left.SetDayTimeInterval(left.DayTimeInterval() && (right.DayTimeInterval() || right.Numeric()));
    clear_string_classes(left);
    clear_datetime_classes(left);
    KuvCompoundMarks(left, right);
}

void KuvCheckConcatenand(const CKuvExprInfo& left) {
    require_classes(left.IsStringLike());
}

void KuvConcatClasses(CKuvExprInfo& left, const CKuvExprInfo& right) {
    left.Intersect(right);
    // Two records that hold every class also share the numeric, datetime and interval ones, which
    // a concatenation cannot have.
    KuvKeepStringClasses(left);
    KuvCompoundMarks(left, right);
}

// Clears the other classes and sets none, so character and bit stay as they were. A class added to
// the record must be cleared here too.
void KuvKeepStringClasses(CKuvExprInfo& info) {
    info.SetNumeric(0);
    clear_datetime_classes(info);
    info.SetYearMonthInterval(0);
    info.SetDayTimeInterval(0);
}

void KuvNarrowClasses(CKuvExprInfo& info, const CKuvExprInfo& other) {
    // {character, bit} against {bit} passes and becomes {bit}; {numeric} against {date} shares
    // nothing and raises.
    require_classes(info.Overlaps(other));
    info.Intersect(other);
    KuvCompoundMarks(info, other);
}

// Each branch reads `operand` before it writes `result`, so the checks see the operand's classes
// even when both are the same record.
void KuvCastClasses(const CKuvValue* type, const CKuvExprInfo& operand, CKuvExprInfo& result) {
    if (!type) {  // a domain: checked when the tree is prepared
        result.SetAll();
        return;
    }
    // A character operand is accepted for every target, its content not being looked at here.
    const bool text = operand.Character() != 0;
    switch (type->GetTypeCode()) {
        case kKuvTypeCharacter:
        case kKuvTypeCharacterVarying:
            // No check: any operand may be cast to character.
            only_class(result, &CKuvExprInfo::SetCharacter);
            return;
        case kKuvTypeBit:
        case kKuvTypeBitVarying:
            require_classes(text || operand.Bit(), kKuvErrWrongCast);
            only_class(result, &CKuvExprInfo::SetBit);
            return;
        case kKuvTypeDatetime:
            switch (type->GetDatetimeCode()) {
                case kKuvDate:
                    // A timestamp can give up its date or its time, but a time is no source for a
                    // date, nor a date for a time.
                    require_classes(text || operand.Date() || operand.Timestamp(),
                                    kKuvErrWrongCast);
                    only_class(result, &CKuvExprInfo::SetDate);
                    return;
                case kKuvTime:
                case kKuvTimeWithZone:
                    require_classes(text || operand.Time() || operand.Timestamp(),
                                    kKuvErrWrongCast);
                    only_class(result, &CKuvExprInfo::SetTime);
                    return;
                default:
                    require_classes(text || operand.IsDatetime(), kKuvErrWrongCast);
                    only_class(result, &CKuvExprInfo::SetTimestamp);
                    return;
            }
        case kKuvTypeInterval:
            // The two interval families do not convert into each other; a number is accepted for
            // both.
            if (KuvIsYearMonthCode(type->GetIntervalCode())) {
                require_classes(text || operand.YearMonthInterval() || operand.Numeric(),
                                kKuvErrWrongCast);
                only_class(result, &CKuvExprInfo::SetYearMonthInterval);
            } else {
                require_classes(text || operand.DayTimeInterval() || operand.Numeric(),
                                kKuvErrWrongCast);
                only_class(result, &CKuvExprInfo::SetDayTimeInterval);
            }
            return;
        case kKuvTypeNamedBinary:  // no class of its own: taken as it is
            result.SetAll();
            return;
        // Any type code without a case above lands here as well, so a new type that is not numeric
        // needs its own case.
        default:  // the numeric types
            require_classes(text || operand.Numeric() || operand.IsInterval(), kKuvErrWrongCast);
            only_class(result, &CKuvExprInfo::SetNumeric);
            return;
    }
}
