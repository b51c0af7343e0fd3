// The UNION JOIN and outer-join plans, and the unmatched rows of an outer join's sides.
#include "sqldriver/engine/plans/join_plans.h"

#include <memory>

#include "sqldriver/engine/plans/engine_planner.h"
#include "sqldriver/engine/plans/from_plan.h"
#include "sqldriver/engine/plans/query_plans.h"
#include "sqldriver/engine/plans/table_ref_plan.h"
#include "sqldriver/eval/ptr_vector.h"
#include "sqldriver/eval/row_source.h"
#include "sqldriver/eval/sort_keys.h"
#include "sqldriver/eval/temp_table.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/row.h"

// Produces the rows of UNION JOIN and of outer joins, including those without a partner. The outer
// join first delivers the pairs of its table plan and has each preserved side record its row of
// every pair; it then reads each side again and delivers the rows not recorded. Values travel
// through the row sources registered in the context, not through the row argument: a fetch moves a
// source, and FillRow evaluates the select list against it. The second reading therefore swaps a
// duplicate source into the side's slot, and Close must swap it back.
CKuvUnmatchedRowsPlan::CKuvUnmatchedRowsPlan(CKuvTableRefPlan* entry, CKuvRowSource& source,
                                             const CKuvColumnList& columns)
    : entry_(entry), source_(source.Duplicate()), row_(nullptr), columns_(nullptr) {
    // A constructor that throws doesn't run its destructor, so the duplicate needs a holder until
    // the allocations are done.
    std::unique_ptr<CKuvRowSource> held(source_);
    row_ = new CKuvRow(columns.GetCount());
    columns_ = columns.Clone();
    held.release();
}

CKuvUnmatchedRowsPlan::~CKuvUnmatchedRowsPlan() {
    delete source_;
    delete row_;
    delete columns_;
    delete matched_;
}

void CKuvUnmatchedRowsPlan::ResetAccess() {
    if (source_ && !source_->IsAccessPrepared()) source_->PrepareAccess(nullptr);
    delete matched_;
    matched_ = nullptr;
}

// Reads whichever source holds the slot: the side's own while pairs are recorded, the duplicate
// after Open. Column numbers are the same for both.
void CKuvUnmatchedRowsPlan::LoadRow(CKuvPrepareContext& context) {
    CKuvRowSource& side = KuvRowSourceAt(context, entry_->GetRowSourceIndex());
    for (int i = 0; i < row_->GetCount(); ++i) row_->SetValue(i, side.GetColumnValue(i));
}

void CKuvUnmatchedRowsPlan::RecordMatch(CKuvPrepareContext& context) {
    // Created at the first match and left loading until Open. With no match at all it stays null,
    // and Fetch then delivers every row.
    if (!matched_) {
        auto matched = std::make_unique<CKuvTempTable>();
        matched->DefineColumns(CKuvUcStr("tmp"), *columns_);
        matched->BeginLoad();
        matched_ = matched.release();
    }
    LoadRow(context);
    // A row with three partners is recorded three times; only its presence is asked for later.
    matched_->InsertRow(*row_);
}

int CKuvUnmatchedRowsPlan::Open(CKuvPrepareContext& context) {
    if (is_open_ || !source_) return 0;
    if (matched_) {
        matched_->EndLoad();
        CKuvKeySpecArray keys(columns_->GetCount());
        // Every column is part of the key, since FindKey has to compare whole rows: matching goes
        // by value, not by row position.
        for (int i = 0; i < columns_->GetCount(); ++i) keys.Set(i, i, 1);
        if (matched_->PrepareSort(&keys, CKuvTempTable::kFlagOrderBy)) {
            matched_->Sort(0, matched_->GetRowCount() - 1);
            matched_->ClearMarks();
        }
    }
    // The side's own row source waits here while the duplicate is read in its place.
    source_ = KuvRowSourcesOf(context).Exchange(entry_->GetRowSourceIndex(), source_);
    // Set right after the exchange, so that Close swaps the sources back even when opening the
    // entry raises an error.
    is_open_ = 1;
    KuvRowSourceAt(context, entry_->GetRowSourceIndex()).ClearValues();
    entry_->Open(context);
    state_ = 1;
    return 1;
}

int CKuvUnmatchedRowsPlan::Fetch(CKuvPrepareContext& context, CKuvRow*) {
    // State 2 latches the end: further calls return 0 without fetching from the entry again.
    if (!is_open_ || state_ == 2) return 0;
    while (entry_->Fetch(context, nullptr) == 1) {
        LoadRow(context);
        if (matched_ && matched_->FindKey(*row_) == 1) continue;
        state_ = 4;
        return 1;
    }
    state_ = 2;
    return 0;
}

int CKuvUnmatchedRowsPlan::Close(CKuvPrepareContext& context) {
    // Done before the open check, because matches exist without an Open when the join is closed
    // while still reading pairs.
    delete matched_;
    matched_ = nullptr;
    if (!is_open_) return 0;
    is_open_ = 0;
    state_ = 0;
    // The entry closes while the duplicate is still in the slot. An error is held back until the
    // side's own source has been restored, then raised again.
    const int closed = KuvTry([&] { entry_->Close(context); });
    source_ = KuvRowSourcesOf(context).Exchange(entry_->GetRowSourceIndex(), source_);
    if (!closed) KuvRaise(KuvErrorCode());
    return 1;
}

