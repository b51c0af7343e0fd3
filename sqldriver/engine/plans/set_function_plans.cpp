// Preparing the set functions and evaluating them over the groups of their query.
#include "sqldriver/engine/plans/set_function_plans.h"

#include <memory>

#include "sqldriver/engine/plans/engine_planner.h"
#include "sqldriver/engine/plans/from_plan.h"
#include "sqldriver/engine/plans/table_ref_plan.h"
#include "sqldriver/eval/group_row_source.h"
#include "sqldriver/eval/ptr_vector.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/column_ref.h"
#include "sqldriver/syntax/prepare_attrs.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/values/set_functions.h"
#include "sqldriver/types/arith_ops.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/compare_ops.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/number.h"
#include "sqldriver/types/numeric.h"
#include "sqldriver/types/year_month_interval.h"

namespace {

// Prepares set functions as plans bound to a group row source and computes their values for its
// current group. PrepareSetFunction resolves the argument, picks the group source, the operator
// and the result type, and stores them in the plan. EvaluateValue then answers COUNT(*) and empty
// groups from the group's limits alone, hands a plain column to the group source, and leaves other
// arguments to EvaluateRows, which uses the stored operator. The result value is allocated once at
// preparing and overwritten by each evaluation.
constexpr int kCountDigits = 10;

// The innermost query's FROM list; 40972 when none is in scope.
CKuvTableRefListPlan& innermost_from(CKuvPrepareContext& context) {
    CKuvTableRefListPlan* from = KuvInnermostScope(context);
    if (!from) KuvRaise(kKuvErrInternal);
    return *from;
}

// A set function counts or walks the rows of a group, so the group row source must hold them
// even when the query groups by nothing and the argument reads no column: the first column of
// the first table joins its values.
void keep_rows_for_count(CKuvTableRefListPlan& from, CKuvPrepareContext& context) {
    // With a GROUP BY nothing is added, and without a table there is no column to add.
    if (from.GetGroupByPlan() || from.GetEntryCount() == 0) return;
    const int source = from.GetEntry(0)->GetRowSourceIndex();
    CKuvRowSource& rows = KuvRowSourceAt(context, source);
    if (!rows.GetColumns() || rows.GetColumns()->GetCount() == 0) return;
    const CKuvColumnDesc& desc = rows.GetColumns()->GetColumn(0);
    auto value = std::make_unique<CKuvResolvedColumnRef>();
    value->SetName(nullptr, desc.GetName());
    value->SetRowSourceIndex(source);
    value->SetColumnIndex(0);
    rows.AddUsedColumn(*value);
    int added = 0;
    from.AddGroupValue(value.get(), desc, &added);
    // The reference changes hands only when added comes back nonzero; otherwise it is freed here.
    if (added) value.release();
}

// A COUNT(*) of group row source `groups` with its descriptor.
CKuvNode* make_count_all(int groups, CKuvColumnDesc& desc) {
    CKuvNumeric type(kCountDigits);
    desc.SetType(&type);
    desc.SetName(CKuvIdentifier("COUNT (*)"));
    auto* plan = new CKuvSetFunctionPlan(kKuvNodeCountAll, 0, groups);
    // The plan gets a clone because type is a local that ends with this function.
    plan->SetResultValue(type.Clone());
    return plan;
}

// The operator a MAX, MIN, AVG or SUM of `type` works with; null for COUNT.
CKuvObject* operator_for(int kind, const CKuvValue& type) {
    const int code = type.GetTypeCode();
    // Relies on the codes from kKuvTypeNumeric to kKuvTypeDouble being one unbroken run of numeric
    // types.
    const bool numeric = code >= kKuvTypeNumeric && code <= kKuvTypeDouble;
    // MIN gets the same greater-than operators as MAX; EvaluateRows turns the test round for it.
    if (kind == kKuvNodeMax || kind == kKuvNodeMin) {
        if (code == kKuvTypeCharacter || code == kKuvTypeCharacterVarying) {
            return new CKuvCharGreaterOp;
        }
        if (numeric) return new CKuvNumericGreaterOp;
        if (code == kKuvTypeDatetime) return new CKuvDatetimeGreaterOp;
        if (code == kKuvTypeInterval) return new CKuvIntervalGreaterOp;
        if (code == kKuvTypeBit || code == kKuvTypeBitVarying) return new CKuvBitGreaterOp;
        KuvRaise(kKuvErrFeatureNotSupported);
    }
    if (kind == kKuvNodeAvg || kind == kKuvNodeSum) {
        if (code == kKuvTypeCharacter || code == kKuvTypeCharacterVarying ||
            code == kKuvTypeDatetime) {
            // Character strings and datetimes are reported as a type mismatch, while other types
            // without an addition, such as bit strings, reach the feature error below.
            KuvRaise(kKuvErrDataTypesMismatch);
        }
        if (numeric) return new CKuvNumericAddOp;
        if (code == kKuvTypeInterval) return new CKuvIntervalAddOp;
        KuvRaise(kKuvErrFeatureNotSupported);
    }
    return nullptr;
}

// `interval` divided by `n`, assigned back.
void divide_interval(CKuvValue& interval, int n) {
    std::unique_ptr<CKuvValue> quotient;
    // Whatever is not year-month is cast to day-time, so the caller must pass an interval.
    // EvaluateRows keeps to this: operator_for lets AVG through for numbers and intervals only,
    // and numbers are divided as doubles.
    if (interval.IsYearMonthInterval()) {
        quotient.reset(static_cast<CKuvYearMonthInterval&>(interval).Divide(n));
    } else {
        quotient.reset(static_cast<CKuvDayTimeInterval&>(interval).Divide(n));
    }
    interval.Assign(*quotient);
}

}  // namespace

