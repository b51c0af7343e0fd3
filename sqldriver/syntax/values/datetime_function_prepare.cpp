// Preparing and evaluating EXTRACT, CURRENT_DATE, CURRENT_TIME, CURRENT_TIMESTAMP and CAST.
//
// EXTRACT from a negative interval gives a negative number, as SQL-92 does. CAST to a numeric
// type converts into a value of the target type first (rounding, range checks), then evaluates
// as DOUBLE PRECISION like every number. The CURRENT_ functions read the clock at every
// evaluation and are never folded.
#include <memory>

#include "platform/clock.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/data_type_node.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/values/datetime_functions.h"
#include "sqldriver/syntax/values/value_prepare.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/date.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/number_limits.h"
#include "sqldriver/types/numeric.h"
#include "sqldriver/types/time_value.h"
#include "sqldriver/types/timestamp.h"
#include "sqldriver/types/year_month_interval.h"

namespace {

// Preparation checks the operand, describes the result column and gives the new node a result
// value; evaluation overwrites that value and returns it. The static_casts in the evaluation
// methods hold only because the matching PrepareValue chose the class of the result value, so the
// two must change together. EXTRACT and CAST share one path: prepare the operand, give an untyped
// one a default type, fold over a literal, and return NULL for a NULL operand. The CURRENT_
// functions go through describe_clock instead and take their fields from a single platform clock
// reading.
constexpr EKuvErrorCode kKuvErrExtractField = 14099;  // 37019
// Precision of the two CURRENT_ clock types and of the timestamp that an untyped EXTRACT operand
// is described with.
constexpr int kClockPrecision = 6;

// The prepare-time check of EXTRACT's operand type for `field`.
void check_extract(int field, const CKuvValue& type) {
    const bool year_month = type.IsYearMonthInterval() != 0;
    const bool day_time = type.IsDayTimeInterval() != 0;
    const int code = type.GetDatetimeCode();
    // Depends on the numeric order of the field codes: 0 and 1 need a year-month interval, 2 to 5
    // a day-time interval, and the time-zone fields 6 and 7 fit no interval. Only the interval
    // class is compared, not whether its qualifier contains the field.
    const bool accepted_interval = field <= kKuvFieldMonth ? year_month
                                   : field <= kKuvFieldSecond ? day_time
                                                              : false;
    if (accepted_interval) return;
    // Tested before IsDatetime so that an interval with the wrong field, such as MINUTE from a
    // YEAR TO MONTH, reports the field error instead of a type mismatch.
    if (year_month || day_time) KuvRaise(kKuvErrExtractField);
    if (!type.IsDatetime()) KuvRaise(kKuvErrDataTypesMismatch);
    // YEAR, MONTH and DAY are refused for a TIME, the remaining fields for a DATE. A TIMESTAMP
    // passes with either group.
    const bool refused = field == kKuvFieldYear || field == kKuvFieldMonth || field == kKuvFieldDay
                             ? KuvIsTimeCode(code)
                             : code == kKuvDatetimeDate;
    if (refused) KuvRaise(kKuvErrExtractField);
}

// A field of an interval, signed as the interval is.
double interval_field(int field, const CKuvValue& value) {
    // Stays 0 when a getter reports that it has no such part. The parts are unsigned, so the sign
    // is applied once on return: a part of 6 from a negative interval gives -6.
    double magnitude = 0;
    std::uint32_t part = 0;
    if (const auto* months = dynamic_cast<const CKuvYearMonthInterval*>(&value)) {
        if (field == kKuvFieldYear && months->GetYears(&part)) magnitude = part;
        if (field == kKuvFieldMonth && months->GetMonths(&part)) magnitude = part;
        return months->IsNegative() ? -magnitude : magnitude;
    }
    const auto* seconds = dynamic_cast<const CKuvDayTimeInterval*>(&value);
    if (!seconds) return 0;
    if (field == kKuvFieldDay && seconds->GetDays(&part)) magnitude = part;
    if (field == kKuvFieldHour && seconds->GetHours(&part)) magnitude = part;
    if (field == kKuvFieldMinute && seconds->GetMinutes(&part)) magnitude = part;
    // Seconds are read straight into the double, not through the integer part, so a fraction can
    // be kept.
    if (field == kKuvFieldSecond) seconds->GetSeconds(&magnitude);
    return seconds->IsNegative() ? -magnitude : magnitude;
}

// A field of a datetime; a time-zone field is the hours or minutes of its signed displacement.
double datetime_field(int field, const CKuvDatetime& value) {
    switch (field) {
        case kKuvFieldYear:
            return value.GetYear();
        case kKuvFieldMonth:
            return value.GetMonth();
        case kKuvFieldDay:
            return value.GetDay();
        case kKuvFieldHour:
            return value.GetHour();
        case kKuvFieldMinute:
            return value.GetMinute();
        case kKuvFieldSecond:
            return value.GetSecond();
        default:
            break;
    }
    // Only the time-zone fields are expected here. A value that is neither TIME nor TIMESTAMP
    // leaves zone null and yields 0.
    const CKuvDayTimeInterval* zone = nullptr;
    if (const auto* time = dynamic_cast<const CKuvTime*>(&value)) zone = &time->GetTimeZone();
    if (const auto* stamp = dynamic_cast<const CKuvTimestamp*>(&value)) zone = &stamp->GetTimeZone();
    // Both parts carry the sign of the displacement: for -05:30 the hour field is -5 and the
    // minute field is -30.
    return zone ? interval_field(field == kKuvFieldTimezoneHour ? kKuvFieldHour : kKuvFieldMinute,
                                 *zone)
                : 0;
}

// The result descriptor of a CURRENT_ function and the node's result value.
void describe_clock(CKuvColumnDesc** desc, CKuvNode& node, CKuvValue* type, const char* name) {
    // The node takes type before the descriptor is allocated, so type already has an owner if that
    // allocation fails.
    node.SetResultValue(type);
    *desc = new CKuvColumnDesc;
    (*desc)->SetType(type);
    (*desc)->SetName(CKuvIdentifier(name));
}

// The local time zone of the clock reading as an INTERVAL HOUR(2) TO MINUTE.
CKuvDayTimeInterval local_zone(const platform::LocalTime& now) {
    CKuvDayTimeInterval zone(kKuvHourToMinute, kKuvZoneLeading);
    KuvSetTimeZoneOffset(&zone, now.offset_east_seconds);
    return zone;
}

}  // namespace

