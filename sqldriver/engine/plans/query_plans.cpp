// The plans of a SELECT query and its table expression.
#include "sqldriver/engine/plans/query_plans.h"

#include <memory>

#include "sqldriver/engine/plans/engine_planner.h"
#include "sqldriver/engine/plans/from_plan.h"
#include "sqldriver/eval/group_row_source.h"
#include "sqldriver/eval/sort_keys.h"
#include "sqldriver/eval/temp_table.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/column_ref.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/row.h"

// Runs a SELECT as nested plans driven by Open, repeated Fetch until it returns 0, then Close. The
// table expression advances the FROM list and applies WHERE, leaving the current values in the
// context's row sources; the query plan then evaluates its select items from there into the
// caller's row. Grouped and distinct plans do their reading in Open, loading a row source that
// Fetch then walks, while the count plan drains its table expression for a single row. Plans own
// the parts handed to them and delete them.
CKuvSelectListPlan::~CKuvSelectListPlan() {
    for (CKuvNode* item : items_) delete item;
}

CKuvGroupByListPlan::~CKuvGroupByListPlan() {
    for (CKuvResolvedColumnRef* column : columns_) delete column;
}

// The count is tested first, so an empty list never reads item 0.
int CKuvSelectListPlan::IsCountAllOnly() const {
    return GetCount() == 1 && items_[0]->Kind() == kKuvNodeCountAll;
}

// A column matches only if both its row source and its position agree; names play no part.
int CKuvGroupByListPlan::Contains(int source, int column) const {
    for (const CKuvResolvedColumnRef* held : columns_) {
        if (held->GetRowSourceIndex() == source && held->GetColumnIndex() == column) return 1;
    }
    return 0;
}

// Makes one key per grouping column in list order. A column with a collation compares by it,
// others by layout. The caller owns the returned array.
CKuvKeySpecArray* CKuvGroupByListPlan::MakeKeySpecs() const {
    auto keys = std::make_unique<CKuvKeySpecArray>(GetCount());
    for (int i = 0; i < GetCount(); ++i) {
        const KuvCollation* collation = columns_[static_cast<std::size_t>(i)]->GetCollation();
        keys->SetWithCompare(
            i, i, 1, collation ? KuvCompareRoutine::Using(collation) : KuvCompareRoutine::Layout());
    }
    return keys.release();
}

CKuvTableExprPlan::~CKuvTableExprPlan() {
    delete columns_;
    delete from_;
    delete where_;
    delete having_;
    delete group_by_;
}

// Takes over the parts. The FROM list receives the address of the member `where_`, not its value,
// so this plan must stay at the same address while the list uses it.
void CKuvTableExprPlan::SetParts(CKuvTableRefListPlan* from, CKuvNode* where, CKuvNode* having,
                                 CKuvGroupByListPlan* group_by) {
    from_ = from;
    where_ = where;
    having_ = having;
    group_by_ = group_by;
    if (from_) from_->SetWhereSlot(&where_);
}

// Takes over `columns`, unlike SetResultColumns, which clones.
void CKuvTableExprPlan::SetColumns(CKuvColumnList* columns) {
    delete columns_;
    columns_ = columns;
}

int CKuvTableExprPlan::Open(CKuvPrepareContext& context) {
    return from_->Open(context);
}

// Skips rows until WHERE evaluates to exactly 1; other results drop the row. No row is filled in:
// the current values are read through the row sources.
int CKuvTableExprPlan::FetchFiltered(CKuvPrepareContext& context) {
    for (;;) {
        if (!from_->Fetch(context, nullptr)) return 0;
        if (!where_ || where_->EvaluatePredicate(context) == 1) return 1;
    }
}

int CKuvTableExprPlan::Fetch(CKuvPrepareContext& context, CKuvRow*) {
    return FetchFiltered(context);
}

int CKuvTableExprPlan::Close(CKuvPrepareContext& context) {
    return from_->Close(context);
}

// Consumes the remaining rows, so the plan must be opened again before they can be read. Over a
// grouped plan Fetch yields groups, so this counts those that pass HAVING.
int CKuvTableExprPlan::CountRows(CKuvPrepareContext& context) {
    int count = 0;
    while (Fetch(context, nullptr)) ++count;
    return count;
}

