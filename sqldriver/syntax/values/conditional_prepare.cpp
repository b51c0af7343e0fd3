// Preparing, printing and evaluating the conditional plans: simple and searched CASE, COALESCE
// and NULLIF.
#include <memory>

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/prepare_attrs.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/result_type.h"
#include "sqldriver/syntax/values/conditional_nodes.h"
#include "sqldriver/syntax/values/value_prepare.h"
#include "sqldriver/types/compare_ops.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/value.h"

namespace {

// The type of the results of a list-based form: the common type of every typed result, each
// untyped one (a dynamic parameter) described with it; 14218 when none is typed.
CKuvValue* common_result_type(const CKuvNodeArray& results, const KuvDescHolder* descs,
                              CKuvNode* else_result, const KuvDescHolder& else_desc) {
    KuvTypeHolder type;
    for (int i = 0; i < results.Count(); ++i) {
        // The running type is released into KuvCombineResultType and its answer is taken back into
        // the holder, so each round replaces the type of the round before.
        type.reset(KuvCombineResultType(type.release(), KuvTypeOf(descs[i])));
    }
    if (else_result) type.reset(KuvCombineResultType(type.release(), KuvTypeOf(else_desc)));
    // Reached with no type when each result is a parameter, as in COALESCE (?, ?), or when there
    // are no results.
    if (!type) KuvRaise(kKuvErrParameterMisplaced);
    // A second pass is needed because the common type is known only after the last result: in
    // COALESCE (?, a, b) the parameter gets the type combined from a and b. The call goes to typed
    // results too.
    for (int i = 0; i < results.Count(); ++i) results[i]->DescribeParam(type.get(), 1, 0);
    if (else_result) else_result->DescribeParam(type.get(), 1, 0);
    return type.release();
}

// The result descriptor of a list-based form, and its result value: a NULL of the type.
void describe_result(CKuvColumnDesc** desc, CKuvNode& plan, const CKuvValue& type) {
    *desc = new CKuvColumnDesc;
    (*desc)->SetType(&type);
    // A COALESCE plan returns the value of one of its arguments and never a value of its own, so
    // it gets no result value.
    if (plan.Kind() == kKuvNodeCoalesce) return;
    CKuvValue* result = type.Clone();
    result->SetNull();
    plan.SetResultValue(result);
}

// The ELSE's value, or the result value set to NULL.
CKuvValue* else_or_null(CKuvNode& plan, CKuvNode* else_result, CKuvPrepareContext& context) {
    if (else_result) return else_result->EvaluateValue(context);
    // Set again on each call, so the answer does not depend on what happened to the value since it
    // was prepared. The plan must have a result value, as describe_result gives both CASE plans.
    plan.GetResultValue()->SetNull();
    return plan.GetResultValue();
}

// " WHEN " item " THEN " result for each pair, " ELSE " result, " END".
void append_pairs(CKuvUcStr& out, const CKuvNodeArray& items, const CKuvNodeArray& thens,
                  CKuvNode* else_result) {
    // The two arrays run in parallel, so thens must hold at least as many entries as items.
    for (int i = 0; i < items.Count(); ++i) {
        out.Append(" WHEN ");
        items[i]->PrintSql(out);
        out.Append(" THEN ");
        thens[i]->PrintSql(out);
    }
    if (else_result) {
        out.Append(" ELSE ");
        else_result->PrintSql(out);
    }
    out.Append(" END");
}

}  // namespace