// Makes one pass with the result value as accumulator. SUM and AVG tell from count whether a first
// value has been seen, MAX and MIN from the result still being NULL. For 4, NULL, 6 an AVG ends
// with sum 10 and count 2, giving 5, and sets *null_met; for NULL, 4, 6 the value is the same but
// *null_met is left alone.
void CKuvSetFunctionPlan::EvaluateRows(CKuvGroupRowSource& groups, CKuvPrepareContext& context,
                                       int* null_met) {
    CKuvValue* result = GetResultValue();
    CKuvNode& argument = *GetOperand();
    const bool summing = kind_ == kKuvNodeSum || kind_ == kKuvNodeAvg;
    // Null for SUM and AVG, and for COUNT, which has no operator; only the MAX and MIN branch uses
    // it.
    const auto* order = summing ? nullptr : dynamic_cast<const CKuvCompareOp*>(GetExtra());
    // Numbers are summed in DOUBLE PRECISION and assigned to the result's type at the end.
    const bool numeric_sum = summing && result->IsNumeric();
    double sum = 0;
    int count = 0;
    // SUM, AVG, MAX and MIN keep this NULL when the argument is NULL in each row.
    result->SetNull();
    for (int more = groups.Load(); more; more = groups.FetchNext()) {
        const CKuvValue* v = argument.EvaluateValue(context);
        const bool null = !v || v->IsNull();
        if (kind_ == kKuvNodeCount) {
            if (null) {
                *null_met = 1;
            } else {
                ++count;
            }
            continue;
        }
        if (summing && count == 0) {
            // NULLs before the first value leave the result NULL without a report.
            if (null) continue;
            if (numeric_sum) {
                sum = static_cast<const CKuvNumber&>(*v).AsDouble();
            } else {
                // The first interval is assigned rather than added, since the result is still NULL
                // at this point.
                result->Assign(*v);
            }
            count = 1;
            continue;
        }
        if (null) {
            *null_met = 1;
            continue;
        }
        if (summing) {
            ++count;
            if (numeric_sum) {
                sum += static_cast<const CKuvNumber&>(*v).AsDouble();
            } else {
                // The result is both the left operand and the target, so the running total stays
                // in the result's own type.
                static_cast<const CKuvArithOp*>(GetExtra())->Apply(*result, *result, v);
            }
        } else if (result->IsNull() || order->Compare(*result, *v) == (kind_ == kKuvNodeMin)) {
            // The operator tests whether the result is greater than the value. MIN replaces the
            // result when it is, MAX when it is not: with 5 held and 3 coming in, MIN takes 3 and
            // MAX keeps 5. An equal value makes MAX assign again, which changes nothing.
            result->Assign(*v);
        }
    }
    if (kind_ == kKuvNodeCount) {
        result->SetLong(count);
    } else if (numeric_sum && count > 0) {
        result->SetDouble(kind_ == kKuvNodeAvg ? sum / count : sum);
    } else if (kind_ == kKuvNodeAvg && count > 0) {
        // Only an interval AVG gets here; an interval SUM, like MAX and MIN, is already complete
        // in the result.
        divide_interval(*result, count);
    }
}

