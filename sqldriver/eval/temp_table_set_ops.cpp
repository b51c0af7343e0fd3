// The set operations, the distinct copy and the uniqueness test of result tables: both
// operands sorted by every column and marked into groups of equal rows, then merged group by
// group. Rows of the left operand enter a result as the same addresses (the pool is shared);
// rows of the right operand are copied into that pool.
#include <algorithm>
#include <cstring>
#include <memory>

#include "sqldriver/eval/sort_keys.h"
#include "sqldriver/eval/row_packing.h"
#include "sqldriver/eval/row_pool.h"
#include "sqldriver/eval/row_store.h"
#include "sqldriver/eval/sort_key_program.h"
#include "sqldriver/eval/temp_table.h"
#include "sqldriver/runtime/raise.h"

// Builds a new table, owned by the caller, from one or two operands. Combine checks the operands,
// sends the cases with an unloaded one to DegenerateCombine and UNION ALL to Concatenate, and for
// the rest sorts both tables in place under one key list before Merge walks their groups in step.
// The operands therefore come out with their rows reordered, though with their marks cleared. The
// group marks are shared working state: NextGroup consumes them, PeekGroup leaves them, and UNION
// depends on that difference. IsDistinct uses the same grouping on a range, through
// BeginRangeGroups and EndRangeGroups, which the distinct aggregates call too.
CKuvTempTable* CKuvTempTable::NewResult() const {
    auto result = std::make_unique<CKuvTempTable>();
    if (!result->state_) {
        KuvRaise(kKuvErrInsufficientMemory);
        return nullptr;
    }
    CKuvTempTableState& s = *result->state_;
    s.pool = new CKuvRowPool(*state_->pool);
    s.layout = new CKuvSortKeyProgram(*state_->layout);
    s.store = new CKuvRowStore;
    // Loaded from the start, because rows are appended straight to the store without BeginLoad and
    // EndLoad. Finish corrects the state if none arrive.
    s.state = 1;
    return result.release();
}

CKuvTempTable* CKuvTempTable::NewEmpty() const {
    auto result = std::make_unique<CKuvTempTable>();
    if (!result->state_) {
        KuvRaise(kKuvErrInsufficientMemory);
        return nullptr;
    }
    // Unlike NewResult, this must cope with a table that has no state block or no layout yet; the
    // result then simply stays without a layout.
    if (state_ && state_->layout) result->state_->layout = new CKuvSortKeyProgram(*state_->layout);
    return result.release();
}

CKuvTempTable* CKuvTempTable::Finish(CKuvTempTable* result) {
    if (result->state_ && result->state_->store && result->state_->store->GetCount() == 0) {
        result->state_->state = -1;
    }
    return result;
}

// Key i is column i, so the sort order runs over the columns from left to right. Combine sorts
// both operands with the list made from the left one, so both follow the left table's collations.
CKuvKeySpecArray* CKuvTempTable::NewAllColumnsKeys() const {
    const CKuvSortKeyProgram& layout = *state_->layout;
    auto keys = std::make_unique<CKuvKeySpecArray>(layout.GetColumnCount());
    for (int i = 0; i < layout.GetColumnCount(); ++i) {
        keys->SetWithCompare(i, i, 1, KuvCompareRoutine::Using(layout.GetInstruction(i)->collation));
    }
    return keys.release();
}

void CKuvTempTable::SortIntoGroups(const CKuvKeySpecArray& keys) {
    PrepareSort(&keys, kFlagOrdered);
    RunSort(4, 0, GetRowCount() - 1);
}

// The first column that differs decides, in the same column order as NewAllColumnsKeys. Merge
// needs this agreement with the sort to know which side to advance.
int CKuvTempTable::CompareAllColumns(const std::uint8_t* a, const std::uint8_t* b) const {
    const CKuvSortKeyProgram& layout = *state_->layout;
    for (int i = 0; i < layout.GetColumnCount(); ++i) {
        const int r = layout.CompareRows(a, b, i, KuvCompareRoutine::Layout());
        if (r) return r;
    }
    return 0;
}

// The bytes are copied because the result holds on to the left operand's pool only; an address in
// the other table's pool would depend on that pool staying alive.
void CKuvTempTable::AppendCopy(const std::uint8_t* row, const CKuvSortKeyProgram& layout) {
    const int size = KuvPackedSizeOf(layout, row);
    std::uint8_t* copy = state_->pool->Allocate(size);
    if (!copy) return;
    std::memcpy(copy, row, static_cast<std::size_t>(size));
    state_->store->Append(copy);
}

// ---- The operations --------------------------------------------------------------------------

