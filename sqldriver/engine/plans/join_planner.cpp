// Planning a FROM list's access: loop order, key conditions and in-memory copies.
#include "sqldriver/engine/plans/join_planner.h"

#include <memory>
#include <utility>

#include "sqldriver/engine/plans/engine_planner.h"
#include "sqldriver/engine/plans/from_plan.h"
#include "sqldriver/engine/plans/table_ref_plan.h"
#include "sqldriver/eval/position_map.h"
#include "sqldriver/eval/ptr_vector.h"
#include "sqldriver/eval/select_row_source.h"
#include "sqldriver/eval/temp_table.h"
#include "sqldriver/syntax/column_ref.h"
#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/row.h"

namespace {

// Turns the restriction predicates of a FROM list into a loop order and an access for each table.
// PlanAccess prices the predicates once, then keeps handing the cheapest to PlanBy, which moves a
// table to the next loop position with key entries, copies it into memory, or leaves the predicate
// alone. costs_ is the shared progress record: a predicate set to 100 is spent, so BuildKeys and
// Materialize take it just once. A predicate that became a key entry or a load filter is also
// detached from the WHERE tree; one spent without that stays behind as a residual condition.
constexpr int kUnusable = 100;
constexpr int kAccessOutside = 4;
constexpr int kAccessConstant = 5;
// Stands where a key entry otherwise carries the predicate's node kind; IS NULL has no value to
// compare with.
constexpr int kIsNullEntry = 99;

bool is_column(const CKuvNode* node) {
    return node && node->Kind() == kKuvNodeColumnRef;
}

// The cast is unchecked, so callers test the node with is_column first.
int column_of(const CKuvNode* node) {
    return static_cast<const CKuvResolvedColumnRef*>(node)->GetColumnIndex();
}

CKuvNode* left_operand(CKuvNode* predicate) {
    if (auto* binary = dynamic_cast<CKuvBinaryNode*>(predicate)) return binary->GetLeft();
    if (auto* unary = dynamic_cast<CKuvUnaryNode*>(predicate)) return unary->GetOperand();
    return nullptr;
}

CKuvNode* right_operand(CKuvNode* predicate) {
    auto* binary = dynamic_cast<CKuvBinaryNode*>(predicate);
    return binary ? binary->GetRight() : nullptr;
}

// 1 for the key-column classes that compare two columns of the list (a class 3 of two
// columns is one of them).
bool is_two_column_class(int cost, CKuvNode* predicate) {
    if (cost == 5 || cost == 6) return true;
    // A class 3 against a constant has no column on its right and takes the one-table path of
    // PlanBy instead.
    return cost == 3 && is_column(right_operand(predicate));
}

}  // namespace

int KuvPickCheapest(const int* costs, int count, int start) {
    int best = -1;
    for (int i = start < 0 ? 0 : start; i < count; ++i) {
        // The strict comparison keeps the first of equal costs: {100, 5, 3, 3} from 0 gives index
        // 2.
        if (costs[i] < kUnusable && (best < 0 || costs[i] < costs[best])) best = i;
    }
    return best;
}

CKuvJoinPlanner::CKuvJoinPlanner(CKuvTableRefListPlan& plan, CKuvPrepareContext& context)
    : plan_(plan),
      context_(context),
      tables_(plan.GetEntryCount()),
      placed_(plan.GetEntryCount()) {}

CKuvRowSource& CKuvJoinPlanner::Source(int table) const {
    return KuvRowSourceAt(context_, table);
}

int CKuvJoinPlanner::LeftTable(int i) const {
    const CKuvNode* operand = left_operand(predicates_[static_cast<std::size_t>(i)]);
    return operand ? operand->TableIndex() : -1;
}

int CKuvJoinPlanner::RightTable(int i) const {
    const CKuvNode* operand = right_operand(predicates_[static_cast<std::size_t>(i)]);
    return operand ? operand->TableIndex() : -1;
}