CKuvNode* CKuvExtract::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                    CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        auto* node = new CKuvExtract;
        made = node;
        // The field must be carried over, because a new node starts with HOUR and evaluation reads
        // the node's own field.
        node->SetField(field_);
        KuvDescHolder operand_desc;
        CKuvNode* operand = KuvPrepareOperandShared(GetOperand(), operand_desc, context, attrs);
        node->SetOperand(operand);
        if (const CKuvValue* type = KuvTypeOf(operand_desc)) {
            if (field_ <= kKuvFieldTimezoneMinute) check_extract(field_, *type);
        } else {
            // TIMESTAMP is the one datetime kind for which check_extract refuses no field, so it
            // suits whichever field was written.
            CKuvTimestamp stamp(kClockPrecision);
            operand->DescribeParam(&stamp, 1, 0);
        }
        const bool second = field_ == kKuvFieldSecond;
        // The column is described as NUMERIC, with precision 10 and scale 8 for SECOND and
        // precision 6 and scale 0 for the others, although the node evaluates into a CKuvDouble.
        const CKuvNumeric type(second ? 10 : 6, second ? 8 : 0);
        *desc = new CKuvColumnDesc;
        (*desc)->SetType(&type);
        (*desc)->SetName(CKuvIdentifier("EXTRACT"));
        node->SetResultValue(new CKuvDouble);
        if (KuvIsLiteralOrAbsent(operand)) made = KuvFoldIntoLiteral(node, context);
    });
}

CKuvValue* CKuvExtract::EvaluateValue(CKuvPrepareContext& context) {
    CKuvValue* result = GetResultValue();
    CKuvValue* value = GetOperand()->EvaluateValue(context);
    if (!value || value->IsNull()) {
        result->SetNull();
        return result;
    }
    // Preparation skips its check for codes above the last field and for untyped operands. Without
    // this test datetime_field would treat an unknown code such as 9 as the time-zone minute.
    if (field_ < 0 || field_ > kKuvFieldTimezoneMinute) KuvRaise(kKuvErrExtractField);
    const auto* datetime = dynamic_cast<const CKuvDatetime*>(value);
    result->SetDouble(datetime ? datetime_field(field_, *datetime) : interval_field(field_, *value));
    return result;
}

CKuvNode* CKuvCurrentDate::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext&,
                                        CKuvPrepareAttrs*) {
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        made = new CKuvCurrentDate;
        describe_clock(desc, *made, new CKuvDate, "CURRENT_DATE");
    });
}

CKuvValue* CKuvCurrentDate::EvaluateValue(CKuvPrepareContext&) {
    auto* result = static_cast<CKuvDate*>(GetResultValue());
    const std::tm now = platform::local_time().fields;
    // std::tm counts years from 1900 and months from 0, so 5 March 2024 arrives as 124, 2, 5 and
    // is stored as 2024, 3, 5.
    result->SetFields(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
    return result;
}

CKuvNode* CKuvCurrentTime::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext&,
                                        CKuvPrepareAttrs*) {
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        made = Clone();
        auto* type = new CKuvTime(kClockPrecision);
        // The type needs its zone flag because evaluation stores the local displacement with every
        // reading.
        type->SetWithTimeZone(1);
        describe_clock(desc, *made, type, "CURRENT_TIME");
    });
}

