// Preparing and evaluating LIKE and OVERLAPS.
#include <memory>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/prepare_attrs.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/predicates/pattern_predicates.h"
#include "sqldriver/syntax/query_planner.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/date.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/row_value.h"
#include "sqldriver/types/time_value.h"
#include "sqldriver/types/timestamp.h"
#include "sqldriver/types/year_month_interval.h"

namespace {

constexpr int kCostOneTable = 9;
// Stands in for the table index of a missing ESCAPE operand. It differs from -1, which makes
// TableIndex() give up, and from the indexes of tables, which start at 0.
constexpr int kNoEscape = -2;

// Prepares a LIKE operand: a character string, or an untyped parameter that takes `model`.
CKuvNode* prepare_like_operand(CKuvNode& operand, const CKuvCharString& model, int nullable,
                               CKuvPrepareContext& context, CKuvPrepareAttrs* attrs,
                               std::unique_ptr<CKuvNode>& held) {
    CKuvColumnDesc* raw = nullptr;
    // The prepared node goes to the caller's `held` at once, so it has an owner even when the type
    // check below raises.
    held.reset(operand.PrepareValue(&raw, context, attrs));
    std::unique_ptr<CKuvColumnDesc> desc(raw);
    const CKuvValue* type = desc ? desc->GetType() : nullptr;
    if (!type) {
        // The model is const and serves both operands of the LIKE, so the parameter is described
        // with a copy of it.
        CKuvCharString described(model);
        held->DescribeParam(&described, nullable, 0);
    } else if (!type->IsCharString()) {
        KuvRaise(kKuvErrDataTypesMismatch);
    }
    return held.get();
}

// The truth value of a relation between two working bounds; -1 when either is NULL.
template <class Relation>
int relate(const CKuvTimestamp& a, const CKuvTimestamp& b, Relation&& relation) {
    if (a.IsNull() || b.IsNull()) return -1;
    return relation(a, b) ? 1 : 0;
}

// False outweighs unknown: 0 with -1 gives 0, while 1 with -1 gives -1.
int truth_and(int a, int b) {
    if (a == 0 || b == 0) return 0;
    return a == -1 || b == -1 ? -1 : 1;
}

// True outweighs unknown: 1 with -1 gives 1, while 0 with -1 gives -1.
int truth_or(int a, int b) {
    if (a == 1 || b == 1) return 1;
    return a == -1 || b == -1 ? -1 : 0;
}

int truth_not(int a) {
    return a == -1 ? -1 : 1 - a;
}

// A TIMESTAMP working bound taken from a datetime: a DATE keeps the time 01:01:01, a TIME the
// date 0001-01-01, so that both periods read alike.
void take_bound(CKuvTimestamp& bound, const CKuvValue& value) {
    // The fields are filled before the switch because a DATE or a TIME supplies only some of them.
    bound.SetFields(1, 1, 1, 1, 1, 1.0);
    switch (value.GetDatetimeCode()) {
        case kKuvDate:
            bound.AssignDate(static_cast<const CKuvDate&>(value));
            break;
        case kKuvTime:
        case kKuvTimeWithZone:
            bound.AssignTime(static_cast<const CKuvTime&>(value));
            break;
        // Any remaining code is cast to a timestamp, so callers must pass a datetime; the checks
        // made in CKuvOverlaps::PreparePredicate see to that.
        default:
            bound.CopyValue(static_cast<const CKuvTimestamp&>(value));
            break;
    }
}

// start + length in the start's own type (null when either is NULL).
std::unique_ptr<CKuvValue> add_length(const CKuvValue& start, const CKuvValue& length) {
    if (start.IsNull() || length.IsNull()) return nullptr;
    const bool year_month = length.IsYearMonthInterval();
    // Both references are formed, but only the one that matches `year_month` may be used.
    const auto& ym = static_cast<const CKuvYearMonthInterval&>(length);
    const auto& dt = static_cast<const CKuvDayTimeInterval&>(length);
    switch (start.GetDatetimeCode()) {
        case kKuvDate: {
            const auto& date = static_cast<const CKuvDate&>(start);
            return std::unique_ptr<CKuvValue>(year_month ? date.AddYearMonthInterval(ym)
                                                         : date.AddDayTimeInterval(dt));
        }
        case kKuvTime:
        case kKuvTimeWithZone:
            // Takes the length as a day-time interval without looking, which holds because
            // check_period refuses a year-month interval after a TIME start.
            return std::unique_ptr<CKuvValue>(static_cast<const CKuvTime&>(start).AddInterval(dt));
        default: {
            const auto& stamp = static_cast<const CKuvTimestamp&>(start);
            return std::unique_ptr<CKuvValue>(year_month ? stamp.AddYearMonthInterval(ym)
                                                         : stamp.AddDayTimeInterval(dt));
        }
    }
}

// The period (start, end) of a row value as ordered working bounds: a NULL start, or an end
// before the start, puts the end first.
void take_period(const CKuvRowValue& row, CKuvTimestamp& start, CKuvTimestamp& end) {
    const CKuvValue* d = row.GetColumn(0);
    const CKuvValue* e = row.GetColumn(1);
    // A missing column object is an internal error, unlike a column whose value is NULL, which is
    // handled below.
    if (!d || !e) KuvRaise(kKuvErrInternal);
    take_bound(start, *d);
    if (e->IsInterval()) {
        std::unique_ptr<CKuvValue> sum = add_length(*d, *e);
        if (sum) {
            take_bound(end, *sum);
        } else {
            end.SetNull();
        }
    } else {
        take_bound(end, *e);
    }
    // A start of 10:00 with a length of minus two hours ends at 8:00 and becomes the period 8:00
    // to 10:00. A NULL start with an end of 9:00 becomes 9:00 to NULL, while a known start with a
    // NULL end stays as it is.
    if (start.IsNull() || (!end.IsNull() && end.LessThan(start))) {
        CKuvTimestamp swap(start);
        start.CopyValue(end);
        end.CopyValue(swap);
    }
}

// 14087 unless `end` is an interval or a datetime comparable with `start`, and no TIME start
// takes a year-month interval.
void check_period(const CKuvValue& start, const CKuvValue& end) {
    if (!start.IsDatetime()) KuvRaise(kKuvErrDataTypesMismatch);
    if (end.IsDatetime()) {
        if (!start.IsComparableWith(&end)) KuvRaise(kKuvErrDataTypesMismatch);
    } else if (!end.IsInterval()) {
        KuvRaise(kKuvErrDataTypesMismatch);
    }
    const int code = start.GetDatetimeCode();
    if ((code == kKuvTime || code == kKuvTimeWithZone) && end.IsYearMonthInterval()) {
        KuvRaise(kKuvErrDataTypesMismatch);
    }
}

// The bound types of a prepared period; 14136 unless it has two columns, 14218 for a bound of
// no known type.
void period_types(const CKuvColumnList* columns, const CKuvValue** start, const CKuvValue** end) {
    // The count is tested first, so that both columns read below exist.
    if (!columns || columns->GetCount() != 2) KuvRaise(kKuvErrOverlapsDegree);
    *start = columns->GetColumn(0).GetType();
    *end = columns->GetColumn(1).GetType();
    if (!*start || !*end) KuvRaise(kKuvErrParameterMisplaced);
}

}  // namespace