int CKuvJoinPlanner::AccessOf(CKuvNode* operand) const {
    return operand ? operand->AccessClass(&tables_, context_) : 0;
}

void CKuvJoinPlanner::PlanAccess() {
    if (plan_.GetEntryCount() == 0) return;
    if (Source(plan_.GetEntry(0)->GetRowSourceIndex()).IsAccessPrepared()) return;
    plan_.TableSet(tables_);
    // Predicates beyond kMaxPlanned never enter predicates_, so they are neither used for access
    // nor detached.
    const int count = plan_.restrictions_.Count() < CKuvTableRefListPlan::kMaxPlanned
                          ? plan_.restrictions_.Count()
                          : CKuvTableRefListPlan::kMaxPlanned;
    for (int i = 0; i < count; ++i) {
        CKuvNode* predicate = static_cast<CKuvNode*>(plan_.restrictions_.GetAt(i));
        predicates_.push_back(predicate);
        costs_.push_back(predicate->Cost(&tables_, context_));
    }
    for (;;) {
        const int i = KuvPickCheapest(costs_.data(), count, 0);
        if (i < 0) break;
        // A false result still means progress: the predicate dropped to class 11, or
        // PlanNonKeyColumns spent one itself. Every pass therefore moves some cost towards 100 and
        // the loop ends.
        if (PlanBy(i)) costs_[static_cast<std::size_t>(i)] = kUnusable;
    }
    // The tables left over follow the placed ones in the loop order. One that was copied but never
    // placed gets its access here too, on the copy.
    for (int e = 0; e < plan_.GetEntryCount(); ++e) {
        const int table = plan_.GetEntry(e)->GetRowSourceIndex();
        if (!IsPlaced(table)) Source(table).PrepareAccess(nullptr);
    }
}

bool CKuvJoinPlanner::PlanBy(int i) {
    CKuvNode* predicate = predicates_[static_cast<std::size_t>(i)];
    const int cost = costs_[static_cast<std::size_t>(i)];
    const int single = plan_.GetEntryCount() == 1;
    const bool two_columns = is_two_column_class(cost, predicate) || cost == 11;
    // Two columns of one table make a one-table condition: it stays a residual condition.
    if (two_columns && LeftTable(i) == RightTable(i)) return true;
    if (is_two_column_class(cost, predicate)) {
        PlanTwoColumns(i);
        return costs_[static_cast<std::size_t>(i)] != 11;
    }
    switch (cost) {
        case 1:
        case 3: {
            const int table = LeftTable(i);
            PlaceWithKeys(table);
            return true;
        }
        case 2:
        case 4:
        case 10: {
            // The operand outside the FROM list supplies the value, so the table to place is the
            // one on the other side.
            const int table = AccessOf(right_operand(predicate)) == kAccessOutside
                                  ? LeftTable(i)
                                  : RightTable(i);
            // Checked before BuildKeys, which detaches what it uses: keys built for a table that
            // already has its access would lose those conditions.
            if (IsPlaced(table)) return true;
            CKuvPositionMap* keys = BuildKeys(table);
            if (cost == 10 && Source(table).SourceKind() != kKuvSourceSelect) {
                std::unique_ptr<CKuvPositionMap> held(keys);
                Materialize(table);
                keys = held.release();
            }
            Place(table, keys);
            return true;
        }
        case 7:
        case 8: {
            const int table = LeftTable(i);
            if (single) {
                // With one table a copy gains nothing, so the condition goes straight into the
                // table's own access. No entries need swapping, hence no call to Place. For
                // another kind of source the condition stays residual.
                if (Source(table).SourceKind() == kKuvSourceTable && !IsPlaced(table)) {
                    CKuvPositionMap* keys = BuildKeys(table);
                    placed_.Push(table);
                    ++next_;
                    Source(table).PrepareAccess(keys);
                }
            } else if (!IsPlaced(table)) {
                // Copies without placing: the conditions filter the load, and the loop position is
                // settled by a later predicate or by the final pass of PlanAccess.
                Materialize(table);
            }
            return true;
        }
        case 9: {
            const int table = predicate->TableIndex();
            if (!single && !IsPlaced(table)) Materialize(table);
            return true;
        }
        case 11:
            // Returns false because the predicate spent may be another than i; i then comes up
            // again on a later pass.
            PlanNonKeyColumns(i);
            return false;
        default:
            return true;
    }
}

