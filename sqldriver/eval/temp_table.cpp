// The result table: loading, positioning, the sorting protocol, groups and key search.
#include "sqldriver/eval/temp_table.h"

#include <cstring>
#include <vector>

#include "sqldriver/eval/sort_keys.h"
#include "sqldriver/eval/row_packing.h"
#include "sqldriver/eval/row_pool.h"
#include "sqldriver/eval/row_store.h"
#include "sqldriver/eval/sort_key_program.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/types/char_collation.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/row.h"
#include "sqldriver/types/value.h"

CKuvTempTableState::~CKuvTempTableState() {
    // The store goes before the pool, because its entries point into blocks that the pool
    // allocated.
    delete store;
    delete pool;
    delete layout;
    delete keys;
}

CKuvTempTable::CKuvTempTable() {
    KuvTry([&] { state_ = new CKuvTempTableState; });
}

CKuvTempTable::CKuvTempTable(const CKuvTempTable& other) : CKuvObject(other), CKuvSorter() {
    if (!other.state_) return;
    if (!KuvTry([&] {
            state_ = new CKuvTempTableState;
            const CKuvTempTableState& from = *other.state_;
            state_->state = from.state;
            state_->flags = from.flags;
            if (from.pool) state_->pool = new CKuvRowPool(*from.pool);
            if (from.layout) state_->layout = new CKuvSortKeyProgram(*from.layout);
            if (from.keys) state_->keys = from.keys->Clone();
            if (from.store) state_->store = new CKuvRowStore(*from.store);
        })) {
        // A constructor that throws gets no destructor call, so the partial state is deleted here.
        // If the raise returns instead, the null state_ makes the methods that test it answer 0.
        delete state_;
        state_ = nullptr;
        KuvRaise(KuvErrorCode());
    }
}

CKuvTempTable::~CKuvTempTable() {
    delete state_;
}

int CKuvTempTable::DefineColumns(const CKuvUcStr& table_name, const CKuvColumnList& columns) {
    if (!state_) return 0;
    // The old layout is dropped first, so after a failed definition there is none and BeginLoad
    // refuses. A fresh layout is used each time because Define does not change a shared body.
    delete state_->layout;
    state_->layout = nullptr;
    auto* layout = new CKuvSortKeyProgram;
    int result = 0;
    if (!KuvTry([&] {
            result = layout->Define(table_name, columns);
            // Checked against the widest possible row, so a table with too many long columns is
            // refused here and not while rows are being inserted.
            if (layout->GetLargestRowSize() > CKuvSortKeyProgram::kLargestRow) {
                KuvRaise(kKuvErrInsufficientMemory);
            }
        })) {
        delete layout;
        return KuvRaise(KuvErrorCode());
    }
    state_->layout = layout;
    return result;
}

int CKuvTempTable::BeginLoad() {
    // The state goes from -1 (nothing loaded) to 0 (loading, set below) and to 1 once EndLoad
    // finds rows. InsertRow and EndLoad work only in state 0.
    if (!state_ || state_->state != -1 || !state_->layout) return 0;
    // A pool that was already there is reused and survives a failure; only one created by this
    // call is removed again.
    const bool own_pool = state_->pool == nullptr;
    if (!KuvTry([&] {
            if (own_pool) state_->pool = new CKuvRowPool;
            // Created before the old store is deleted, so a failed allocation leaves the old one
            // in place.
            auto* store = new CKuvRowStore;
            delete state_->store;
            state_->store = store;
        })) {
        if (own_pool) {
            delete state_->pool;
            state_->pool = nullptr;
        }
        return KuvRaise(KuvErrorCode());
    }
    state_->state = 0;
    return 1;
}

int CKuvTempTable::InsertRow(const CKuvRow& row) {
    if (!state_ || state_->state != 0) return 0;
    const CKuvSortKeyProgram& layout = *state_->layout;
    // The size is computed first and the row packed into exactly that block, so KuvPackedRowSize
    // and KuvPackRow have to agree on the layout. Without a block nothing is appended.
    std::uint8_t* block = state_->pool->Allocate(KuvPackedRowSize(layout, row));
    if (!block) return 0;
    KuvPackRow(layout, row, block);
    state_->store->Append(block);
    return 1;
}