CKuvTempTable* CKuvTempTable::Union(CKuvTempTable& b) {
    return Combine(b, SetOp::kUnion);
}
CKuvTempTable* CKuvTempTable::UnionAll(CKuvTempTable& b) {
    return Combine(b, SetOp::kUnionAll);
}
CKuvTempTable* CKuvTempTable::Except(CKuvTempTable& b) {
    return Combine(b, SetOp::kExcept);
}
CKuvTempTable* CKuvTempTable::ExceptAll(CKuvTempTable& b) {
    return Combine(b, SetOp::kExceptAll);
}
CKuvTempTable* CKuvTempTable::Intersect(CKuvTempTable& b) {
    return Combine(b, SetOp::kIntersect);
}
CKuvTempTable* CKuvTempTable::IntersectAll(CKuvTempTable& b) {
    return Combine(b, SetOp::kIntersectAll);
}

CKuvTempTable* CKuvTempTable::Combine(CKuvTempTable& b, SetOp op) {
    if (!state_ && !b.state_) {
        KuvRaise(kKuvErrInternal);
        return nullptr;
    }
    if (GetLayout() && b.GetLayout() && !GetLayout()->HasSameOps(*b.GetLayout())) {
        KuvRaise(kKuvErrInternal);
        return nullptr;
    }
    if (!IsLoaded() || !b.IsLoaded()) return DegenerateCombine(b, op);
    // The merge needs two separate sets of row positions and marks, so a table combined with
    // itself is first copied. The copy is a different object, so the recursion goes one level
    // deep.
    if (&b == this) {
        CKuvTempTable other(b);
        return Combine(other, op);
    }
    if (op == SetOp::kUnionAll) return Concatenate(b);
    std::unique_ptr<CKuvTempTable> result(NewResult());
    std::unique_ptr<CKuvKeySpecArray> keys(NewAllColumnsKeys());
    SortIntoGroups(*keys);
    b.SortIntoGroups(*keys);
    Merge(b, op, *result);
    ClearMarks();
    b.ClearMarks();
    return Finish(result.release());
}

// An operand that is not loaded counts as empty. With only the left one loaded, UNION and EXCEPT
// reduce to its distinct rows, the ALL forms of both to a full copy, and the intersections to
// nothing. With only the right one loaded, just the two unions have rows.
CKuvTempTable* CKuvTempTable::DegenerateCombine(CKuvTempTable& b, SetOp op) {
    CKuvTempTable* empty_layout_of = state_ ? this : &b;
    if (IsLoaded()) {
        switch (op) {
            case SetOp::kUnion:
            case SetOp::kExcept:
                return DistinctCopy();
            case SetOp::kUnionAll:
            case SetOp::kExceptAll:
                return new CKuvTempTable(*this);
            default:
                return NewEmpty();
        }
    }
    if (b.IsLoaded()) {
        if (op == SetOp::kUnion) return b.DistinctCopy();
        if (op == SetOp::kUnionAll) return new CKuvTempTable(b);
    }
    return empty_layout_of->NewEmpty();
}

CKuvTempTable* CKuvTempTable::Concatenate(CKuvTempTable& b) {
    std::unique_ptr<CKuvTempTable> result(NewResult());
    const CKuvRowStore& rows = *state_->store;
    for (int i = 0; i < rows.GetCount(); ++i) result->state_->store->Append(rows.RowAt(i));
    const CKuvRowStore& other = *b.state_->store;
    for (int i = 0; i < other.GetCount(); ++i) {
        result->AppendCopy(other.RowAt(i), *b.state_->layout);
    }
    return Finish(result.release());
}