// Looks for an unplaced side that can be reached by key and makes it the inner table, trying the
// left side first. When neither side qualifies, for instance because both are placed, the
// predicate falls back to class 11 and waits until the cheaper ones are done.
void CKuvJoinPlanner::PlanTwoColumns(int i) {
    CKuvNode* predicate = predicates_[static_cast<std::size_t>(i)];
    const int left_access = AccessOf(left_operand(predicate));
    const int right_access = AccessOf(right_operand(predicate));
    int inner = -1;
    int outer = -1;
    if ((left_access == 2 || left_access == 3) && !IsPlaced(LeftTable(i))) {
        inner = LeftTable(i);
        outer = RightTable(i);
    } else if ((right_access == 2 || right_access == 3) && !IsPlaced(RightTable(i))) {
        inner = RightTable(i);
        outer = LeftTable(i);
    } else {
        costs_[static_cast<std::size_t>(i)] = 11;
        return;
    }
    // The outer table goes first, since AddKeyEntry accepts a two-column predicate only when the
    // other side is placed. It gets no keys here, so a class 7 condition on it, reached later,
    // finds it placed and stays residual.
    if (!IsPlaced(outer)) Place(outer, nullptr);
    PlaceWithKeys(inner);
}

int CKuvJoinPlanner::FindHalfPlaced(int start) const {
    for (int k = start; k < static_cast<int>(predicates_.size()); ++k) {
        if (costs_[static_cast<std::size_t>(k)] != 11) continue;
        if (IsPlaced(LeftTable(k)) != IsPlaced(RightTable(k))) return k;
    }
    return -1;
}

// Prefers a predicate that links an unplaced table to a placed one, which extends the existing
// loop order. Starting the search at i misses none, as i is the first of the cheapest and class 11
// is the last usable class.
void CKuvJoinPlanner::PlanNonKeyColumns(int i) {
    int chosen = FindHalfPlaced(i);
    int inner = -1;
    int outer = -1;
    if (chosen >= 0) {
        const bool left_placed = IsPlaced(LeftTable(chosen));
        inner = left_placed ? RightTable(chosen) : LeftTable(chosen);
        outer = left_placed ? LeftTable(chosen) : RightTable(chosen);
    } else {
        chosen = i;
        if (IsPlaced(LeftTable(i)) && IsPlaced(RightTable(i))) {
            costs_[static_cast<std::size_t>(i)] = kUnusable;  // stays a residual condition
            return;
        }
        // Neither side is placed here. A side that is already an in-memory copy becomes the inner
        // table, which saves making another copy.
        CKuvRowSource& left = Source(LeftTable(i));
        CKuvRowSource& right = Source(RightTable(i));
        bool left_inner;
        if (left.SourceKind() == kKuvSourceSelect) {
            left_inner = true;
        } else if (right.SourceKind() == kKuvSourceSelect) {
            left_inner = false;
        } else {
            // The smaller side, rows times used columns, becomes the inner one and is copied: 100
            // rows of 3 columns (300) go before 50 rows of 10 (500). On a tie the right side is
            // inner. The product is taken in 64 bits so that large tables don't overflow an int.
            const long long left_size =
                static_cast<long long>(left.RowCount()) * left.GetUsedColumnCount();
            const long long right_size =
                static_cast<long long>(right.RowCount()) * right.GetUsedColumnCount();
            left_inner = left_size < right_size;
        }
        inner = left_inner ? LeftTable(i) : RightTable(i);
        outer = left_inner ? RightTable(i) : LeftTable(i);
    }
    if (Source(inner).SourceKind() == kKuvSourceTable) Materialize(inner);
    if (!IsPlaced(outer)) Place(outer, nullptr);
    PlaceWithKeys(inner);
    // BuildKeys has normally spent it already. A comparison other than equality gives no entry for
    // a copy, though; it is spent here without being detached, and would otherwise be picked
    // forever.
    costs_[static_cast<std::size_t>(chosen)] = kUnusable;
}

