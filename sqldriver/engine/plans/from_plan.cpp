// The prepared FROM clause: its nested loops and its grouping values.
#include "sqldriver/engine/plans/from_plan.h"

#include <memory>

#include "sqldriver/engine/plans/engine_planner.h"
#include "sqldriver/engine/plans/join_planner.h"
#include "sqldriver/engine/plans/table_ref_plan.h"
#include "sqldriver/eval/group_row_source.h"
#include "sqldriver/eval/ptr_vector.h"
#include "sqldriver/eval/row_source.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/column_ref.h"
#include "sqldriver/syntax/int_vector.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"

namespace {

// Raised by Fetch when it is called again after it has reported the end.
constexpr EKuvErrorCode kInvalidCursorState = 9216;  // 24000

}  // namespace

CKuvTableRefListPlan::~CKuvTableRefListPlan() {
    for (CKuvTableRefPlan* entry : entries_) delete entry;
    // The predicates belong to the conditions that offered them, so they are unlinked here and not
    // destroyed with the list.
    restrictions_.DetachAll();
}

int CKuvTableRefListPlan::Open(CKuvPrepareContext& context) {
    // Planning comes before the entries open because it settles their loop order and how each is
    // reached.
    CKuvJoinPlanner(*this, context).PlanAccess();
    for (CKuvTableRefPlan* entry : entries_) entry->Open(context);
    return 1;
}

// Nested loops with the last entry varying fastest: entries of 2 and 3 rows give 6 combinations.
// The rows stay in the row sources, so the row parameter is unused. An empty list returns 0 on
// each call.
int CKuvTableRefListPlan::Fetch(CKuvPrepareContext& context, CKuvRow*) {
    const int count = GetEntryCount();
    if (count == 0) return 0;
    if (entries_[0]->GetAtStart() == -1) return KuvRaise(kInvalidCursorState);
    int level = 0;
    while (level >= 0 && level < count) {
        CKuvTableRefPlan* entry = entries_[static_cast<std::size_t>(level)];
        // An entry moves on if it has not started, is the innermost, or the next inner one is back
        // at its start. Otherwise it keeps its row and the loop goes inward. With two entries, the
        // second call keeps the outer row and fetches the next inner one. This relies on an
        // exhausted entry returning to its start; otherwise the outer one would never advance.
        const bool fresh = entry->GetAtStart() == 1 || level == count - 1 ||
                           entries_[static_cast<std::size_t>(level) + 1]->GetAtStart() == 1;
        if (!fresh || entry->Fetch(context, nullptr) == 1) {
            ++level;
        } else {
            --level;
        }
    }
    if (level < 0) {
        // Only entry 0 carries the end mark, which the check at the top of this method tests.
        entries_[0]->SetAtStart(-1);
        return 0;
    }
    return 1;
}

int CKuvTableRefListPlan::Close(CKuvPrepareContext& context) {
    for (CKuvTableRefPlan* entry : entries_) entry->Close(context);
    return 1;
}

int CKuvTableRefListPlan::AddGroupValue(CKuvResolvedColumnRef* value, const CKuvColumnDesc& desc,
                                        int* added) {
    *added = 0;
    for (int i = 0; i < group_values_.Count(); ++i) {
        // Values are equal when row source and column index both match, so a column used twice in
        // a grouped query shares one position. With *added 0 the caller still has to dispose of
        // `value`.
        const auto* held = static_cast<const CKuvResolvedColumnRef*>(group_values_.GetAt(i));
        if (held->GetRowSourceIndex() == value->GetRowSourceIndex() &&
            held->GetColumnIndex() == value->GetColumnIndex()) {
            return i;
        }
    }
    CKuvColumnDesc* copy = desc.Clone();
    if (!group_columns_.AddTail(copy)) {
        delete copy;
        KuvRaise(kKuvErrInsufficientMemory);
    }
    if (!group_values_.AddTail(value)) {
        // Takes the descriptor back so that both lists keep equal length; position i must mean the
        // same value in each.
        group_columns_.RemoveTail();
        KuvRaise(kKuvErrInsufficientMemory);
    }
    *added = 1;
    return group_values_.Count() - 1;
}

// Call this once all group values are added: the descriptors are cleared at the end, so a repeated
// call finds none and leaves the source as it is.
void CKuvTableRefListPlan::AttachGroupColumns(CKuvPrepareContext& context) {
    if (group_columns_.Count() == 0 || group_source_ < 0) return;
    CKuvRowSource& source = KuvRowSourceAt(context, group_source_);
    auto* columns = new CKuvColumnList(group_columns_.Count());
    for (int i = 0; i < group_columns_.Count(); ++i) {
        columns->GetColumn(i).Assign(*static_cast<CKuvColumnDesc*>(group_columns_.GetAt(i)));
    }
    source.AttachColumns(columns);
    source.CreateValues();
    group_columns_.Clear();
}

void CKuvTableRefListPlan::TableSet(CKuvIntVector& tables) const {
    for (const CKuvTableRefPlan* entry : entries_) tables.Push(entry->GetRowSourceIndex());
}

int CKuvTableRefListPlan::EntryOf(int source) const {
    for (int i = 0; i < GetEntryCount(); ++i) {
        if (entries_[static_cast<std::size_t>(i)]->GetRowSourceIndex() == source) return i;
    }
    return -1;
}

int CKuvTableRefListPlan::MakeGroupSource(CKuvPrepareContext& context) {
    if (group_source_ < 0) {
        auto groups = std::make_unique<CKuvGroupRowSource>();
        group_source_ = KuvRowSourcesOf(context).Push(groups.get());
        // Released only after Push has returned, so a raise inside it still frees the group
        // source.
        groups.release();
    }
    return group_source_;
}
