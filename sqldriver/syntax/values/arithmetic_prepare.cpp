// Preparing and evaluating +, -, *, / and the unary minus: the branch by the operand types
// (numbers, a datetime and an interval, two intervals, an interval and a number), the
// description of an untyped parameter from the other operand, and folding over literals.
#include <memory>
#include <utility>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/prepare_attrs.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/values/arithmetic_nodes.h"
#include "sqldriver/syntax/values/value_prepare.h"
#include "sqldriver/types/arith_ops.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/numeric.h"
#include "sqldriver/types/value.h"
#include "sqldriver/types/year_month_interval.h"
#include "sqldriver/types/day_time_interval.h"

namespace {

// Turns an arithmetic node into a prepared one and evaluates it. PrepareValue prepares both
// operands, works out a step type when both are typed, lets a branch function choose the result
// type, result value and operator, and tries constant folding last. An operand without a type is
// described from its partner, so at least one must be typed. Evaluation casts the node's extra
// object to an arithmetic operator without a check and therefore relies on preparation having
// stored one.
enum class Operator { kAdd, kSubtract, kMultiply, kDivide };

Operator operator_of(int kind) {
    switch (kind) {
        case kKuvNodeSubtract:
            return Operator::kSubtract;
        case kKuvNodeMultiply:
            return Operator::kMultiply;
        case kKuvNodeDivide:
            return Operator::kDivide;
        // kKuvNodeAdd arrives here together with any kind not listed, so a new dyadic operator
        // without a case of its own would be prepared as a sum.
        default:
            return Operator::kAdd;
    }
}

CKuvArithmeticNode* new_node(Operator op) {
    switch (op) {
        case Operator::kSubtract:
            return new CKuvSubtract;
        case Operator::kMultiply:
            return new CKuvMultiply;
        case Operator::kDivide:
            return new CKuvDivide;
        case Operator::kAdd:
            // Leaves the switch for the final return, which gives the function a result on every
            // path, even for a value outside the enumeration.
            break;
    }
    return new CKuvAdd;
}

// The left type is asked with the right one as argument, so operand order matters. PrepareValue
// takes a null answer as a type mismatch.
CKuvValue* operand_result_type(Operator op, const CKuvValue& left, const CKuvValue& right) {
    switch (op) {
        case Operator::kSubtract:
            return left.SubtractResultType(&right);
        case Operator::kMultiply:
            return left.MultiplyResultType(&right);
        case Operator::kDivide:
            return left.DivideResultType(&right);
        case Operator::kAdd:
            break;
    }
    return left.AddResultType(&right);
}

CKuvArithOp* numeric_op(Operator op) {
    switch (op) {
        case Operator::kSubtract:
            return new CKuvNumericSubtractOp;
        case Operator::kMultiply:
            return new CKuvNumericMultiplyOp;
        case Operator::kDivide:
            return new CKuvNumericDivideOp;
        case Operator::kAdd:
            break;
    }
    return new CKuvNumericAddOp;
}

// One prepared operand: the node, its descriptor and whether it came without a type.
struct Side {
    // A plain pointer that PrepareValue hands to the new node at once; desc stays with the Side
    // and moves along when two Sides are swapped.
    CKuvNode* node = nullptr;
    KuvDescHolder desc;
    // Null for an operand without a type, which is how the branches recognize a dynamic parameter.
    const CKuvValue* Type() const { return KuvTypeOf(desc); }
};

// Prepares an operand on a copy of `attrs`; the outer-reference word goes up, and for + also a
// grouping row source the operand found.
void prepare_side(Side& side, CKuvNode* operand, CKuvPrepareContext& context,
                  CKuvPrepareAttrs* attrs, bool passes_group) {
    // The copy keeps what one operand changes in the attributes from reaching its sibling, apart
    // from the entries lifted below.
    CKuvPrepareAttrs copy(*attrs);
    side.node = KuvPrepareOperandShared(operand, side.desc, context, &copy);
    if (copy[kKuvAttrOuterReference]) (*attrs)[kKuvAttrOuterReference] = 1;
    if (passes_group && copy[kKuvAttrGroupSource] > 0) {
        (*attrs)[kKuvAttrGroupSource] = copy[kKuvAttrGroupSource];
    }
}

// Describes the untyped one of `a` and `b` with `type`; answers whether one was untyped.
bool describe_untyped(Side& a, Side& b, const CKuvValue& type, int nullable) {
    // Picks b when a is typed, otherwise a. With both typed, b is picked and the next test answers
    // false, so callers need not check first. The case of both untyped has been refused in
    // PrepareValue.
    Side& untyped = a.Type() ? b : a;
    if (untyped.Type()) return false;
    untyped.node->DescribeParam(const_cast<CKuvValue*>(&type), nullable, 0);
    return true;
}

// The nullable flag of the typed operand of two, for the description of the other.
int typed_nullable(const Side& left, const Side& right) {
    // Needs at least one typed operand: if the left has no type, the right is taken to be the
    // typed one.
    return left.Type() ? left.desc->GetNullable() : right.desc->GetNullable();
}

// What the branch chose: the result type, the node's result value and its operator.
struct Branch {
    KuvTypeHolder type;
    // The two plain pointers pass to the node in PrepareValue, while type stays with the Branch
    // and is only lent to KuvFoldConstant.
    CKuvValue* result = nullptr;
    CKuvArithOp* op = nullptr;
};

// + and - of numbers, a datetime and an interval, or two intervals.
Branch additive_branch(Operator op, Side& left, Side& right, KuvTypeHolder& step_type) {
    const CKuvValue* l = left.Type();
    const CKuvValue* r = right.Type();
    const bool adds = op == Operator::kAdd;
    Branch branch;
    // One number is enough to come here, because an untyped partner is then described with that
    // number's type.
    if ((l && l->IsNumeric()) || (r && r->IsNumeric())) {
        const bool untyped = describe_untyped(left, right, l ? *l : *r, typed_nullable(left, right));
        // step_type is empty when an operand was untyped, so n + ? is announced as a double, while
        // two typed numbers keep the type computed from both.
        branch.type.reset(untyped ? new CKuvDouble : step_type.release());
        // The working value is a CKuvDouble whatever numeric type is announced, so the result
        // value and the descriptor may differ in type.
        branch.result = new CKuvDouble;
        branch.op = numeric_op(op);
        return branch;
    }
    // Testing the left side is enough: PrepareValue has already moved the datetime of a sum there.
    // A difference is not swapped, so ? - datetime fails these tests and raises a mismatch below.
    if (l && l->IsDatetime()) {
        if (!r) {
            // A parameter beside a date is described as a year-month interval, beside another
            // datetime as a day-time interval.
            const bool date = l->GetDatetimeCode() == 1;
            KuvTypeHolder interval(date ? static_cast<CKuvValue*>(new CKuvYearMonthInterval(kKuvMonth))
                                     : new CKuvDayTimeInterval(kKuvSecond));
            right.node->DescribeParam(interval.get(), 1, 0);
        }
        // Without a step type, as in datetime + ?, the result keeps the left operand's type.
        branch.type.reset(step_type ? step_type.release() : l->Clone());
        branch.result = branch.type->Clone();
        branch.op = adds ? static_cast<CKuvArithOp*>(new CKuvDatetimeAddOp)
                         : new CKuvDatetimeSubtractOp;
        return branch;
    }
    // Two intervals; an untyped operand beside one (interval + ?, ? + interval, interval - ?)
    // takes the interval's type.
    const bool left_interval = l && l->IsInterval();
    const bool right_interval = r && r->IsInterval();
    // The forms accepted are interval + ?, interval - ? and ? + interval. For ? - interval both
    // terms are false, so the next line raises.
    const bool untyped_beside = (left_interval && !r) || (adds && right_interval && !l);
    if (!(left_interval && right_interval) && !untyped_beside) KuvRaise(kKuvErrDataTypesMismatch);
    if (untyped_beside) {
        const CKuvValue& interval = left_interval ? *l : *r;
        describe_untyped(left, right, interval, typed_nullable(left, right));
        branch.type.reset(interval.Clone());
    } else {
        // Both sides are intervals here, so neither pointer is null. Year-month and day-time
        // intervals do not mix, since a month has no fixed number of days.
        if ((r->IsYearMonthInterval() && !l->IsYearMonthInterval()) ||
            (r->IsDayTimeInterval() && !l->IsDayTimeInterval())) {
            KuvRaise(kKuvErrDataTypesMismatch);
        }
        branch.type.reset(step_type.release());
    }
    branch.result = branch.type->Clone();
    branch.op = adds ? static_cast<CKuvArithOp*>(new CKuvIntervalAddOp) : new CKuvIntervalSubtractOp;
    return branch;
}

// * and / of an interval and a number, or of numbers.
Branch multiplicative_branch(Operator op, Side& left, Side& right, KuvTypeHolder& step_type) {
    const CKuvValue* l = left.Type();
    const CKuvValue* r = right.Type();
    const bool multiplies = op == Operator::kMultiply;
    Branch branch;
    // A product may have its interval on either side, a quotient only as the dividend.
    const bool interval = multiplies ? (l && l->IsInterval()) || (r && r->IsInterval())
                                     : l && l->IsInterval();
    if (interval) {
        // Products are swapped only after this function returns, so in 3 * i the interval is still
        // found on the right.
        const CKuvValue& typed = l && l->IsInterval() ? *l : *r;
        const CKuvNumeric factor(10);
        // The partner of an interval is a factor, so an untyped one is described as a number and
        // not with the interval's type, unlike in the additive branch.
        const bool untyped = describe_untyped(left, right, factor, typed_nullable(left, right));
        branch.type.reset(untyped ? typed.Clone() : step_type.release());
        branch.result = branch.type->Clone();
        branch.op = multiplies ? static_cast<CKuvArithOp*>(new CKuvIntervalMultiplyOp)
                               : new CKuvIntervalDivideOp;
        return branch;
    }
    // From here one number is required; datetime * ?, for example, stops at this line.
    if (!(l && l->IsNumeric()) && !(r && r->IsNumeric())) KuvRaise(kKuvErrDataTypesMismatch);
    const bool untyped = describe_untyped(left, right, l ? *l : *r, typed_nullable(left, right));
    branch.type.reset(untyped ? new CKuvDouble : step_type.release());
    branch.result = new CKuvDouble;
    branch.op = numeric_op(op);
    return branch;
}

// A result may be NULL when either operand may be.
int either_nullable(const Side& left, const Side& right) {
    return left.desc->GetNullable() == 1 || right.desc->GetNullable() == 1 ? 1 : 0;
}

}  // namespace