int CKuvTempTable::EndLoad() {
    if (!state_ || state_->state != 0) return 0;
    // An empty load goes back to -1, from where BeginLoad can start again, yet it still answers 1.
    state_->state = state_->store->GetCount() > 0 ? 1 : -1;
    return 1;
}

// ---- Positioning -----------------------------------------------------------------------------

int CKuvTempTable::First() {
    return SeekRow(0);
}

int CKuvTempTable::Next() {
    if (!state_ || state_->state == -1 || !state_->store) return 0;
    // Past the end SeekRow refuses without moving: with three rows and current at 2, Next answers
    // 0 and row 2 stays current.
    return SeekRow(state_->store->current + 1);
}

int CKuvTempTable::SeekRow(int n) {
    if (!state_ || state_->state == -1 || !state_->store) return 0;
    if (n < 0 || n >= state_->store->GetCount()) return 0;
    state_->store->current = n;
    return 1;
}

int CKuvTempTable::GetRowCount() const {
    if (!state_ || state_->state == -1 || !state_->store) return 0;
    return state_->store->GetCount();
}

int CKuvTempTable::GetRowNumber() const {
    return GetRowCount() > 0 ? state_->store->current : -1;
}

// Does no checks of its own; the caller makes sure first that there are rows.
std::uint8_t* CKuvTempTable::CurrentRow() const {
    return state_->store->RowAt(state_->store->current);
}

int CKuvTempTable::GetColumnValue(int i, CKuvValue* value) {
    // An empty table answers 0 before the arguments are looked at, so a bad column number raises
    // only when there are rows.
    if (GetRowCount() == 0) return 0;
    const KuvRowInstruction* instruction = state_->layout->GetInstruction(i);
    if (!instruction || !value) return KuvRaise(kKuvErrInvalidArguments);
    return KuvUnpackValue(*instruction, CurrentRow(), *value);
}

// ---- Sorting, runs and groups ----------------------------------------------------------------

int CKuvTempTable::CanMark() const {
    return state_ && (state_->flags & (kFlagInSort | kFlagOrdered)) && state_->store;
}

int CKuvTempTable::PrepareSort(const CKuvKeySpecArray* keys, int flags) {
    if (!IsLoaded()) return 0;
    state_->flags = static_cast<std::int16_t>(flags);
    // Marks left by an earlier sort would split the table into false runs.
    state_->store->ClearAllMarks();
    state_->flags |= kFlagInSort;
    // The test looks at the caller's flags, not at the bit just added. The mark on the last row
    // makes the whole table one run for NextRun; without it NextRun takes the end of the store as
    // the end of the run.
    if ((flags & (kFlagInSort | kFlagOrdered)) && !MarkGroupEnd(0, GetRowCount() - 1)) return 0;
    delete state_->keys;
    state_->keys = nullptr;
    // Null keys still drop the old ones and prepare the marks, but the answer is 0, and Compare
    // then finds all rows equal.
    if (!keys) return 0;
    state_->keys = keys->Clone();
    return 1;
}

int CKuvTempTable::ClearMarks() {
    if (!IsLoaded()) return 0;
    if (state_->flags & (kFlagInSort | kFlagOrdered)) state_->store->ClearAllMarks();
    // Ends the sorting phase: the rows now count as ordered, which FindKey requires, and marks may
    // still be set because CanMark accepts either flag.
    state_->flags = static_cast<std::int16_t>((state_->flags & ~kFlagInSort) | kFlagOrdered);
    return 1;
}

int CKuvTempTable::SetKeySpecs(const CKuvKeySpecArray* keys) {
    if (!state_) return 0;
    if (!keys) return KuvRaise(kKuvErrInvalidArguments);
    // Cloned before the old keys are deleted, so a failed clone keeps them.
    CKuvKeySpecArray* copy = keys->Clone();
    delete state_->keys;
    state_->keys = copy;
    return 1;
}