CKuvJoinPlanBase::CKuvJoinPlanBase(CKuvSelectListPlan* select, CKuvColumnList* columns)
    : select_(select), columns_(columns) {}

CKuvJoinPlanBase::~CKuvJoinPlanBase() {
    delete select_;
    delete columns_;
}

int CKuvJoinPlanBase::SetResultColumns(CKuvColumnList* columns) {
    delete columns_;
    columns_ = columns ? columns->Clone() : nullptr;
    return 1;
}

CKuvTempTable* CKuvJoinPlanBase::EvaluateTable(CKuvPrepareContext& context) {
    if (!columns_) KuvRaise(kKuvErrInternal);
    return KuvEvaluateIntoTable(*this, *columns_, context);
}

void CKuvJoinPlanBase::FillRow(CKuvPrepareContext& context, CKuvRow* row) {
    // A null row writes nothing, and the shorter of select list and row sets the limit.
    for (int i = 0; row && i < select_->GetCount() && i < row->GetCount(); ++i) {
        row->SetValue(i, select_->GetItem(i)->EvaluateValue(context));
    }
}

CKuvUnionJoinPlan::CKuvUnionJoinPlan(CKuvTableRefListPlan* from, CKuvSelectListPlan* select,
                                     CKuvColumnList* columns)
    : CKuvJoinPlanBase(select, columns), from_(from) {}

CKuvUnionJoinPlan::~CKuvUnionJoinPlan() {
    delete from_;
}

int CKuvUnionJoinPlan::Open(CKuvPrepareContext& context) {
    from_->Open(context);
    // Both sides start with cleared values, so the right columns hold nothing stale while the left
    // rows are read.
    for (int e = 0; e < from_->GetEntryCount(); ++e) {
        KuvRowSourceAt(context, from_->GetEntry(e)->GetRowSourceIndex()).ClearValues();
    }
    left_phase_ = 1;
    return 1;
}

int CKuvUnionJoinPlan::Fetch(CKuvPrepareContext& context, CKuvRow* row) {
    // Planning never reorders the two entries: UNION JOIN offers no restriction.
    if (left_phase_ == 1) {
        // Fetches from the entries one by one instead of from the list, which would pair them: 2
        // left and 3 right rows give 5 rows, not 6. When the left side ends, the same call goes on
        // to the right.
        if (from_->GetEntry(0)->Fetch(context, nullptr) == 1) {
            FillRow(context, row);
            return 1;
        }
        left_phase_ = 0;
    }
    if (from_->GetEntry(1)->Fetch(context, nullptr) != 1) return 0;
    FillRow(context, row);
    return 1;
}

int CKuvUnionJoinPlan::Close(CKuvPrepareContext& context) {
    left_phase_ = 1;
    return from_->Close(context);
}

CKuvOuterJoinPlan::CKuvOuterJoinPlan(CKuvTableExprPlan* table, CKuvSelectListPlan* select,
                                     CKuvColumnList* columns, CKuvUnmatchedRowsPlan* left,
                                     CKuvUnmatchedRowsPlan* right)
    : CKuvJoinPlanBase(select, columns), table_(table), unmatched_{left, right} {}

CKuvOuterJoinPlan::~CKuvOuterJoinPlan() {
    delete table_;
    delete unmatched_[0];
    delete unmatched_[1];
}

int CKuvOuterJoinPlan::Open(CKuvPrepareContext& context) {
    for (CKuvUnmatchedRowsPlan* side : unmatched_) {
        if (side) side->ResetAccess();
    }
    inner_phase_ = 1;
    side_ = 0;
    return table_->Open(context);
}

// side_ keeps its place between calls, and Open does nothing on a side already open. An exhausted
// side is closed at once, which restores its own source before the next side is read.
int CKuvOuterJoinPlan::FetchUnmatched(CKuvPrepareContext& context) {
    for (; side_ < 2; ++side_) {
        CKuvUnmatchedRowsPlan* side = unmatched_[side_];
        if (!side) continue;
        side->Open(context);
        if (side->Fetch(context, nullptr) == 1) return 1;
        side->Close(context);
    }
    return 0;
}

// For a FULL JOIN on equality of {1, 2, 3} and {2, 3, 4}, this gives the pairs 2 and 3, then the
// left 1, then the right 4. Each pair must be recorded before the next fetch moves the sources on.
int CKuvOuterJoinPlan::Fetch(CKuvPrepareContext& context, CKuvRow* row) {
    if (inner_phase_) {
        if (table_->Fetch(context, nullptr) == 1) {
            for (CKuvUnmatchedRowsPlan* side : unmatched_) {
                if (side) side->RecordMatch(context);
            }
            FillRow(context, row);
            return 1;
        }
        inner_phase_ = 0;
    }
    if (!FetchUnmatched(context)) return 0;
    FillRow(context, row);
    return 1;
}

int CKuvOuterJoinPlan::Close(CKuvPrepareContext& context) {
    // The sides close first, so that the table plan finds its own row sources back in their slots
    // when it closes.
    for (CKuvUnmatchedRowsPlan* side : unmatched_) {
        if (side) side->Close(context);
    }
    inner_phase_ = 1;
    side_ = 0;
    return table_->Close(context);
}
