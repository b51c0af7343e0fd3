// The aggregates of one column over a range of rows of a result table: MIN, MAX, COUNT, and
// SUM and AVG of numbers and intervals, each also over the distinct values.
#include <memory>
#include <utility>

#include "sqldriver/eval/sort_keys.h"
#include "sqldriver/eval/row_packing.h"
#include "sqldriver/eval/row_store.h"
#include "sqldriver/eval/sort_key_program.h"
#include "sqldriver/eval/temp_table.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/year_month_interval.h"

namespace {

// Restores the current position when the aggregate ends, also by a raise.
class PositionKeeper {
  public:
    // Takes the position as it stands at construction, so the keeper must be made before the
    // aggregate first moves store.current.
    explicit PositionKeeper(CKuvRowStore& store) : store_(store), position_(store.current) {}
    PositionKeeper(const PositionKeeper&) = delete;
    PositionKeeper& operator=(const PositionKeeper&) = delete;
    ~PositionKeeper() { store_.current = position_; }

  private:
    // Held by reference, so the store must outlive the keeper.
    CKuvRowStore& store_;
    int position_;
};

// Adds `addend` into the interval `sum` of class T (the first value is assigned).
template <class T>
void Accumulate(T& sum, const T& addend, int used) {
    // The sum is kept in the caller's value object, which may still hold something from before the
    // call, so the first addend replaces it instead of being added to it.
    if (used == 0) {
        sum.Assign(addend);
        return;
    }
    std::unique_ptr<T> total(sum.Add(addend));
    sum.Assign(*total);
}

// Divide hands back a new object, freed here once its value is assigned to `sum`. n is never 0,
// because SumOrAvg returns earlier when no value was used.
template <class T>
void DivideBy(T& sum, int n) {
    std::unique_ptr<T> quotient(sum.Divide(n));
    sum.Assign(*quotient);
}

}  // namespace

// Clears *null_met before any check, so the caller finds 0 there even when the aggregate is
// refused. A table that is not loaded gives 0 without raising, and bad arguments raise. Otherwise
// the answer is whether the column's op lies between kKuvPackNumeric and kKuvPackBits.
int CKuvTempTable::BeginAggregate(int c, int* first, int* last, int* null_met) {
    *null_met = 0;
    if (!IsLoaded()) return 0;
    const int count = GetRowCount();
    if (c < 0 || c >= state_->layout->GetColumnCount() || *first < 0 || *first >= count ||
        *last < 0 || *last >= count) {
        return KuvRaise(kKuvErrInvalidArguments);
    }
    // Both bounds were checked separately above, so a reversed pair is accepted: first 5 and last
    // 2 become rows 2..5.
    if (*last < *first) std::swap(*first, *last);
    const int op = state_->layout->GetInstruction(c)->op;
    return op >= kKuvPackNumeric && op <= kKuvPackBits;
}

int CKuvTempTable::Min(int c, CKuvValue* value, int first, int last, int* null_met) {
    if (!BeginAggregate(c, &first, &last, null_met)) return 0;
    PositionKeeper keeper(*state_->store);
    const CKuvSortKeyProgram& layout = *state_->layout;
    const KuvRowInstruction& instruction = *layout.GetInstruction(c);
    const CKuvRowStore& store = *state_->store;
    // -1 stands for no value met yet. NULL rows are passed over, and the strict comparison keeps
    // the earliest of equal minima.
    int candidate = -1;
    for (int i = first; i <= last; ++i) {
        if (KuvIsSlotNull(instruction.op, store.RowAt(i), instruction.offset)) {
            *null_met = 1;
        } else if (candidate < 0 || layout.CompareRows(store.RowAt(i), store.RowAt(candidate), c,
                                                       KuvCompareRoutine::Layout()) < 0) {
            candidate = i;
        }
    }
    // With nothing but NULLs in the range the position goes to `last`, itself a NULL row, so
    // GetColumnValue gives its answer for a null value. The keeper puts the old position back
    // after that read.
    state_->store->current = candidate < 0 ? last : candidate;
    return GetColumnValue(c, value);
}

int CKuvTempTable::Max(int c, CKuvValue* value, int first, int last, int* null_met) {
    if (!BeginAggregate(c, &first, &last, null_met)) return 0;
    PositionKeeper keeper(*state_->store);
    const CKuvSortKeyProgram& layout = *state_->layout;
    const KuvRowInstruction& instruction = *layout.GetInstruction(c);
    const CKuvRowStore& store = *state_->store;
    // Unlike in Min, the search starts from the first row even if it is NULL, and NULL rows are
    // noted but still compared, so the result leans on the rank CompareRows gives a NULL.
    int candidate = first;
    for (int i = first; i <= last; ++i) {
        if (KuvIsSlotNull(instruction.op, store.RowAt(i), instruction.offset)) *null_met = 1;
        if (layout.CompareRows(store.RowAt(i), store.RowAt(candidate), c,
                               KuvCompareRoutine::Layout()) > 0) {
            candidate = i;
        }
    }
    state_->store->current = candidate;
    return GetColumnValue(c, value);
}