CKuvNode* CKuvLike::PreparePredicate(CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode<CKuvNode>(nullptr, [&](CKuvNode*& made) {
        auto* prepared = new CKuvLike;
        // `made` is set before any operand is prepared, so the early returns further down still
        // leave the finished node in it.
        made = prepared;
        CKuvCharString text(256);
        text.SetVarying();
        std::unique_ptr<CKuvNode> value, pattern, escape;
        prepare_like_operand(*GetLeft(), text, 1, context, attrs, value);
        prepare_like_operand(*GetRight(), text, 1, context, attrs, pattern);
        if (GetEscape()) {
            CKuvColumnDesc* raw = nullptr;
            escape.reset(GetEscape()->PrepareValue(&raw, context, attrs));
            std::unique_ptr<CKuvColumnDesc> desc(raw);
            const CKuvValue* type = desc ? desc->GetType() : nullptr;
            if (!type) {
                CKuvCharString one(1);
                escape->DescribeParam(&one, 0, 0);
            } else if (!type->IsCharString()) {
                KuvRaise(kKuvErrDataTypesMismatch);
            } else if (type->GetLength() != 1) {
                KuvRaise(kKuvErrEscapeLength);
            }
        }
        // Until here the three operands belong to the unique pointers, which delete them if a
        // check raises. The handover must precede the TableIndex() calls, which read the operands
        // from the prepared node.
        prepared->SetLeft(value.release());
        prepared->SetRight(pattern.release());
        prepared->SetEscape(escape.release());
        if ((*attrs)[kKuvAttrTopConjunct] != 1) return;
        const int v = prepared->GetLeft()->TableIndex();
        const int p = prepared->GetRight()->TableIndex();
        const int e = prepared->GetEscape() ? prepared->GetEscape()->TableIndex() : kNoEscape;
        if (v < 0 || e != kNoEscape) return;
        // Only a LIKE tied to one table is offered as a restriction. With the value in table 0, a
        // pattern index of -2 or 0 qualifies and an index of 1 does not.
        if (p == kNoEscape || p == v) KuvPlannerOf(context).AddRestriction(context, prepared);
    });
}