CKuvNode* CKuvSimpleCase::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                       CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        // Item 2*i is the WHEN value of pair i and item 2*i+1 its THEN result, so six items make
        // three pairs.
        const int pairs = Degree() / 2;
        auto* plan = new CKuvSimpleCasePlan(pairs);
        made = plan;
        KuvDescHolder operand_desc;
        CKuvNode* operand = KuvPrepareOperandShared(operand_, operand_desc, context, attrs);
        plan->SetOperand(operand);
        // A copy, because the type may instead come from a WHEN value, whose descriptor lives for
        // only one round of the loop.
        KuvTypeHolder operand_type(
            KuvTypeOf(operand_desc) ? KuvTypeOf(operand_desc)->Clone() : nullptr);
        // One descriptor for each THEN result, kept past the loop because common_result_type needs
        // them all together. The array has at least one element even without pairs.
        std::unique_ptr<KuvDescHolder[]> then_descs(new KuvDescHolder[pairs > 0 ? pairs : 1]);
        for (int i = 0; i < pairs; ++i) {
            KuvDescHolder when_desc;
            CKuvNode* when = KuvPrepareOperandShared(static_cast<CKuvNode*>(GetItem(2 * i)),
                                                     when_desc, context, attrs);
            plan->Whens().Set(i, when);
            const CKuvValue* when_type = KuvTypeOf(when_desc);
            // In CASE ? WHEN 1 the operand takes the type of the first WHEN value, and later
            // untyped WHEN values then take it from operand_type. If the first WHEN value is
            // untyped too, this raises, even when a later one has a type.
            if (!operand_type) {
                if (!when_type) KuvRaise(kKuvErrParameterMisplaced);
                operand->DescribeParam(const_cast<CKuvValue*>(when_type), 0, 0);
                operand_type.reset(when_type->Clone());
            } else if (!when_type) {
                when->DescribeParam(operand_type.get(), 0, 0);
                when_type = operand_type.get();
            }
            // Both types are set by now, whichever path was taken, so the check covers each pair.
            if (!when_type->IsComparableWith(operand_type.get())) {
                KuvRaise(kKuvErrDataTypesMismatch);
            }
            // Chosen once, as soon as the operand's type is settled, and used for all pairs.
            // Without pairs there is no operator, but the evaluation loop then never asks for one.
            if (i == 0) plan->SetExtra(KuvNewEqualOp(*operand_type));
            plan->Thens().Set(i, KuvPrepareOperandShared(static_cast<CKuvNode*>(GetItem(2 * i + 1)),
                                                         then_descs[i], context, attrs));
        }
        KuvDescHolder else_desc;
        if (GetElse()) {
            plan->SetElse(KuvPrepareOperandShared(GetElse(), else_desc, context, attrs));
        }
        KuvTypeHolder type(
            common_result_type(plan->Thens(), then_descs.get(), plan->GetElse(), else_desc));
        describe_result(desc, *plan, *type);
        if (operand_desc) (*desc)->SetName(operand_desc->GetName());
    });
}

CKuvNode* CKuvSearchedCase::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                         CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        const int pairs = Degree() / 2;
        auto* plan = new CKuvSearchedCasePlan(pairs);
        made = plan;
        std::unique_ptr<KuvDescHolder[]> then_descs(new KuvDescHolder[pairs > 0 ? pairs : 1]);
        for (int i = 0; i < pairs; ++i) {
            // The condition works on a copy with the top-conjunct entry cleared, because a
            // condition inside CASE is not itself a conjunct of the enclosing predicate. Of its
            // changes, only the outer-reference mark is carried back to attrs.
            CKuvPrepareAttrs local(*attrs);
            local[kKuvAttrTopConjunct] = 0;
            plan->Conditions().Set(
                i, static_cast<CKuvNode*>(GetItem(2 * i))->PreparePredicate(context, &local));
            if (local[kKuvAttrOuterReference]) (*attrs)[kKuvAttrOuterReference] = 1;
            plan->Thens().Set(i, KuvPrepareOperand(static_cast<CKuvNode*>(GetItem(2 * i + 1)),
                                                   then_descs[i], context, attrs));
        }
        KuvDescHolder else_desc;
        if (GetElse()) {
            // The ELSE result gets a private copy for the same reason as the conditions.
            CKuvPrepareAttrs local(*attrs);
            local[kKuvAttrTopConjunct] = 0;
            plan->SetElse(KuvPrepareOperand(GetElse(), else_desc, context, &local));
            if (local[kKuvAttrOuterReference]) (*attrs)[kKuvAttrOuterReference] = 1;
        }
        KuvTypeHolder type(
            common_result_type(plan->Thens(), then_descs.get(), plan->GetElse(), else_desc));
        describe_result(desc, *plan, *type);
    });
}

CKuvNode* CKuvCoalesce::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                     CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        const int count = Degree();
        auto* plan = new CKuvCoalescePlan(count);
        made = plan;
        std::unique_ptr<KuvDescHolder[]> descs(new KuvDescHolder[count > 0 ? count : 1]);
        for (int i = 0; i < count; ++i) {
            plan->Arguments().Set(i, KuvPrepareOperandShared(static_cast<CKuvNode*>(GetItem(i)),
                                                             descs[i], context, attrs));
        }
        // COALESCE has no ELSE, so an empty holder fills the reference parameter; it is not read
        // while else_result is null.
        const KuvDescHolder no_else;
        KuvTypeHolder type(common_result_type(plan->Arguments(), descs.get(), nullptr, no_else));
        describe_result(desc, *plan, *type);
    });
}