CKuvValue* CKuvCurrentTime::EvaluateValue(CKuvPrepareContext&) {
    auto* result = static_cast<CKuvTime*>(GetResultValue());
    // Fields and offset come from the same reading; two calls could straddle a change of the local
    // offset and pair a time with the wrong zone.
    const platform::LocalTime now = platform::local_time();
    result->SetFields(now.fields.tm_hour, now.fields.tm_min, now.fields.tm_sec);
    result->SetTimeZone(local_zone(now));
    return result;
}

CKuvNode* CKuvCurrentTimestamp::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext&,
                                             CKuvPrepareAttrs*) {
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        made = Clone();
        auto* type = new CKuvTimestamp(kClockPrecision);
        type->SetWithTimeZone(1);
        describe_clock(desc, *made, type, "CURRENT_TIMESTAMP");
    });
}

CKuvValue* CKuvCurrentTimestamp::EvaluateValue(CKuvPrepareContext&) {
    auto* result = static_cast<CKuvTimestamp*>(GetResultValue());
    const platform::LocalTime now = platform::local_time();
    const std::tm& f = now.fields;
    result->SetFields(f.tm_year + 1900, f.tm_mon + 1, f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec);
    result->SetTimeZone(local_zone(now));
    return result;
}

CKuvNode* CKuvCast::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                 CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        const auto* target_node = dynamic_cast<const CKuvDataTypeBase*>(GetRight());
        // Refuses a right operand that is no data type node, a domain reference, or a type node
        // without a value, before anything is allocated.
        if (!target_node || GetRight()->Kind() == kKuvNodeDomainRef || !target_node->TypeValue()) {
            KuvRaise(kKuvErrFeatureNotSupported);
        }
        // Refers to the value held by the unprepared type node. The prepared node gets no right
        // operand; it keeps the target type only through its result value and extra value.
        const CKuvValue& target = *target_node->TypeValue();
        auto* node = new CKuvCast;
        made = node;
        KuvDescHolder operand_desc;
        CKuvNode* operand = KuvPrepareOperandShared(GetLeft(), operand_desc, context, attrs);
        node->SetLeft(operand);
        if (const CKuvValue* type = KuvTypeOf(operand_desc)) {
            if (!target.IsCastableFrom(type)) KuvRaise(kKuvErrCannotCast);
        } else {
            // An untyped operand is described as a character string of the longest length, leaving
            // the conversion to evaluation.
            CKuvCharString text(static_cast<std::uint32_t>(kKuvLongestText));
            operand->DescribeParam(&text, 1, 0);
        }
        // The operand's descriptor is reused for the result, which keeps the operand's name. Its
        // old type must be checked before this line replaces it, and the direct-column mark is
        // cleared because the result is a converted value.
        operand_desc->SetType(&target);
        operand_desc->SetDirectColumn(0);
        *desc = operand_desc.release();
        // A number converts into the target type (its rounding and range) before it becomes
        // the DOUBLE PRECISION value numbers evaluate as.
        const bool numeric = target.IsNumeric() != 0;
        node->SetResultValue(numeric ? new CKuvDouble : target.Clone());
        // The extra value exists only for numeric targets, and EvaluateValue uses its presence to
        // tell the two cases apart.
        if (numeric) node->SetExtra(target.Clone());
        if (KuvIsLiteralOrAbsent(operand)) made = KuvFoldIntoLiteral(node, context);
    });
}

CKuvValue* CKuvCast::EvaluateValue(CKuvPrepareContext& context) {
    CKuvValue* result = GetResultValue();
    CKuvValue* value = GetLeft()->EvaluateValue(context);
    if (!value || value->IsNull()) {
        result->SetNull();
        return result;
    }
    auto* converted = static_cast<CKuvValue*>(GetExtra());
    // Numeric targets convert in two steps. Casting 2.34 to NUMERIC(4,1) first assigns it to the
    // extra value, which holds 2.3, and then copies that number into the double; other targets are
    // assigned directly to result.
    CKuvValue* target = converted ? converted : result;
    if (!target->Assign(*value)) KuvRaise(kKuvErrCannotCast);
    // The casts are valid because preparation pairs an extra value with a CKuvDouble result and a
    // numeric target.
    if (converted) static_cast<CKuvDouble*>(result)->AssignNumber(*static_cast<CKuvNumber*>(converted));
    return result;
}