int CKuvTempTable::Compare(int a, int b) {
    const CKuvKeySpecArray* keys = state_->keys;
    if (!keys) return 0;
    const CKuvSortKeyProgram& layout = *state_->layout;
    const std::uint8_t* row_a = state_->store->RowAt(a);
    const std::uint8_t* row_b = state_->store->RowAt(b);
    // The first key that differs decides. With direction -1 the sign is turned: a NULL, lowest in
    // CompareRows, gives -1 against a value and so 1 here, and ends up last.
    for (int k = 0; k < keys->GetCount(); ++k) {
        const KuvKeySpec& key = keys->At(k);
        // A key column beyond the layout ends the comparison as equal, and the keys after it are
        // not looked at.
        if (key.column >= layout.GetColumnCount()) return 0;
        const int r = layout.CompareRows(row_a, row_b, key.column, key.routine);
        if (r) return key.direction == -1 ? -r : r;
    }
    return 0;
}

void CKuvTempTable::Swap(int a, int b) {
    state_->store->SwapRows(a, b);
}

int CKuvTempTable::CompareSwap(int a, int b) {
    const int r = Compare(a, b);
    if (r > 0) Swap(a, b);
    // The sign from before the swap, which SortSmall depends on.
    return r;
}

// A group is recorded by its last row alone; its start is the row after the previous mark.
int CKuvTempTable::MarkGroupEnd(int, int last) {
    if (!CanMark()) return 0;
    state_->store->SetMark(last);
    return 1;
}

int CKuvTempTable::NextRun(int* first, int* last) {
    if (!CanMark() || *last <= *first) return 0;
    CKuvRowStore& store = *state_->store;
    // A marked row at the start is a run of one row and needs no sorting. With marks at 0, 1 and
    // 4, a search from 0 skips rows 0 and 1 and finds the run 2..4.
    int start = *first;
    while (start < *last && store.IsMarked(start)) ++start;
    if (start >= *last) return 0;
    int end = start;
    while (end < store.GetCount() && !store.IsMarked(end)) ++end;
    if (end < store.GetCount()) {
        // The old end mark is taken away so that MarkGroups can set new marks inside the run,
        // where groups may end earlier.
        store.ClearMark(end);
    } else {
        // Without a further mark the run reaches to the last row of the table.
        end = store.GetCount() - 1;
    }
    *first = start;
    *last = end;
    return 1;
}

// Finds the end of the group that starts at *first and uses up its mark. With marks at 1 and 4,
// starting at 0 gives 0..1, and the caller goes on from 2 to get 2..4. PeekGroup makes the same
// search but leaves the marks alone.
int CKuvTempTable::NextGroup(int* first, int* last) {
    if (!CanMark() || *last < *first) return 0;
    CKuvRowStore& store = *state_->store;
    int end = *first;
    while (end < store.GetCount() && !store.IsMarked(end)) ++end;
    if (end < store.GetCount()) store.ClearMark(end);
    *last = end;
    return 1;
}

int CKuvTempTable::PeekGroup(int* first, int* last) {
    if (!CanMark() || *last < *first) return 0;
    const CKuvRowStore& store = *state_->store;
    int end = *first;
    while (end < store.GetCount() && !store.IsMarked(end)) ++end;
    // No mark ahead: *last is set to the last row, and the 0 tells the caller that this end was
    // not marked.
    if (end == store.GetCount()) {
        *last = store.GetCount() - 1;
        return 0;
    }
    *last = end;
    return 1;
}

// ---- Key search ------------------------------------------------------------------------------

