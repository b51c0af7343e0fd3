// Preparing and evaluating the datetime difference (a - b) with its qualifier, and a AT LOCAL /
// a AT TIME ZONE z.
#include <memory>

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/values/arithmetic_nodes.h"
#include "sqldriver/syntax/values/value_prepare.h"
#include "sqldriver/types/date.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/operand.h"
#include "sqldriver/types/time_value.h"
#include "sqldriver/types/timestamp.h"
#include "sqldriver/types/year_month_interval.h"

namespace {

// Works in two phases: PrepareValue builds a new node with typed operands and a result value of
// the right class, and EvaluateValue later fills that result value from the operands. The result
// value therefore also records the decision made at prepare time: its class and qualifier tell
// difference() which arithmetic to use, and its class tells CKuvAtTimeZone whether to copy a TIME
// or a TIMESTAMP. Evaluation relies on the type checks of preparation, so a node must be prepared
// first. When the operands are literals or absent, preparation ends by folding the node into a
// literal.
constexpr EKuvErrorCode kKuvErrNotTimeZoneInterval = 14091;  // 37011

// A new NULL value of the datetime kind of `type`: DATE, TIME or TIMESTAMP.
CKuvValue* new_datetime_like(const CKuvValue& type) {
    const int code = type.GetDatetimeCode();
    if (code == kKuvDatetimeDate) return new CKuvDate;
    if (KuvIsTimeCode(code)) return new CKuvTime;
    // Any code that is neither DATE nor a time code ends here, so callers must already know that
    // the type is a datetime.
    return new CKuvTimestamp;
}

// Checks one operand of a difference: an untyped one is described with the kind of the other,
// which must be a datetime; a typed one must be a datetime.
void check_difference_operand(CKuvNode* node, const CKuvValue* type, const CKuvValue* other) {
    if (type) {
        if (!type->IsDatetime()) KuvRaise(kKuvErrDataTypesMismatch);
        return;
    }
    // Two untyped operands, as in ? - ?, end here because neither can lend the other a kind.
    if (!other || !other->IsDatetime()) KuvRaise(kKuvErrDataTypesMismatch);
    const KuvTypeHolder described(new_datetime_like(*other));
    node->DescribeParam(described.get(), 1, 0);
}

// A date difference in days must start with DAY; a time difference has no years or months.
void check_qualifier(int left_code, int right_code, const CKuvIntervalQualifier& qualifier) {
    const int code = qualifier.GetIntervalCode();
    // The codes that start with DAY are in neither group, so they pass both checks below. For two
    // dates, DAY TO HOUR is accepted and HOUR TO MINUTE raises; YEAR TO MONTH is fine for dates
    // but raises for two times. Two timestamps accept either group.
    const bool year_month = code == kKuvYear || code == kKuvMonth || code == kKuvYearToMonth;
    const bool starts_below_day = code == kKuvHour || code == kKuvMinute || code == kKuvSecond ||
                                  code == kKuvHourToMinute || code == kKuvHourToSecond ||
                                  code == kKuvMinuteToSecond;
    if (left_code == kKuvDatetimeDate && right_code == kKuvDatetimeDate && starts_below_day) {
        KuvRaise(kKuvErrDataTypesMismatch);
    }
    if (KuvIsTimeCode(left_code) && KuvIsTimeCode(right_code) && year_month) KuvRaise(kKuvErrDataTypesMismatch);
}

// The difference left - right as a copy of `templ`'s kind, new.
CKuvValue* difference(const CKuvValue& left, const CKuvValue& right, const CKuvValue& templ) {
    // PrepareValue creates the template as one of these two classes, so exactly one of the
    // pointers is non-null.
    const auto* months = dynamic_cast<const CKuvYearMonthInterval*>(&templ);
    const auto* seconds = dynamic_cast<const CKuvDayTimeInterval*>(&templ);
    if (const auto* date = KuvOperandAs<CKuvDate>(&left)) {
        const auto& other = *KuvRequireOperand<CKuvDate>(&right);
        if (months) return date->DiffYearMonth(other, *months);
        // A date difference counts days; the result converts them to its own qualifier.
        const CKuvDayTimeInterval days(kKuvDay, 6);
        // The count comes back as an INTERVAL DAY whatever the template's qualifier is, which is
        // why EvaluateValue must Assign it rather than use it directly.
        return date->DiffDayTime(other, days);
    }
    if (const auto* time = KuvOperandAs<CKuvTime>(&left)) {
        // Dereferencing seconds without a test relies on check_qualifier, which raises at prepare
        // time for two TIME operands with a year-month qualifier.
        return time->Diff(*KuvRequireOperand<CKuvTime>(&right), *seconds);
    }
    const auto& stamp = *KuvRequireOperand<CKuvTimestamp>(&left);
    const auto& other = *KuvRequireOperand<CKuvTimestamp>(&right);
    if (months) return stamp.DiffYearMonth(other, *months);
    return stamp.DiffDayTime(other, *seconds);
}

}  // namespace