// Owns `keys` from the start, so they are freed when the table isn't in the list or is already
// placed.
void CKuvJoinPlanner::Place(int table, CKuvPositionMap* keys) {
    std::unique_ptr<CKuvPositionMap> held(keys);
    const int at = plan_.EntryOf(table);
    if (at < 0 || IsPlaced(table)) return;
    // Entries before next_ are final. From A, B, C, placing C gives C, B, A; placing A next swaps
    // positions 1 and 2 and gives C, A, B.
    std::swap(plan_.entries_[static_cast<std::size_t>(at)],
              plan_.entries_[static_cast<std::size_t>(next_)]);
    placed_.Push(table);
    ++next_;
    Source(table).PrepareAccess(held.release());
}

void CKuvJoinPlanner::PlaceWithKeys(int table) {
    if (!IsPlaced(table)) Place(table, BuildKeys(table));
}

// Runs while `table` is still unplaced, so a predicate between two of its own columns never
// becomes a key. The caller owns the map, which is empty when no predicate fits.
CKuvPositionMap* CKuvJoinPlanner::BuildKeys(int table) {
    auto keys = std::make_unique<CKuvPositionMap>();
    for (int k = 0; k < static_cast<int>(predicates_.size()); ++k) {
        if (costs_[static_cast<std::size_t>(k)] >= kUnusable) continue;
        if (!AddKeyEntry(k, table, *keys)) continue;
        costs_[static_cast<std::size_t>(k)] = kUnusable;
        // The key entry now enforces the condition, so it leaves the WHERE tree.
        Detach(k);
    }
    return keys.release();
}

// The entry pairs a column of `table` with the value of the other operand. For t1.a = t2.b with t1
// placed, table t2 gets column b with the value of t1.a; with t1 unplaced it gets nothing.
int CKuvJoinPlanner::AddKeyEntry(int i, int table, CKuvPositionMap& keys) {
    CKuvNode* predicate = predicates_[static_cast<std::size_t>(i)];
    const int cost = costs_[static_cast<std::size_t>(i)];
    CKuvNode* left = left_operand(predicate);
    CKuvNode* right = right_operand(predicate);
    // An in-memory copy is reached by equality only.
    if (Source(table).SourceKind() == kKuvSourceSelect && predicate->Kind() != kKuvNodeEquals) {
        return 0;
    }
    auto add = [&](CKuvNode* column, CKuvNode* value) {
        keys.Add(CKuvPositionMapEntry(value->EvaluateValue(context_), column_of(column),
                                      predicate->Kind()));
        return 1;
    };
    const bool left_in_table = is_column(left) && left->TableIndex() == table;
    const bool right_in_table = is_column(right) && right->TableIndex() == table;
    if (is_two_column_class(cost, predicate) || cost == 11) {
        if (left_in_table && IsPlaced(RightTable(i))) return add(left, right);
        if (right_in_table && IsPlaced(LeftTable(i))) return add(right, left);
        return 0;
    }
    switch (cost) {
        case 1:
        case 3:
        case 7:
            return left_in_table ? add(left, right) : 0;
        case 2:
        case 4:
        case 10:
            if (left_in_table) return add(left, right);
            return right_in_table ? add(right, left) : 0;
        case 8:
            if (!left_in_table) return 0;
            keys.Add(CKuvPositionMapEntry(nullptr, column_of(left), kIsNullEntry));
            return 1;
        default:
            return 0;
    }
}

