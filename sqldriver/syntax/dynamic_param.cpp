// The dynamic parameter: copying and printing, preparing against the request's value area,
// taking a type from its surroundings, and binding the client's value before each execution.
#include "sqldriver/syntax/dynamic_param.h"

#include <memory>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/request_context.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/query_planner.h"
#include "sqldriver/syntax/values/row_values.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/year_month_interval.h"

namespace {

// A parameter is tied by its number to an item of the request's value area, and its result value
// links the phases. Preparing makes a copy, describes it from the item and registers it with the
// planner. If the item has no type yet, DescribeParam can supply one from the surroundings. Before
// each execution BindValue converts the client's data into the result value, which EvaluateValue
// then hands out, so the order is type, bind, evaluate.
constexpr EKuvErrorCode kKuvErrNoValueAreaItem = 40979;  // A0019
constexpr EKuvErrorCode kKuvErrUsingClauseRequired = 1796;  // 07004

// The current request context, which must hold value-area item `number` (else 40979).
CKuvRequestContextBase& context_with_item(int number) {
    CKuvRequestContextBase* context = KuvCurrentContext();
    // The item's name doubles as the test that the item exists.
    if (!context || !context->ValueAreaName(number)) KuvRaise(kKuvErrNoValueAreaItem);
    return *context;
}

// The value a parameter of `type` evaluates to: numbers as DOUBLE PRECISION.
CKuvValue* result_value_of(const CKuvValue& type) {
    // Only the result value is widened: for an integer type the item keeps its integer
    // description, while the expression computes with a double.
    return type.IsNumeric() ? new CKuvDouble : type.Clone();
}

// The interval type written after the parameter, new; null when none was written.
CKuvValue* declared_type(const CKuvIntervalQualifier& qualifier) {
    const int code = qualifier.GetIntervalCode();
    if (code == 0) return nullptr;
    // These three codes have no seconds field, so only the leading precision is passed on. Every
    // other nonzero code becomes a day-time interval, which takes the fractional precision too.
    if (code == kKuvYear || code == kKuvMonth || code == kKuvYearToMonth) {
        return new CKuvYearMonthInterval(code, qualifier.GetLeadingPrecision());
    }
    return new CKuvDayTimeInterval(code, qualifier.GetLeadingPrecision(),
                                   qualifier.GetFractionalPrecision());
}

}  // namespace

CKuvDynamicParam::CKuvDynamicParam(const CKuvDynamicParam& other)
    : CKuvNode(other), number_(other.number_) {
    type_.CopyQualifier(other.type_);
}

int CKuvDynamicParam::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append("?");
        if (type_.GetIntervalCode() == 0) return;
        CKuvUcStr qualifier;
        type_.FormatQualifier(qualifier);
        out.Append(" ");
        out.AppendStr(qualifier);
    });
}

CKuvNode* CKuvDynamicParam::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                         CKuvPrepareAttrs*) {
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        auto* prepared = new CKuvDynamicParam(*this);
        // Stored at once, so the helper can reach the new node even when a later step raises.
        made = prepared;
        *desc = new CKuvColumnDesc;
        CKuvRequestContextBase& request = context_with_item(number_);
        const std::unique_ptr<CKuvValue> declared(declared_type(type_));
        // This must come before the type is read back below, so that a written interval type is
        // the one found there. The item's mode is passed through unchanged.
        if (declared) request.DescribeValueAreaItem(number_, declared.get(), request.ValueAreaMode(number_));
        (*desc)->SetNullable(request.ValueAreaMode(number_));
        (*desc)->SetName(*request.ValueAreaName(number_));
        // Without a type the descriptor stays untyped and no result value is set here;
        // DescribeParam can still set one.
        if (const CKuvValue* type = request.ValueAreaType(number_)) {
            (*desc)->SetType(type);
            prepared->SetResultValue(result_value_of(*type));
        }
        // The planner gets the prepared copy, not the parsed node, because the copy holds the
        // result value to be bound.
        KuvPlannerOf(context).AddParameter(context, prepared);
    });
}

CKuvNode* CKuvDynamicParam::PrepareAsRow(CKuvColumnList** columns, CKuvPrepareContext& context,
                                         CKuvPrepareAttrs* attrs) {
    return KuvPrepareValueAsRow(*this, columns, context, attrs);
}

int CKuvDynamicParam::DescribeParam(CKuvValue* type, int nullable, int) {
    // No type to offer counts as success and changes nothing, whereas a missing request context
    // gives 0.
    if (!type) return 1;
    CKuvRequestContextBase* request = KuvCurrentContext();
    if (!request) return 0;
    request->DescribeValueAreaItem(number_, type, nullable);
    // Built before the old value is deleted, so `type` may even point to that old value while it
    // is being cloned.
    CKuvValue* result = result_value_of(*type);
    delete GetResultValue();
    SetResultValue(result);
    return 1;
}

// The node's own value is returned, not a copy, so the next BindValue changes what the caller
// sees.
CKuvValue* CKuvDynamicParam::EvaluateValue(CKuvPrepareContext&) {
    return GetResultValue();
}

int CKuvDynamicParam::BindValue() {
    CKuvRequestContextBase& request = context_with_item(number_);
    const CKuvValue* value = request.ValueAreaData(number_);
    if (!value) return KuvRaise(kKuvErrUsingClauseRequired);
    // An undescribed parameter cannot take a value: it was refused at prepare (14218).
    CKuvValue* result = GetResultValue();
    // The tests run in this order, so Assign is tried only on a compatible value. It writes into
    // the existing object, so pointers from EvaluateValue stay valid across executions.
    if (!result || !result->IsAssignableFrom(value) || !result->Assign(*value)) {
        return KuvRaise(kKuvErrDataTypesMismatch);
    }
    return 1;
}