// Reads the whole filtered input into the group row source, one stored row of group values per
// input row, then opens that source for Fetch. Without a group source, or when it has no columns,
// nothing is loaded.
int CKuvGroupedTableExprPlan::Open(CKuvPrepareContext& context) {
    CKuvTableRefListPlan* from = GetFromPlan();
    if (from->GetGroupSourceIndex() < 0) return 1;
    auto& groups =
        static_cast<CKuvGroupRowSource&>(KuvRowSourceAt(context, from->GetGroupSourceIndex()));
    if (!groups.GetColumns()) return 1;
    // The base Open is named explicitly, because it opens the FROM list that the load reads.
    CKuvTableExprPlan::Open(context);
    groups.CreateTempTable();
    CKuvList& values = from->GetGroupValues();
    CKuvRow row(values.Count());
    groups.BeginLoad();
    while (FetchFiltered(context)) {
        for (int i = 0; i < values.Count(); ++i) {
            row.SetValue(i, static_cast<CKuvNode*>(values.GetAt(i))->EvaluateValue(context));
        }
        groups.InsertRow(&row);
    }
    groups.EndLoad();
    // Without a GROUP BY the source gets no keys to separate rows by.
    groups.SetKeySpecs(GetGroupByPlan() ? GetGroupByPlan()->MakeKeySpecs() : nullptr);
    groups.PrepareAccess(nullptr);
    groups.Open();
    // The input is no longer needed once loaded. This plan's own Close would instead close the
    // group source just opened.
    CKuvTableExprPlan::Close(context);
    return 1;
}

// WHERE was already applied while loading, so only HAVING is tested here, and a group passes only
// on 1.
int CKuvGroupedTableExprPlan::Fetch(CKuvPrepareContext& context, CKuvRow*) {
    const int index = GetFromPlan()->GetGroupSourceIndex();
    if (index < 0) return 0;
    CKuvRowSource& groups = KuvRowSourceAt(context, index);
    for (;;) {
        if (groups.Fetch() != 1) return 0;
        if (!GetHaving() || GetHaving()->EvaluatePredicate(context) == 1) return 1;
    }
}

// Leaves the FROM list alone, since Open has already closed it after loading.
int CKuvGroupedTableExprPlan::Close(CKuvPrepareContext& context) {
    const int index = GetFromPlan()->GetGroupSourceIndex();
    if (index >= 0) KuvRowSourceAt(context, index).Close();
    return 1;
}

CKuvQuerySpecPlan::~CKuvQuerySpecPlan() {
    delete columns_;
    delete select_;
    delete table_;
}

void CKuvQuerySpecPlan::SetParts(CKuvSelectListPlan* select, CKuvTableExprPlan* table) {
    select_ = select;
    table_ = table;
}

// Keeps a clone, so the caller still owns its list; the join planner relies on this when it hands
// the same list on as its result. Don't pass the list already held, as it is deleted before the
// copy is made.
int CKuvQuerySpecPlan::SetResultColumns(CKuvColumnList* columns) {
    delete columns_;
    columns_ = columns ? columns->Clone() : nullptr;
    return 1;
}

int CKuvQuerySpecPlan::Open(CKuvPrepareContext& context) {
    return table_->Open(context);
}

// A null `row` advances without evaluating select items. Otherwise the shorter of the two lengths
// decides: 3 items into a row of 2 fill 2 values.
int CKuvQuerySpecPlan::FetchSelected(CKuvPrepareContext& context, CKuvRow* row) {
    if (!table_->Fetch(context, nullptr)) return 0;
    for (int i = 0; row && i < select_->GetCount() && i < row->GetCount(); ++i) {
        row->SetValue(i, select_->GetItem(i)->EvaluateValue(context));
    }
    return 1;
}

int CKuvQuerySpecPlan::Fetch(CKuvPrepareContext& context, CKuvRow* row) {
    return FetchSelected(context, row);
}

int CKuvQuerySpecPlan::Close(CKuvPrepareContext& context) {
    return table_->Close(context);
}

