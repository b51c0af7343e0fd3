// CKuvJoinPlanner, one planning of a FROM list's access (the FROM list's first Open of an
// execution): the restriction predicates are taken by rising cost; each places a table at the
// next loop position with the key conditions it can serve, or has a table copied into a keyed
// in-memory table; the tables left get plain scans.
//
// Cost classes (the predicates' Cost): 1 and 3 a key column equal to a constant, 2 and 4 to a
// column outside the FROM list, 5 and 6 two columns of the list one of them a key column, 7 a
// column compared with a constant, 8 IS NULL, 9 another one-table condition, 10 a non-key
// column equal to an outside column, 11 two non-key columns of the list, 100 unusable. A class
// 3 of two columns (both begin a non-unique key) is planned as 5 and 6 are: its outer table is
// placed first, and the inner one reached by key.
#pragma once

#include <vector>

#include "sqldriver/syntax/int_vector.h"

class CKuvNode;
class CKuvPositionMap;
class CKuvPrepareContext;
class CKuvRowSource;
class CKuvTableRefListPlan;

// The index of the smallest cost below 100 among positions `start` to `count`-1, the first on
// ties; -1 when there is none.
int KuvPickCheapest(const int* costs, int count, int start);

class CKuvJoinPlanner {
  public:
    CKuvJoinPlanner(CKuvTableRefListPlan& plan, CKuvPrepareContext& context);
    CKuvJoinPlanner(const CKuvJoinPlanner&) = delete;
    CKuvJoinPlanner& operator=(const CKuvJoinPlanner&) = delete;

    // Nothing when the first table has its access already.
    void PlanAccess();

  private:
    // Plans by predicate i; false when it changed class and stays in the running.
    bool PlanBy(int i);
    void PlanTwoColumns(int i);
    void PlanNonKeyColumns(int i);
    // The next class-11 predicate from `start` with exactly one side placed, or -1.
    int FindHalfPlaced(int start) const;

    // Moves `table` to the next position, marks it placed and gives it `keys` (may be null).
    void Place(int table, CKuvPositionMap* keys);
    // Places an unplaced `table` with the key entries its predicates give it.
    void PlaceWithKeys(int table);
    // Key entries for `table` from every predicate that can serve it; those are detached.
    CKuvPositionMap* BuildKeys(int table);
    // Appends predicate i's entry for `table` when it serves it: 1, else 0.
    int AddKeyEntry(int i, int table, CKuvPositionMap& keys);
    // Replaces `table`'s row source by a sorted in-memory copy of its used columns and of the
    // rows its one-table conditions let through.
    void Materialize(int table);
    void Detach(int i);

    bool IsPlaced(int table) const { return placed_.Contains(table) != 0; }
    CKuvRowSource& Source(int table) const;
    // The row-source index of predicate i's left or right operand (the operand of IS NULL).
    int LeftTable(int i) const;
    int RightTable(int i) const;
    int AccessOf(CKuvNode* operand) const;

    CKuvTableRefListPlan& plan_;
    CKuvPrepareContext& context_;
    CKuvIntVector tables_;
    CKuvIntVector placed_;
    int next_ = 0;
    std::vector<CKuvNode*> predicates_;
    std::vector<int> costs_;
};