// Takes the left groups in ascending order and moves next_b, the start of the first unused group
// of b, forward only. Both tables must already be sorted and marked under the same keys.
void CKuvTempTable::Merge(CKuvTempTable& b, SetOp op, CKuvTempTable& result) {
    CKuvRowStore& out = *result.state_->store;
    const CKuvRowStore& rows = *state_->store;
    const int b_count = b.GetRowCount();
    int next_b = 0;
    bool exhausted = false;
    const int count = GetRowCount();
    for (int s = 0; s < count;) {
        int e = count - 1;
        NextGroup(&s, &e);
        const int m = e - s + 1;
        std::uint8_t* representative = rows.RowAt(s);
        bool match = false;
        int t = next_b, u = b_count - 1;
        while (!exhausted) {
            if (next_b >= b_count) {
                exhausted = true;
                break;
            }
            t = next_b;
            u = b_count - 1;
            // Only peeked at, because a group that is greater than the left one must keep its mark
            // for a later left group.
            b.PeekGroup(&t, &u);
            const int r = CompareAllColumns(representative, b.state_->store->RowAt(t));
            // This b group is smaller than the current left group and so than all later ones; it
            // can match nothing any more.
            if (r > 0) {
                next_b = u + 1;
                continue;
            }
            match = r == 0;
            break;
        }
        // Meaningful only after a match, when t..u is the equal group of b; the cases below use it
        // under that condition.
        const int k = u - t + 1;
        int times = 0;
        switch (op) {
            case SetOp::kUnion:
                times = 1;
                // Consumes the mark of the matched group so that the closing walk over b does not
                // stop at it and add its row a second time.
                if (match) b.NextGroup(&t, &u);
                break;
            case SetOp::kExcept:
                times = match ? 0 : 1;
                break;
            case SetOp::kExceptAll:
                // Each equal row of b cancels one on the left: 3 against 1 leaves 2, and 1 against
                // 2 leaves 0.
                times = match ? std::max(m - k, 0) : m;
                break;
            case SetOp::kIntersect:
                times = match ? 1 : 0;
                break;
            // Only INTERSECT ALL gets here, since Combine sends UNION ALL elsewhere. It keeps the
            // smaller count: 3 against 2 gives 2.
            default:
                times = match ? std::min(m, k) : 0;
                break;
        }
        if (match) next_b = u + 1;
        // The same address is appended each time, so repeated rows in the result share one packed
        // row.
        for (int i = 0; i < times; ++i) out.Append(representative);
        // With b used up no later left group can match, which ends an intersection; the other
        // operations still have left rows to add.
        if (exhausted && (op == SetOp::kIntersect || op == SetOp::kIntersectAll)) break;
        s = e + 1;
    }
    if (op != SetOp::kUnion) return;
    // The B groups that matched nothing: their end marks are still set, and a consumed group
    // merges into the group after it.
    b.ForEachGroup(0, b_count - 1, [&](int, int end) {
        if (end >= b_count) return false;
        // Takes the last row of the span, not the first. If b holds 1, 1, 2 and the 1s were
        // matched, the span is rows 0..2, and only row 2 belongs to the unmatched group.
        result.AppendCopy(b.state_->store->RowAt(end), *b.state_->layout);
        return true;
    });
}

CKuvTempTable* CKuvTempTable::DistinctCopy() {
    if (!IsLoaded()) return new CKuvTempTable(*this);
    std::unique_ptr<CKuvTempTable> result(NewResult());
    std::unique_ptr<CKuvKeySpecArray> keys(NewAllColumnsKeys());
    SortIntoGroups(*keys);
    ForEachGroup(0, GetRowCount() - 1, [&](int start, int) {
        result->state_->store->Append(state_->store->RowAt(start));
        return true;
    });
    ClearMarks();
    return Finish(result.release());
}

// A reversed range raises here, whereas the aggregates swap the bounds.
int CKuvTempTable::IsDistinct(int first, int last) {
    if (!IsLoaded()) return 0;
    if (first < 0 || last >= GetRowCount() || last < first) {
        return KuvRaise(kKuvErrInvalidArguments);
    }
    std::unique_ptr<CKuvKeySpecArray> keys(NewAllColumnsKeys());
    CKuvKeySpecArray* saved = nullptr;
    const bool in_sort = BeginRangeGroups(*keys, first, last, &saved);
    const CKuvSortKeyProgram& layout = *state_->layout;
    int distinct = 1;
    ForEachGroup(first, last, [&](int start, int end) {
        if (end == start) return true;
        // Rows that hold a NULL are never duplicates.
        const std::uint8_t* row = state_->store->RowAt(start);
        // Rows of one group are equal in every column, NULLs included, so looking at its first row
        // is enough.
        for (int i = 0; i < layout.GetColumnCount(); ++i) {
            const KuvRowInstruction& instruction = *layout.GetInstruction(i);
            if (KuvIsSlotNull(instruction.op, row, instruction.offset)) return true;
        }
        distinct = 0;
        return false;
    });
    // The walk may have stopped at the first duplicate with later marks unconsumed, hence the
    // request to clear them.
    EndRangeGroups(in_sort, saved, true);
    return distinct;
}

bool CKuvTempTable::BeginRangeGroups(const CKuvKeySpecArray& keys, int first, int last,
                                     CKuvKeySpecArray** saved) {
    const bool in_sort = (state_->flags & (kFlagInSort | kFlagOrdered)) != 0;
    if (in_sort) {
        *saved = state_->keys;
        // Detached first, so that SetKeySpecs can't touch the array now held in *saved.
        state_->keys = nullptr;
        SetKeySpecs(&keys);
    } else {
        PrepareSort(&keys, kFlagOrdered);
    }
    // The range is one run even when rows follow it (PrepareSort marks only the last row).
    MarkGroupEnd(first, last);
    RunSort(4, first, last);
    return in_sort;
}

// The temporary keys are deleted before the saved array takes their place, and ownership of it
// returns to the state block. For a table that was in no sort, every flag is dropped, the ORDER BY
// bit as well.
void CKuvTempTable::EndRangeGroups(bool in_sort, CKuvKeySpecArray* saved, bool clear) {
    if (!in_sort || clear) ClearMarks();
    if (in_sort) {
        delete state_->keys;
        state_->keys = saved;
    } else {
        state_->flags = 0;
    }
}