CKuvNode* CKuvArithmeticNode::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                           CKuvPrepareAttrs* attrs) {
    const Operator op = operator_of(Kind());
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        CKuvArithmeticNode* node = new_node(op);
        made = node;
        Side left, right;
        prepare_side(left, GetLeft(), context, attrs, op == Operator::kAdd);
        // Attached before the right operand is prepared, so the node already has it if that step
        // raises. The final positions are set again after the swaps.
        node->SetLeft(left.node);
        prepare_side(right, GetRight(), context, attrs, op == Operator::kAdd);
        node->SetRight(right.node);
        // In ? + ? neither side can lend the other a type.
        if (!left.Type() && !right.Type()) KuvRaise(kKuvErrParameterMisplaced);
        KuvTypeHolder step_type;
        // Computed only for two typed operands; the branches read an empty step_type as a sign
        // that one was untyped.
        if (left.Type() && right.Type()) {
            step_type.reset(operand_result_type(op, *left.Type(), *right.Type()));
            if (!step_type) KuvRaise(kKuvErrDataTypesMismatch);
        }
        // The datetime of a sum is always its left operand.
        if (op == Operator::kAdd && right.Type() && right.Type()->IsDatetime()) {
            // Has to precede the branch, whose datetime case looks only at the left side: interval
            // + datetime becomes datetime + interval.
            std::swap(left, right);
        }
        Branch branch = op == Operator::kAdd || op == Operator::kSubtract
                            ? additive_branch(op, left, right, step_type)
                            : multiplicative_branch(op, left, right, step_type);
        node->SetResultValue(branch.result);
        node->SetExtra(branch.op);
        // The interval of a product is always its left operand.
        if (op == Operator::kMultiply && right.Type() && right.Type()->IsInterval()) {
            // Has to precede the SetLeft and SetRight calls below, because evaluation passes the
            // operands by position: 3 * i is stored as i * 3.
            std::swap(left, right);
        }
        node->SetLeft(left.node);
        node->SetRight(right.node);
        // Has to leave a descriptor in *desc, since the next statement dereferences it. A null
        // answer keeps the node built above.
        CKuvNode* folded = KuvFoldConstant(context, desc, branch.type.get(), node);
        (*desc)->SetNullable(either_nullable(left, right));
        if (folded) made = folded;
    });
}

