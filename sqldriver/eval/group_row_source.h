// CKuvGroupRowSource, the groups of a result table sorted by the grouping keys: each fetch
// positions on the first row of the next group, and the set functions walk or aggregate the
// rows of the current group. Without a table (no grouped columns) there is exactly one group
// of no rows; without keys the whole table is one group, an empty one when it holds no row.
#pragma once

#include "sqldriver/eval/select_row_source.h"

class CKuvKeySpecArray;

class CKuvGroupRowSource : public CKuvSelectRowSource {
  public:
    CKuvGroupRowSource() = default;
    ~CKuvGroupRowSource() override;

    int SourceKind() const override { return kKuvSourceGroup; }
    int First() override;
    int Next() override;
    int Fetch() override;
    CKuvRowSource* Duplicate() const override;

    // Takes the keys over and sorts the table into groups by them (null: one group): 1.
    int SetKeySpecs(CKuvKeySpecArray* keys);
    // The first and last row of the current group: 1.
    int GetLimits(int* first, int* last) const;
    // Positions on the group's first row and loads its values: 1, or 0 when there is none.
    int Load();
    // The next row of the current group: 1, or 0 at its end.
    int FetchNext();

    // The aggregates of a column over the current group; *null_met 1 when a NULL was passed.
    int Max(CKuvValue* value, int column, int* null_met);
    int Min(CKuvValue* value, int column, int* null_met);
    int Avg(CKuvValue* value, int distinct, int column, int* null_met);
    int Sum(CKuvValue* value, int distinct, int column, int* null_met);
    int Count(CKuvValue* value, int distinct, int column, int* null_met);

  private:
    // Moves to the group start and loads or clears the values: the seek's result.
    int SeekGroupStart();

    CKuvKeySpecArray* keys_ = nullptr;
    int first_ = -1;
    int last_ = -1;
};