// Sorts the range in place, so the row number passed to `use` is a position after the sort and not
// the one the row had before. The column's own collation decides which texts count as one value.
template <class Use>
void CKuvTempTable::ForEachDistinct(int c, int first, int last, Use&& use) {
    CKuvKeySpecArray keys(1);
    keys.SetWithCompare(0, c, 1,
                        KuvCompareRoutine::Using(state_->layout->GetInstruction(c)->collation));
    CKuvKeySpecArray* saved = nullptr;
    const bool in_sort = BeginRangeGroups(keys, first, last, &saved);
    ForEachGroup(first, last, [&](int start, int) {
        use(start);
        return true;
    });
    // A table in a sort keeps its marks: a group row source walks the groups after this one.
    EndRangeGroups(in_sort, saved, false);
}

// Counts the non-NULL values. For 3, NULL, 3, 7 the plain count is 3, the distinct count is 2, and
// *null_met becomes 1 in both. A range of NULLs gives a count of 0 and the answer 1; when
// BeginAggregate refuses, *count is left untouched.
int CKuvTempTable::Count(int c, int* count, int first, int last, int distinct, int* null_met) {
    if (!BeginAggregate(c, &first, &last, null_met)) return 0;
    const KuvRowInstruction& instruction = *state_->layout->GetInstruction(c);
    int n = 0;
    auto use = [&](int row) {
        if (KuvIsSlotNull(instruction.op, state_->store->RowAt(row), instruction.offset)) {
            *null_met = 1;
        } else {
            ++n;
        }
    };
    if (distinct) {
        ForEachDistinct(c, first, last, use);
    } else {
        for (int i = first; i <= last; ++i) use(i);
    }
    *count = n;
    return 1;
}

int CKuvTempTable::Sum(int c, CKuvValue* value, int first, int last, int distinct,
                       int* null_met) {
    return SumOrAvg(c, value, first, last, distinct, null_met, false);
}

int CKuvTempTable::Avg(int c, CKuvValue* value, int first, int last, int distinct,
                       int* null_met) {
    return SumOrAvg(c, value, first, last, distinct, null_met, true);
}

// Adds up the non-NULL values and, for an average, divides by how many were used. For 2, NULL, 4
// the sum is 6 and the average 6 / 2 = 3. Columns that are neither numbers nor intervals answer 0
// without raising.
int CKuvTempTable::SumOrAvg(int c, CKuvValue* value, int first, int last, int distinct,
                            int* null_met, bool average) {
    if (!BeginAggregate(c, &first, &last, null_met)) return 0;
    if (!value) return KuvRaise(kKuvErrInvalidArguments);
    PositionKeeper keeper(*state_->store);
    const int op = state_->layout->GetInstruction(c)->op;
    if (op != kKuvPackNumeric && op != kKuvPackYearMonth && op != kKuvPackDayTime) return 0;
    // The static_casts further down rely on this check: an interval column needs a value object of
    // the matching interval class.
    if ((op == kKuvPackYearMonth && !value->IsYearMonthInterval()) ||
        (op == kKuvPackDayTime && !value->IsDayTimeInterval())) {
        return KuvRaise(kKuvErrInvalidArguments);
    }
    // Numbers are read through a double whatever class `value` has, while intervals are read into
    // a clone of `value`, so that scratch and sum are of the same class.
    std::unique_ptr<CKuvValue> scratch(op == kKuvPackNumeric
                                           ? static_cast<CKuvValue*>(new CKuvDouble)
                                           : value->Clone());
    CKuvDouble number_sum;
    int used = 0;
    int result = 0;
    auto use = [&](int row) {
        // GetColumnValue reads the current row only, so the position has to follow the walk; the
        // keeper restores it at the end.
        state_->store->current = row;
        result = GetColumnValue(c, scratch.get());
        if (scratch->IsNull()) {
            *null_met = 1;
            return;
        }
        if (op == kKuvPackNumeric) {
            double x = 0;
            scratch->GetDouble(&x);
            if (used == 0) {
                number_sum.SetDouble(x);
            } else {
                number_sum.ApplyInPlace(CKuvNumber::kKuvAdd, x);
            }
        } else if (op == kKuvPackYearMonth) {
            Accumulate(static_cast<CKuvYearMonthInterval&>(*value),
                       static_cast<const CKuvYearMonthInterval&>(*scratch), used);
        } else {
            Accumulate(static_cast<CKuvDayTimeInterval&>(*value),
                       static_cast<const CKuvDayTimeInterval&>(*scratch), used);
        }
        ++used;
    };
    if (distinct) {
        ForEachDistinct(c, first, last, use);
    } else {
        for (int i = first; i <= last; ++i) use(i);
    }
    // No value was used, so the sum is NULL rather than zero, and the division below can't meet a
    // zero divisor.
    if (used == 0) {
        value->SetNull();
        return result;
    }
    // Numbers were gathered apart in number_sum and reach `value` only here; interval sums are
    // already in it.
    if (op == kKuvPackNumeric) {
        if (average) number_sum.ApplyInPlace(CKuvNumber::kKuvDivide, used);
        value->SetDouble(number_sum.AsDouble());
    } else if (average && op == kKuvPackYearMonth) {
        DivideBy(static_cast<CKuvYearMonthInterval&>(*value), used);
    } else if (average) {
        DivideBy(static_cast<CKuvDayTimeInterval&>(*value), used);
    }
    return result;
}