// Returns the plan's own result value, so the next evaluation overwrites what the caller was
// given.
CKuvValue* CKuvSetFunctionPlan::EvaluateValue(CKuvPrepareContext& context) {
    auto& groups = static_cast<CKuvGroupRowSource&>(KuvRowSourceAt(context, group_source_));
    CKuvValue* result = GetResultValue();
    int first = 0;
    // Starting from 0 and -1 gives zero rows if the limits are left as they are. Both limits are
    // inclusive: 3 and 7 make 5 rows.
    int last = -1;
    groups.GetLimits(&first, &last);
    const int rows = last >= first ? last - first + 1 : 0;
    // A count over no rows is 0, whereas the other functions give NULL below.
    if (kind_ == kKuvNodeCountAll || (kind_ == kKuvNodeCount && rows == 0)) {
        result->SetLong(kind_ == kKuvNodeCountAll ? rows : 0);
        return result;
    }
    if (rows == 0) {
        result->SetNull();
        return result;
    }
    int null_met = 0;
    const auto* column = GetOperand()->Kind() == kKuvNodeColumnRef
                             ? static_cast<const CKuvResolvedColumnRef*>(GetOperand())
                             : nullptr;
    if (!column) {
        EvaluateRows(groups, context, &null_met);
    } else {
        // The index is valid in the group source because preparing took group_source_ from this
        // same column's row source.
        const int at = column->GetColumnIndex();
        switch (kind_) {
            case kKuvNodeMax:
                groups.Max(result, at, &null_met);
                break;
            case kKuvNodeMin:
                groups.Min(result, at, &null_met);
                break;
            case kKuvNodeAvg:
                groups.Avg(result, distinct_, at, &null_met);
                break;
            case kKuvNodeSum:
                groups.Sum(result, distinct_, at, &null_met);
                break;
            // Only COUNT is left here, as COUNT(*) has returned above.
            default:
                groups.Count(result, distinct_, at, &null_met);
                break;
        }
    }
    // One warning per evaluation, however many NULLs were passed over.
    if (null_met) KuvWarn(kKuvWarnNullEliminated);
    return result;
}