// Opens `plan`, stores each fetched row and closes it; the caller owns the table. With `map`, rows
// of `width` values are fetched and result column i takes value map[i]: width 3 and map {2, 0}
// turn (a, b, c) into (c, a). Without it, rows are stored as fetched.
CKuvTempTable* KuvEvaluateIntoTable(CKuvNode& plan, const CKuvColumnList& columns,
                                    CKuvPrepareContext& context, const std::vector<int>* map,
                                    int width) {
    std::unique_ptr<CKuvTempTable> table;
    const int loaded = KuvTry([&] {
        plan.Open(context);
        CKuvRow row(columns.GetCount());
        CKuvRow fetched(map ? width : 0);
        CKuvRow& target = map ? fetched : row;
        table = std::make_unique<CKuvTempTable>();
        table->DefineColumns(CKuvUcStr("T1"), columns);
        table->BeginLoad();
        while (plan.Fetch(context, &target)) {
            for (int i = 0; map && i < row.GetCount(); ++i) {
                row.SetValue(i, fetched.GetValue((*map)[static_cast<std::size_t>(i)]));
            }
            table->InsertRow(row);
        }
        table->EndLoad();
    });
    if (!loaded) {
        // Saved before Close, which may raise an error of its own; the first error is the one
        // reported.
        const EKuvErrorCode code = KuvErrorCode();
        KuvTry([&] { plan.Close(context); });
        KuvRaise(code);
        return nullptr;
    }
    plan.Close(context);
    return table.release();
}

CKuvTempTable* CKuvQuerySpecPlan::EvaluateTable(CKuvPrepareContext& context) {
    return KuvEvaluateIntoTable(*this, *columns_, context);
}

// One value object is made here and reused by each Fetch.
CKuvCountAllQuerySpecPlan::CKuvCountAllQuerySpecPlan() {
    auto* count = new CKuvDouble;
    count->SetLong(0);
    SetResultValue(count);
}

int CKuvCountAllQuerySpecPlan::Open(CKuvPrepareContext& context) {
    pending_ = 1;
    return CKuvQuerySpecPlan::Open(context);
}

// Gives exactly one row per Open, even over empty input, where the count is 0. With a null `row`
// the table is not read at all.
int CKuvCountAllQuerySpecPlan::Fetch(CKuvPrepareContext& context, CKuvRow* row) {
    if (pending_ != 1) return 0;
    pending_ = 0;
    if (row) {
        auto* count = static_cast<CKuvDouble*>(GetResultValue());
        count->SetLong(GetTablePlan()->CountRows(context));
        row->SetValue(0, count);
    }
    return 1;
}

int CKuvCountAllQuerySpecPlan::Close(CKuvPrepareContext& context) {
    pending_ = 1;
    return CKuvQuerySpecPlan::Close(context);
}

// Loads the selected rows into the result source, closes the input and opens the result. The base
// Open and Close are named because this class's own versions also deal with the result source.
int CKuvDistinctQuerySpecPlan::Open(CKuvPrepareContext& context) {
    auto& result = static_cast<CKuvSelectRowSource&>(KuvRowSourceAt(context, result_source_));
    CKuvQuerySpecPlan::Open(context);
    CKuvRow row(GetResultColumns()->GetCount());
    result.CreateTempTable();
    result.BeginLoad();
    while (FetchSelected(context, &row)) result.InsertRow(&row);
    result.EndLoad();
    CKuvQuerySpecPlan::Close(context);
    if (result.RowCount() > 0) result.RebuildTempTable();
    return result.Open();
}

// Reads the loaded result; the query underneath was already closed by Open.
int CKuvDistinctQuerySpecPlan::Fetch(CKuvPrepareContext& context, CKuvRow* row) {
    return KuvFetchFromSource(context, result_source_, row);
}

// After a complete Open the input is closed here a second time; this also covers an Open that
// raised before reaching its own Close.
int CKuvDistinctQuerySpecPlan::Close(CKuvPrepareContext& context) {
    CKuvQuerySpecPlan::Close(context);
    KuvRowSourceAt(context, result_source_).Close();
    return 1;
}

CKuvTempTable* CKuvDistinctQuerySpecPlan::EvaluateTable(CKuvPrepareContext& context) {
    auto& result = static_cast<CKuvSelectRowSource&>(KuvRowSourceAt(context, result_source_));
    Open(context);
    // Detached before Close so that the table outlives the row source's use of it.
    std::unique_ptr<CKuvTempTable> table(result.DetachTempTable());
    Close(context);
    // The caller gets an empty table with the right columns rather than null.
    if (!table) {
        table = std::make_unique<CKuvTempTable>();
        table->DefineColumns(CKuvUcStr("T1"), *GetResultColumns());
    }
    return table.release();
}