CKuvValue* CKuvArithmeticNode::EvaluateValue(CKuvPrepareContext& context) {
    CKuvValue* result = GetResultValue();
    CKuvValue *left, *right;
    if (!KuvEvaluateBothOperands(*this, context, left, right)) return result;
    // Apply takes the left value by reference and the right by pointer, which lets the unary minus
    // pass null for the right.
    return &static_cast<const CKuvArithOp*>(GetExtra())->Apply(*result, *left, right);
}

CKuvNode* CKuvNegate::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                   CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        auto* node = new CKuvNegate;
        made = node;
        KuvDescHolder operand_desc;
        // There is no sibling operand to shield here, so attrs goes down without a copy.
        node->SetOperand(KuvPrepareOperandShared(GetOperand(), operand_desc, context, attrs));
        const CKuvValue* type = KuvTypeOf(operand_desc);
        // -? has no partner to lend it a type, so it is refused.
        if (!type) KuvRaise(kKuvErrParameterMisplaced);
        if (!type->IsNumeric() && !type->IsInterval()) KuvRaise(kKuvErrDataTypesMismatch);
        const bool number = type->IsNumeric() != 0;
        node->SetResultValue(number ? new CKuvDouble : type->Clone());
        node->SetExtra(number ? static_cast<CKuvArithOp*>(new CKuvNumericNegateOp)
                              : new CKuvIntervalNegateOp);
        *desc = new CKuvColumnDesc;
        (*desc)->SetDirectColumn(0);
        (*desc)->SetType(type);
        (*desc)->SetNullable(operand_desc->GetNullable());
        // Comes last, once the result value and the operator that evaluation needs are in place.
        if (KuvIsLiteralOrAbsent(node->GetOperand())) made = KuvFoldIntoLiteral(node, context);
    });
}

CKuvValue* CKuvNegate::EvaluateValue(CKuvPrepareContext& context) {
    CKuvValue* operand = GetOperand()->EvaluateValue(context);
    CKuvValue* result = GetResultValue();
    // Covers an operand that returns no value object; one that returns an object holding NULL goes
    // on to Apply.
    if (!operand) {
        result->SetNull();
        return result;
    }
    return &static_cast<const CKuvArithOp*>(GetExtra())->Apply(*result, *operand, nullptr);
}
