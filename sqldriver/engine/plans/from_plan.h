// CKuvTableRefListPlan, the prepared FROM clause: one prepared table reference per table, their
// combined rows by nested loops, the restriction predicates its conditions offered while they
// were prepared, and, for a grouped query, the values its group row source stores.
//
// On the first Open of an execution the join planner (join_planner.cpp) chooses the order of
// the loops and how each table is reached: a plain scan, a scan with conditions the driver
// evaluates, or lookups by key in an in-memory copy. Conditions turned into access are taken
// out of the residual condition of the owning plan.
#pragma once

#include <vector>

#include "sqldriver/runtime/list.h"
#include "sqldriver/syntax/node.h"

class CKuvGroupByListPlan;
class CKuvIntVector;
class CKuvPositionMap;
class CKuvResolvedColumnRef;
class CKuvTableRefPlan;

class CKuvTableRefListPlan : public CKuvNode {
  public:
    // At most this many restrictions take part in planning.
    static constexpr int kMaxPlanned = 32;

    CKuvTableRefListPlan() = default;
    CKuvTableRefListPlan(const CKuvTableRefListPlan&) = delete;
    CKuvTableRefListPlan& operator=(const CKuvTableRefListPlan&) = delete;
    ~CKuvTableRefListPlan() override;  // the entries, group values and detached predicates

    // Plans the access unless the first table has it already, then opens every entry.
    int Open(CKuvPrepareContext& context) override;
    // The next combination of the entries' rows (read through their row sources); 9216 after
    // the last one until the next Open.
    int Fetch(CKuvPrepareContext& context, CKuvRow* row) override;
    int Close(CKuvPrepareContext& context) override;

    // Takes the prepared reference over, as the next entry.
    void AddEntry(CKuvTableRefPlan* entry) { entries_.push_back(entry); }
    int GetEntryCount() const { return static_cast<int>(entries_.size()); }
    CKuvTableRefPlan* GetEntry(int i) const { return entries_[static_cast<std::size_t>(i)]; }

    // A predicate (not owned) that may restrict the rows.
    void AddRestriction(CKuvNode* predicate) { restrictions_.AddTail(predicate); }
    int GetRestrictionCount() const { return restrictions_.Count(); }
    // The place of the owning plan's residual condition, which planning may replace.
    void SetWhereSlot(CKuvNode** slot) { where_slot_ = slot; }

    // Grouping: the GROUP BY plan of the same query (not owned), the index of the group row
    // source (-1 none), and the values it stores, grouping columns first.
    void SetGroupByPlan(CKuvGroupByListPlan* plan) { group_by_ = plan; }
    CKuvGroupByListPlan* GetGroupByPlan() const { return group_by_; }
    void SetGroupSourceIndex(int index) { group_source_ = index; }
    int GetGroupSourceIndex() const { return group_source_; }
    // The index of the group row source, added to the statement's row sources when there is
    // none yet.
    int MakeGroupSource(CKuvPrepareContext& context);
    // The position of an equal value (the caller keeps `value`), or the position where
    // `value` (taken over) was appended with a copy of `desc`; *added tells which.
    int AddGroupValue(CKuvResolvedColumnRef* value, const CKuvColumnDesc& desc, int* added);
    CKuvList& GetGroupValues() { return group_values_; }
    // Gives the group row source the descriptors of the group values and their value objects.
    void AttachGroupColumns(CKuvPrepareContext& context);

    // The row-source indexes of the entries.
    void TableSet(CKuvIntVector& tables) const;
    // The index of the entry that reads row source `source`, or -1.
    int EntryOf(int source) const;

  private:
    friend class CKuvJoinPlanner;

    std::vector<CKuvTableRefPlan*> entries_;
    CKuvGroupByListPlan* group_by_ = nullptr;
    CKuvList group_values_;
    CKuvList group_columns_;
    int group_source_ = -1;
    CKuvList restrictions_;
    CKuvNode** where_slot_ = nullptr;
    CKuvList detached_;
};