// Settles the operand types first, then checks that they are comparable, then checks the qualifier
// against both kinds, and only then builds the result type. An untyped operand takes the kind of
// the other side: in ? - DATE '2024-03-01' the parameter is described as a DATE.
CKuvNode* CKuvDatetimeDiff::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                         CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        auto* node = new CKuvDatetimeDiff;
        // Set before the steps that can raise, so the wrapper already holds the node if one of
        // them does.
        made = node;
        node->SetQualifier(qualifier_);
        KuvDescHolder left_desc, right_desc;
        KuvPrepareBothOperands(*this, *node, left_desc, right_desc, context, attrs, false);
        CKuvNode* left = node->GetLeft();
        CKuvNode* right = node->GetRight();
        // This call must come before left_type is built: it raises when both sides are untyped, so
        // the dereference of the right type below never meets a null.
        check_difference_operand(left, KuvTypeOf(left_desc), KuvTypeOf(right_desc));
        const KuvTypeHolder left_type(KuvTypeOf(left_desc) ? KuvTypeOf(left_desc)->Clone()
                                                        : new_datetime_like(*KuvTypeOf(right_desc)));
        // Passes left_type, not the left descriptor's type, because left_type is set even when the
        // left operand was untyped.
        check_difference_operand(right, KuvTypeOf(right_desc), left_type.get());
        const KuvTypeHolder right_type(KuvTypeOf(right_desc) ? KuvTypeOf(right_desc)->Clone()
                                                          : new_datetime_like(*left_type));
        if (!left_type->IsComparableWith(right_type.get())) KuvRaise(kKuvErrDataTypesMismatch);
        check_qualifier(left_type->GetDatetimeCode(), right_type->GetDatetimeCode(), qualifier_);
        const int code = qualifier_.GetIntervalCode();
        KuvTypeHolder type;
        // The class chosen here is what difference() later tests to pick month or day-time
        // arithmetic.
        if (code == kKuvYear || code == kKuvMonth || code == kKuvYearToMonth) {
            type.reset(new CKuvYearMonthInterval(code, qualifier_.GetLeadingPrecision()));
        } else {
            type.reset(new CKuvDayTimeInterval(code, qualifier_.GetLeadingPrecision(),
                                               qualifier_.GetFractionalPrecision()));
        }
        *desc = new CKuvColumnDesc;
        (*desc)->SetType(type.get());
        // The descriptor has to be given the type before this line, since release() leaves the
        // holder empty.
        node->SetResultValue(type.release());
        if (KuvIsLiteralOrAbsent(left) && KuvIsLiteralOrAbsent(right)) {
            made = KuvFoldIntoLiteral(node, context);
        }
    });
}

CKuvValue* CKuvDatetimeDiff::EvaluateValue(CKuvPrepareContext& context) {
    CKuvValue* result = GetResultValue();
    CKuvValue *left, *right;
    if (!KuvEvaluateBothOperands(*this, context, left, right)) return result;
    // The holder owns the new difference, while result belongs to the node and is reused by the
    // next evaluation. Assign brings the value to result's own qualifier: two dates two days apart
    // give an INTERVAL DAY of 2, which a DAY TO HOUR result takes as 2 days 0 hours.
    const KuvTypeHolder outcome(difference(*left, *right, *result));
    result->Assign(*outcome);
    return result;
}