// The argument is prepared under a copy of the attributes, so the clause and reference settings
// made for it do not reach the caller. Just two marks are written back to attrs: that a DISTINCT
// was used and that the argument is an outer reference.
CKuvNode* CKuvEnginePlanner::PrepareSetFunction(const CKuvSetFunction& function,
                                                CKuvColumnDesc** desc,
                                                CKuvPrepareContext& context,
                                                CKuvPrepareAttrs* attrs) {
    std::unique_ptr<CKuvNode> argument;
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        *desc = new CKuvColumnDesc;
        CKuvTableRefListPlan& from = innermost_from(context);
        // Comes before any group source is made, and for COUNT(*) as well, which has no argument
        // that could bring in a column.
        keep_rows_for_count(from, context);
        if (function.Kind() == kKuvNodeCountAll) {
            made = make_count_all(from.MakeGroupSource(context), **desc);
            return;
        }
        if (function.GetQuantifier() == 1) {
            // The mark set in the caller's attributes makes a second DISTINCT prepared under them
            // fail here.
            if ((*attrs)[kKuvAttrDistinct]) KuvRaise(kKuvErrDuplicateDistinct);
            (*attrs)[kKuvAttrDistinct] = 1;
            // DISTINCT needs a plain column because only the group source's Avg, Sum and Count
            // take the distinct flag; EvaluateRows does not look at it. MAX and MIN ignore it, as
            // duplicates cannot change their value.
            if (function.GetOperand()->Kind() != kKuvNodeColumnRef) {
                KuvRaise(kKuvErrDistinctNotColumn);
            }
        }
        CKuvPrepareAttrs local(*attrs);
        if (local[kKuvAttrClause] == 3) {
            // Within this clause value a set function is accepted only when the HAVING mark is set
            // too.
            if (!local[kKuvAttrInHaving]) KuvRaise(kKuvErrMisleadingSetFunction);
            local[kKuvAttrReferenceRule] = 2;
        } else {
            local[kKuvAttrReferenceRule] = 0;
        }
        local[kKuvAttrInSetFunction] = 1;
        CKuvColumnDesc* raw = nullptr;
        argument.reset(function.GetOperand()->PrepareValue(&raw, context, &local));
        std::unique_ptr<CKuvColumnDesc> argument_desc(raw);
        if (!argument_desc || !argument_desc->GetType()) KuvRaise(kKuvErrParameterMisplaced);
        (*desc)->Assign(*argument_desc);
        if (local[kKuvAttrOuterReference]) {
            // An outer reference must be the whole argument: a bare outer column passes, an
            // expression around it is refused.
            if (argument->Kind() != kKuvNodeColumnRef) KuvRaise(kKuvErrSingleOuterReference);
            (*attrs)[kKuvAttrOuterReference] = 1;
        }
        int groups = local[kKuvAttrGroupSource];
        // A negative index means that preparing the argument settled on no group source, so the
        // innermost query provides one.
        if (groups < 0) groups = from.MakeGroupSource(context);
        if (argument->Kind() == kKuvNodeColumnRef) {
            // A column argument overrides the choice above with the row source it was resolved to,
            // which EvaluateValue needs for its column index.
            groups = static_cast<CKuvResolvedColumnRef&>(*argument).GetRowSourceIndex();
        }
        const int kind = function.Kind();
        // COUNT(5) is planned as COUNT(*), since the literal is the same in each row and the
        // number of rows is the answer. The prepared argument is then not needed and is freed on
        // return.
        if (kind == kKuvNodeCount && argument->Kind() == kKuvNodeLiteral) {
            made = make_count_all(groups, **desc);
            return;
        }
        const CKuvValue& type = *argument_desc->GetType();
        // Chosen before the plan is built, so an unsupported type is refused here and not at
        // execution.
        std::unique_ptr<CKuvObject> op(operator_for(kind, type));
        std::unique_ptr<CKuvValue> result_type;
        if (kind == kKuvNodeCount) {
            result_type = std::make_unique<CKuvNumeric>(kCountDigits);
            (*desc)->SetType(result_type.get());
        } else {
            // The other functions keep the argument's type: an AVG over integers is worked out in
            // double precision but stored into an integer value.
            result_type.reset(type.Clone());
        }
        CKuvUcStr name;
        std::unique_ptr<CKuvNode>(function.Clone())->PrintSql(name);
        CKuvIdentifier identifier(name);
        // Delimited because the function's SQL text, with its parentheses, is no regular
        // identifier.
        identifier.SetDelimited(1);
        (*desc)->SetName(identifier);
        (*desc)->SetDirectColumn(0);
        auto* plan = new CKuvSetFunctionPlan(kind, function.GetQuantifier(), groups);
        made = plan;
        plan->SetOperand(argument.release());
        plan->SetResultValue(result_type.release());
        plan->SetExtra(op.release());
    });
}