int CKuvLike::EvaluatePredicate(CKuvPrepareContext& context) {
    const CKuvValue* value = GetLeft()->EvaluateValue(context);
    // A missing value counts as unknown just as NULL does, and the pattern is then not evaluated.
    if (!value || value->IsNull()) return -1;
    const CKuvValue* pattern = GetRight()->EvaluateValue(context);
    if (!pattern || pattern->IsNull()) return -1;
    // The casts rely on PreparePredicate, which refuses typed operands that are not character
    // strings and describes untyped parameters as such.
    const auto& text = static_cast<const CKuvCharString&>(*value);
    const auto& against = static_cast<const CKuvCharString&>(*pattern);
    if (!GetEscape()) {
        CKuvCharString none;
        none.SetString(CKuvUcStr(""));
        return text.Like(against, none);
    }
    const CKuvValue* escape = GetEscape()->EvaluateValue(context);
    if (!escape || escape->IsNull()) return -1;
    return text.Like(against, static_cast<const CKuvCharString&>(*escape));
}

int CKuvLike::TableIndex() const {
    const int v = GetLeft() ? GetLeft()->TableIndex() : -1;
    const int p = GetRight() ? GetRight()->TableIndex() : -1;
    const int e = GetEscape() ? GetEscape()->TableIndex() : kNoEscape;
    // One operand with index -1 decides the answer. Otherwise the value's table goes before the
    // pattern's: indexes -2 and 3 answer 3, and -2 and -2 answer -1.
    if (v == -1 || p == -1 || e == -1) return -1;
    if (v >= 0) return v;
    return p >= 0 ? p : -1;
}

int CKuvLike::Cost(const CKuvIntVector*, CKuvPrepareContext&) {
    return kCostOneTable;
}

CKuvNode* CKuvOverlaps::PreparePredicate(CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode<CKuvNode>(nullptr, [&](CKuvNode*& made) {
        auto* prepared = new CKuvOverlaps;
        made = prepared;
        CKuvColumnList* raw = nullptr;
        prepared->SetLeft(GetLeft()->PrepareAsRow(&raw, context, attrs));
        std::unique_ptr<CKuvColumnList> left(raw);
        // Cleared so that the left list, already owned by `left`, cannot end up in `right` as
        // well.
        raw = nullptr;
        prepared->SetRight(GetRight()->PrepareAsRow(&raw, context, attrs));
        std::unique_ptr<CKuvColumnList> right(raw);
        const CKuvValue *s1 = nullptr, *e1 = nullptr, *s2 = nullptr, *e2 = nullptr;
        period_types(left.get(), &s1, &e1);
        period_types(right.get(), &s2, &e2);
        // The starts are compared across the two periods; check_period then tests each end against
        // its own start only.
        if (!s1->IsDatetime() || !s2->IsDatetime() || !s1->IsComparableWith(s2)) {
            KuvRaise(kKuvErrDataTypesMismatch);
        }
        check_period(*s1, *e1);
        check_period(*s2, *e2);
    });
}

int CKuvOverlaps::EvaluatePredicate(CKuvPrepareContext& context) {
    const CKuvRowValue* left = GetLeft()->EvaluateRow(context);
    const CKuvRowValue* right = GetRight()->EvaluateRow(context);
    if (!left || !right) KuvRaise(kKuvErrInternal);
    CKuvTimestamp s1, t1, s2, t2;
    take_period(*left, s1, t1);
    take_period(*right, s2, t2);
    const auto gt = [](const CKuvTimestamp& a, const CKuvTimestamp& b) { return a.GreaterThan(b); };
    const auto ge = [](const CKuvTimestamp& a, const CKuvTimestamp& b) {
        return a.GreaterOrEqual(b);
    };
    const auto eq = [](const CKuvTimestamp& a, const CKuvTimestamp& b) { return a.Equal(b); };
    const auto ne = [](const CKuvTimestamp& a, const CKuvTimestamp& b) { return !a.Equal(b); };
    // True when the first period starts later but before the second has ended. For 10 to 12
    // against 9 to 11, 10 >= 11 fails, so the result is 1; for 11 to 12 against 9 to 11, both
    // inner tests hold and it is 0, so periods that merely touch do not overlap.
    const int first_later = truth_and(
        relate(s1, s2, gt), truth_not(truth_and(relate(s1, t2, ge), relate(t1, t2, ge))));
    const int second_later = truth_and(
        relate(s2, s1, gt), truth_not(truth_and(relate(s2, t1, ge), relate(t2, t1, ge))));
    // The inner OR looks redundant but carries NULL: it is 1 when both ends are known and -1 when
    // either is NULL, so equal starts with an unknown end give unknown.
    const int same_start =
        truth_and(relate(s1, s2, eq), truth_or(relate(t1, t2, ne), relate(t1, t2, eq)));
    // One true case settles the answer despite a NULL. 10 to NULL against 9 to 11 gives 1, since
    // 10 >= 11 is already false; 9 to NULL against 10 to 11 gives -1, as the first period may have
    // ended before 10.
    return truth_or(first_later, truth_or(second_later, same_start));
}
