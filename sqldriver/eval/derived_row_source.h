// CKuvDerivedRowSource, the row source over the rows another prepared query node fetches (a
// derived table in FROM). Key conditions become a predicate tree over its own columns, and a
// fetched row is kept only when that condition is true.
//
// States: 1 opened, 4 on a row, 2 past the end.
#pragma once

#include "sqldriver/eval/row_source.h"

class CKuvNode;

class CKuvDerivedRowSource : public CKuvRowSource {
  public:
    CKuvDerivedRowSource() = default;
    ~CKuvDerivedRowSource() override;

    int SourceKind() const override { return kKuvSourceDerived; }
    // Builds the key condition: per entry IS NULL (99) or the comparison of its kind (65..70)
    // of the column with the entry's value, joined by AND left-deep in entry order.
    int PrepareAccess(CKuvPositionMap* keys) override;
    int Open() override;
    int Close() override;
    int First() override;
    // Fetches until a row satisfies the key condition (unknown does not).
    int Next() override;
    int Fetch() override;
    CKuvValue* GetColumnValue(int i) override;
    // The own index and the source node (shared, not cloned).
    CKuvRowSource* Duplicate() const override;

    void SetOwnIndex(int index) { own_index_ = index; }
    int GetOwnIndex() const { return own_index_; }
    // The prepared query node whose rows this delivers (not owned).
    void SetSourceNode(CKuvNode* node) { source_ = node; }
    CKuvNode* GetCondition() const { return condition_; }

  private:
    int own_index_ = -1;
    CKuvNode* condition_ = nullptr;
    CKuvNode* source_ = nullptr;
    CKuvRow* fetch_row_ = nullptr;
    int state_ = 0;
};