CKuvNode* CKuvAtTimeZone::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                       CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        auto* node = new CKuvAtTimeZone;
        made = node;
        KuvDescHolder datetime_desc;
        CKuvNode* datetime = KuvPrepareOperandShared(GetLeft(), datetime_desc, context, attrs);
        node->SetLeft(datetime);
        const CKuvValue* typed = KuvTypeOf(datetime_desc);
        KuvTypeHolder type;
        // An untyped operand is taken as a TIME WITH TIME ZONE, so a parameter here is not
        // described as a timestamp.
        if (!typed) {
            auto* time = new CKuvTime;
            time->SetWithTimeZone(1);
            type.reset(time);
            datetime->DescribeParam(type.get(), 1, 0);
        } else {
            const int code = typed->GetDatetimeCode();
            if (!typed->IsDatetime() || code == 0 || code == kKuvDatetimeDate) {
                KuvRaise(kKuvErrDataTypesMismatch);
            }
            // The zone flag is set on a clone, which leaves the operand's own descriptor type
            // unchanged.
            type.reset(typed->Clone());
            if (auto* time = dynamic_cast<CKuvTime*>(type.get())) time->SetWithTimeZone(1);
            if (auto* stamp = dynamic_cast<CKuvTimestamp*>(type.get())) stamp->SetWithTimeZone(1);
        }
        // Stays null for AT LOCAL, which selects the column name and counts as absent in the
        // folding test.
        CKuvNode* zone = nullptr;
        if (GetRight()) {
            KuvDescHolder zone_desc;
            zone = KuvPrepareOperandShared(GetRight(), zone_desc, context, attrs);
            node->SetRight(zone);
            if (const CKuvValue* zone_type = KuvTypeOf(zone_desc)) {
                // The exact code is required: an INTERVAL HOUR or a character string is refused
                // just as a number is.
                if (zone_type->GetIntervalCode() != kKuvHourToMinute) {
                    KuvRaise(kKuvErrDataTypesMismatch);
                }
            } else {
                CKuvDayTimeInterval hours_minutes(kKuvHourToMinute, kKuvZoneLeading);
                zone->DescribeParam(&hours_minutes, 1, 0);
            }
        }
        *desc = new CKuvColumnDesc;
        (*desc)->SetType(type.get());
        (*desc)->SetName(CKuvIdentifier(zone ? "AT TIME ZONE" : "AT LOCAL"));
        node->SetResultValue(type.release());
        if (KuvIsLiteralOrAbsent(datetime) && KuvIsLiteralOrAbsent(zone)) {
            made = KuvFoldIntoLiteral(node, context);
        }
    });
}

CKuvValue* CKuvAtTimeZone::EvaluateValue(CKuvPrepareContext& context) {
    CKuvValue* result = GetResultValue();
    CKuvValue* datetime = GetLeft()->EvaluateValue(context);
    CKuvValue* zone = GetRight() ? GetRight()->EvaluateValue(context) : nullptr;
    // A missing right operand means AT LOCAL and is no reason for NULL; a right operand that
    // evaluates to NULL is.
    if (!datetime || datetime->IsNull() || (GetRight() && (!zone || zone->IsNull()))) {
        result->SetNull();
        return result;
    }
    // Declared outside the branch because displacement may point to it until SetTimeZone has run.
    CKuvDayTimeInterval local(kKuvHourToMinute, kKuvZoneLeading);
    const CKuvDayTimeInterval* displacement = dynamic_cast<const CKuvDayTimeInterval*>(zone);
    if (!zone) {
        KuvSetTimeZoneInterval(&local);
        displacement = &local;
    }
    // Null here means that a zone was given but is no day-time interval; AT LOCAL has already been
    // pointed at local.
    if (!displacement) KuvRaise(kKuvErrNotTimeZoneInterval);
    if (auto* time = dynamic_cast<CKuvTime*>(result)) {
        time->CopyValue(*KuvRequireOperand<CKuvTime>(datetime));
        // The zone is set after the copy, so that nothing CopyValue brings over from the operand
        // can replace it.
        time->SetTimeZone(*displacement);
    } else if (auto* stamp = dynamic_cast<CKuvTimestamp*>(result)) {
        stamp->CopyValue(*KuvRequireOperand<CKuvTimestamp>(datetime));
        stamp->SetTimeZone(*displacement);
    }
    return result;
}
