// The plans of the joins that add rows without a partner: UNION JOIN, and LEFT, RIGHT and FULL
// JOIN with the unmatched-rows plans of their preserved sides. (Cross and inner joins are
// SELECT query plans over a two-table FROM list.)
#pragma once

#include "sqldriver/syntax/node.h"

class CKuvColumnList;
class CKuvRowSource;
class CKuvSelectListPlan;
class CKuvTableExprPlan;
class CKuvTableRefListPlan;
class CKuvTableRefPlan;

// The rows of one side of an outer join that found no partner. While the pairs are read, each
// pair's row of this side is recorded in a table of matched rows; afterwards the side is read
// again from the start through a plain-scan duplicate of its row source (its own may be keyed
// or copied for the join), and every row not among the matched ones is delivered. The matched
// rows are rebuilt on every run.
class CKuvUnmatchedRowsPlan : public CKuvNode {
  public:
    // Reads the side of `entry` (not owned) of width `columns` (cloned), through a duplicate of
    // its row source.
    CKuvUnmatchedRowsPlan(CKuvTableRefPlan* entry, CKuvRowSource& source,
                          const CKuvColumnList& columns);
    CKuvUnmatchedRowsPlan(const CKuvUnmatchedRowsPlan&) = delete;
    CKuvUnmatchedRowsPlan& operator=(const CKuvUnmatchedRowsPlan&) = delete;
    ~CKuvUnmatchedRowsPlan() override;

    // Gives the duplicate a plain scan when it has no access yet, and forgets earlier matches.
    void ResetAccess();
    // The side's current row is one that found a partner.
    void RecordMatch(CKuvPrepareContext& context);
    // Puts the duplicate in the side's place and starts reading it.
    int Open(CKuvPrepareContext& context) override;
    // The next row of the side not among the matched ones: 1, or 0 at the end.
    int Fetch(CKuvPrepareContext& context, CKuvRow* row) override;
    // Puts the side's own row source back and drops the matched rows: 1, or 0 when not open.
    int Close(CKuvPrepareContext& context) override;

  private:
    void LoadRow(CKuvPrepareContext& context);

    CKuvTableRefPlan* entry_;
    CKuvRowSource* source_;
    CKuvRow* row_;
    CKuvColumnList* columns_;
    CKuvTempTable* matched_ = nullptr;
    int is_open_ = 0;
    int state_ = 0;
};

// Result rows of a join written to a temp table, shared by the join plans.
class CKuvJoinPlanBase : public CKuvNode {
  public:
    CKuvJoinPlanBase(CKuvSelectListPlan* select, CKuvColumnList* columns);  // taken over
    CKuvJoinPlanBase(const CKuvJoinPlanBase&) = delete;
    CKuvJoinPlanBase& operator=(const CKuvJoinPlanBase&) = delete;
    ~CKuvJoinPlanBase() override;

    int SetResultColumns(CKuvColumnList* columns) override;  // keeps a clone
    // Every row of the join in a new temp table "T1" (the caller owns it).
    CKuvTempTable* EvaluateTable(CKuvPrepareContext& context) override;

  protected:
    // With a row given, slot i receives select-list item i's value.
    void FillRow(CKuvPrepareContext& context, CKuvRow* row);

  private:
    CKuvSelectListPlan* select_;
    CKuvColumnList* columns_;
};

// UNION JOIN: every left row with NULL in the right columns, then every right row with NULL in
// the left columns.
class CKuvUnionJoinPlan : public CKuvJoinPlanBase {
  public:
    // Takes the parts over.
    CKuvUnionJoinPlan(CKuvTableRefListPlan* from, CKuvSelectListPlan* select,
                      CKuvColumnList* columns);
    ~CKuvUnionJoinPlan() override;

    int Open(CKuvPrepareContext& context) override;
    int Fetch(CKuvPrepareContext& context, CKuvRow* row) override;
    int Close(CKuvPrepareContext& context) override;

  private:
    CKuvTableRefListPlan* from_;
    int left_phase_ = 1;
};

// LEFT, RIGHT and FULL JOIN: the matching pairs, then the left side's unmatched rows, then the
// right side's, the other side's columns NULL.
class CKuvOuterJoinPlan : public CKuvJoinPlanBase {
  public:
    // Takes the parts over; either unmatched-rows plan may be null.
    CKuvOuterJoinPlan(CKuvTableExprPlan* table, CKuvSelectListPlan* select, CKuvColumnList* columns,
                      CKuvUnmatchedRowsPlan* left, CKuvUnmatchedRowsPlan* right);
    ~CKuvOuterJoinPlan() override;

    int Open(CKuvPrepareContext& context) override;
    int Fetch(CKuvPrepareContext& context, CKuvRow* row) override;
    int Close(CKuvPrepareContext& context) override;

  private:
    // The next unmatched row of the left side, then of the right.
    int FetchUnmatched(CKuvPrepareContext& context);

    CKuvTableExprPlan* table_;
    CKuvUnmatchedRowsPlan* unmatched_[2];
    int inner_phase_ = 1;
    int side_ = 0;
};