void CKuvJoinPlanner::Detach(int i) {
    CKuvNode** slot = plan_.where_slot_;
    // The tree hands back its new root, because the predicate removed may be the root itself.
    if (slot && *slot) *slot = (*slot)->Detach(predicates_[static_cast<std::size_t>(i)],
                                               &plan_.detached_);
}

// Reads the source once, through keys from its class 7 and 8 conditions and a filter of its class
// 9 ones, into a temp table that then takes its place. It must run before the table is placed, as
// the replacement needs an access of its own.
void CKuvJoinPlanner::Materialize(int table) {
    CKuvRowSource& source = Source(table);
    auto keys = std::make_unique<CKuvPositionMap>();
    std::vector<CKuvNode*> conditions;
    for (int k = 0; k < static_cast<int>(predicates_.size()); ++k) {
        const int cost = costs_[static_cast<std::size_t>(k)];
        CKuvNode* predicate = predicates_[static_cast<std::size_t>(k)];
        if ((cost == 7 || cost == 8) && AddKeyEntry(k, table, *keys)) {
            costs_[static_cast<std::size_t>(k)] = kUnusable;
            Detach(k);
        } else if (cost == 9 && predicate->TableIndex() == table) {
            conditions.push_back(predicate);
            costs_[static_cast<std::size_t>(k)] = kUnusable;
            Detach(k);
        }
    }
    // The used columns, in the order they were first used, and where each lands.
    const CKuvColumnList* all = source.GetColumns();
    const int width = all ? all->GetCount() : 0;
    // Maps each original column index to its place in the copy, -1 when unused, so column
    // references can keep their original numbers. With five columns of which 3 and then 0 are
    // used, originals is {3, 0} and map is {1, -1, -1, 0, -1}.
    std::vector<int> map(static_cast<std::size_t>(width), -1);
    CKuvList& used = source.GetUsedColumns();
    auto columns = std::make_unique<CKuvColumnList>(used.Count());
    std::vector<int> originals;
    for (int u = 0; u < used.Count(); ++u) {
        const int column = static_cast<CKuvResolvedColumnRef*>(used.GetAt(u))->GetColumnIndex();
        if (column < 0 || column >= width) continue;
        map[static_cast<std::size_t>(column)] = static_cast<int>(originals.size());
        columns->GetColumn(static_cast<int>(originals.size())).Assign(all->GetColumn(column));
        originals.push_back(column);
    }
    if (source.SourceKind() == kKuvSourceDerived) source.SetOwner(&context_);
    source.PrepareAccess(keys.release());

    auto copy = std::make_unique<CKuvTempTable>();
    copy->DefineColumns(CKuvUcStr("T1"), *columns);
    CKuvRow row(static_cast<int>(originals.size()));
    copy->BeginLoad();
    for (int more = source.First(); more == 1; more = source.Next()) {
        bool keep = true;
        for (CKuvNode* condition : conditions) {
            // Anything but 1 drops the row, an unknown result included.
            if (condition->EvaluatePredicate(context_) != 1) keep = false;
        }
        if (!keep) continue;
        for (std::size_t c = 0; c < originals.size(); ++c) {
            row.SetValue(static_cast<int>(c), source.GetColumnValue(originals[c]));
        }
        copy->InsertRow(row);
    }
    copy->EndLoad();
    source.Close();

    auto replacement = std::make_unique<CKuvSelectRowSource>();
    replacement->SetCorrelationName(source.GetCorrelationName());
    replacement->SetTableName(source.GetTableName());
    replacement->AttachColumns(columns.release());
    replacement->SetTempTable(copy.release());
    replacement->SetColumnMap(std::move(map));
    replacement->Assign(source);
    // Comes last: the load, the names and Assign above all still read the original source.
    KuvRowSourcesOf(context_).Replace(table, replacement.release());
}