namespace {

// A key value packed by its column's operation: the slot at 0, its variable data behind it.
struct PackedKey {
    std::vector<std::uint8_t> bytes;
    // Settled once per key, so the search does not work it out again for every row; null for keys
    // that are not text.
    const KuvCollation* collation = nullptr;
};

PackedKey PackKey(const KuvRowInstruction& instruction, const KuvKeySpec& key,
                  const CKuvValue& value) {
    PackedKey packed;
    const int slot = KuvSlotSize(instruction.op);
    // An op without a slot cannot be packed and so cannot be searched for.
    if (slot == 0) KuvRaise(kKuvErrInvalidArguments);
    packed.bytes.assign(
        static_cast<std::size_t>(slot + KuvValueDataSize(instruction, value)), 0);
    // The slot is written at 0 and the variable data starts at `slot`, so the key can be compared
    // like a packed row whose header is this one slot.
    KuvPackValue(instruction, value, packed.bytes.data(), 0, slot);
    if (instruction.op != kKuvPackText) return packed;
    // A collation set on the key wins. Otherwise a text value brings its own side into the choice
    // along with the column's, and any other value leaves the column's collation.
    if (!key.routine.from_layout) {
        packed.collation = key.routine.collation;
    } else if (value.IsCharString()) {
        packed.collation = KuvCompareCollation(
            {instruction.derivation, instruction.collation},
            static_cast<const CKuvCharString&>(value).CollationSide());
    } else {
        packed.collation = instruction.collation;
    }
    return packed;
}

}  // namespace

// Binary search for the first row equal to key_row, whose value k belongs to key k and not to
// table column k. The rows must be sorted by the same keys that are set now. The current row moves
// only on a hit.
int CKuvTempTable::FindKey(const CKuvRow& key_row) {
    if (!IsLoaded() || !state_->keys || !(state_->flags & kFlagOrdered)) return 0;
    CKuvRowStore& store = *state_->store;
    const int remembered = store.current;
    int found = 0;
    if (!KuvTry([&] {
            const CKuvSortKeyProgram& layout = *state_->layout;
            const CKuvKeySpecArray& keys = *state_->keys;
            std::vector<PackedKey> packed;
            for (int k = 0; k < keys.GetCount(); ++k) {
                const KuvRowInstruction* instruction =
                    layout.GetInstruction(keys.At(k).column);
                const CKuvValue* value = key_row.GetValue(k);
                if (!instruction || !value) KuvRaise(kKuvErrInvalidArguments);
                packed.push_back(PackKey(*instruction, keys.At(k), *value));
            }
            // Gives the sign of the row against the key value, turned for descending keys, so a
            // positive result means in either direction that the match lies further up front.
            auto compare = [&](const std::uint8_t* row) {
                for (int k = 0; k < keys.GetCount(); ++k) {
                    const KuvKeySpec& key = keys.At(k);
                    const KuvRowInstruction& instruction = *layout.GetInstruction(key.column);
                    const int r = KuvCompareSlots(instruction.op, row, instruction.offset,
                                                  packed[k].bytes.data(), 0, packed[k].collation);
                    if (r) return key.direction == -1 ? -r : r;
                }
                return 0;
            };
            int lo = 0, hi = store.GetCount() - 1;
            while (lo <= hi) {
                const int mid = (lo + hi) / 2;
                const int r = compare(store.RowAt(mid));
                if (r > 0) {
                    hi = mid - 1;
                } else if (r < 0) {
                    lo = mid + 1;
                } else {
                    // The hit may be anywhere among equal rows, so step back to the first. For 1,
                    // 2, 2, 2, 3, 4, 5 and key 2, the middle row 3 hits at once, and the walk
                    // stops at row 1 because row 0 differs. It takes one step for each equal row
                    // before the hit.
                    int first = mid;
                    while (first > 0) {
                        bool equal = true;
                        for (int k = 0; k < keys.GetCount() && equal; ++k) {
                            equal = layout.CompareRows(store.RowAt(first - 1), store.RowAt(mid),
                                                       keys.At(k).column,
                                                       keys.At(k).routine) == 0;
                        }
                        if (!equal) break;
                        --first;
                    }
                    store.current = first;
                    found = 1;
                    // Leaves only the lambda; the result is carried out in `found`.
                    return;
                }
            }
        })) {
        store.current = remembered;
        // The frame above caught the error so that the position could be put back; it is raised
        // again for the caller.
        return KuvRaise(KuvErrorCode());
    }
    if (!found) store.current = remembered;
    return found;
}