CKuvNode* CKuvNullIf::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                   CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        auto* prepared = new CKuvNullIf;
        made = prepared;
        *desc = new CKuvColumnDesc;
        KuvDescHolder left_desc, right_desc;
        KuvPrepareBothOperands(*this, *prepared, left_desc, right_desc, context, attrs, true);
        CKuvNode* left = prepared->GetLeft();
        CKuvNode* right = prepared->GetRight();
        const CKuvValue* left_type = KuvTypeOf(left_desc);
        const CKuvValue* right_type = KuvTypeOf(right_desc);
        // NULLIF (?, ?) is refused because neither side can lend a type.
        if (!left_type && !right_type) KuvRaise(kKuvErrParameterMisplaced);
        KuvTypeHolder type;
        if (!left_type) {
            // In NULLIF (?, a) the parameter takes both the type and the nullability of a; the
            // next branch is its mirror image.
            left->DescribeParam(const_cast<CKuvValue*>(right_type), right_desc->GetNullable(), 0);
            type.reset(right_type->Clone());
        } else if (!right_type) {
            right->DescribeParam(const_cast<CKuvValue*>(left_type), left_desc->GetNullable(), 0);
            type.reset(left_type->Clone());
        } else {
            if (!left_type->IsComparableWith(right_type)) KuvRaise(kKuvErrDataTypesMismatch);
            type.reset(KuvResultTypeOf(*left_type, *right_type));
            // Being comparable is not taken as proof of a common type, so a null answer is handled
            // as a mismatch too.
            if (!type) KuvRaise(kKuvErrDataTypesMismatch);
        }
        (*desc)->SetType(type.get());
        // Has to come before the change to CKuvDouble below: the descriptor and the equality
        // operator follow the operands' type, and only the result value is a double.
        prepared->SetExtra(KuvNewEqualOp(*type));
        // A numeric result is a DOUBLE PRECISION like every evaluated number.
        if (type->IsNumeric()) type.reset(new CKuvDouble);
        type->SetNull();
        prepared->SetResultValue(type.release());
    });
}

CKuvValue* CKuvNullIf::EvaluateValue(CKuvPrepareContext& context) {
    CKuvValue* left = GetLeft()->EvaluateValue(context);
    CKuvValue* right = GetRight()->EvaluateValue(context);
    const auto* equal = static_cast<const CKuvCompareOp*>(GetExtra());
    if (!left || !right || equal->Compare(*left, *right) == 0) return left;
    // Not set to NULL again here, so it relies on PrepareValue having done so and on nobody
    // writing to it since.
    return GetResultValue();
}

CKuvValue* CKuvSimpleCasePlan::EvaluateValue(CKuvPrepareContext& context) {
    CKuvValue* operand = GetOperand()->EvaluateValue(context);
    // A NULL operand equals nothing, so the WHEN values are not even evaluated and the ELSE
    // decides.
    if (operand && !operand->IsNull()) {
        const auto* equal = static_cast<const CKuvCompareOp*>(GetExtra());
        for (int i = 0; i < whens_.Count(); ++i) {
            CKuvValue* when = whens_[i]->EvaluateValue(context);
            // Only an answer of 1 selects the pair; a NULL WHEN value is passed over before the
            // comparison.
            if (when && !when->IsNull() && equal->Compare(*operand, *when) == 1) {
                // Returning here leaves the later WHEN values and the other THEN results
                // unevaluated.
                return thens_[i]->EvaluateValue(context);
            }
        }
    }
    return else_or_null(*this, GetElse(), context);
}

CKuvValue* CKuvSearchedCasePlan::EvaluateValue(CKuvPrepareContext& context) {
    for (int i = 0; i < conditions_.Count(); ++i) {
        // Only 1 counts as true; after another answer the next condition is tried.
        if (conditions_[i]->EvaluatePredicate(context) == 1) {
            return thens_[i]->EvaluateValue(context);
        }
    }
    return else_or_null(*this, GetElse(), context);
}

CKuvValue* CKuvCoalescePlan::EvaluateValue(CKuvPrepareContext& context) {
    // The last argument is kept out of the loop because its value is returned whether NULL or not.
    // With three arguments, 0 and 1 are tested and 2 is returned as it is; with none, last is -1
    // and the answer is a null pointer.
    const int last = arguments_.Count() - 1;
    for (int i = 0; i < last; ++i) {
        CKuvValue* value = arguments_[i]->EvaluateValue(context);
        if (value && !value->IsNull()) return value;
    }
    return last >= 0 ? arguments_[last]->EvaluateValue(context) : nullptr;
}

// The plan needs its own printing because PrepareValue fills its arrays and not the inherited item
// list. The operand is used without a test, so it must have been set.
int CKuvSimpleCasePlan::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append(" CASE ");
        GetOperand()->PrintSql(out);
        append_pairs(out, whens_, thens_, GetElse());
    });
}

int CKuvSearchedCasePlan::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append(" CASE ");
        // The conditions take the place of the WHEN values, so both CASE plans share one routine
        // for the pairs.
        append_pairs(out, conditions_, thens_, GetElse());
    });
}

int CKuvCoalescePlan::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append("COALESCE (");
        // Prints from the plan's own array, since the inherited list that CKuvCoalesce prints is
        // not filled in a plan.
        for (int i = 0; i < arguments_.Count(); ++i) {
            if (i > 0) out.Append(", ");
            arguments_[i]->PrintSql(out);
        }
        out.Append(")");
    });
}
