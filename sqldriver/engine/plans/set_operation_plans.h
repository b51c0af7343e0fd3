// The plans of UNION, EXCEPT and INTERSECT: both operands are materialised into temp tables,
// combined by the temp-table set operation, and the result read through a select row source of
// the statement. With CORRESPONDING each operand is first projected onto the corresponding
// columns.
#pragma once

#include <vector>

#include "sqldriver/syntax/node.h"

class CKuvColumnList;

class CKuvSetOperationPlan : public CKuvNode {
  public:
    // `kind` is the operation's node kind; takes the operands over.
    CKuvSetOperationPlan(int kind, int all, int result_source, CKuvNode* left, CKuvNode* right);
    CKuvSetOperationPlan(const CKuvSetOperationPlan&) = delete;
    CKuvSetOperationPlan& operator=(const CKuvSetOperationPlan&) = delete;
    ~CKuvSetOperationPlan() override;

    int Kind() const override { return kind_; }
    // Passed to both operands (a projection refuses it with 2560).
    int SetResultColumns(CKuvColumnList* columns) override;
    // Both operands' results, then the result table, dropped.
    int ReleaseResults(CKuvPrepareContext& context) override;
    int ResetResults(CKuvPrepareContext& context) override;
    // The left and then the right operand into temp tables, combined into a new one.
    CKuvTempTable* EvaluateTable(CKuvPrepareContext& context) override;
    // Evaluates the result anew into the result row source and rewinds it.
    int Open(CKuvPrepareContext& context) override;
    // The result row source's next row; with a row given, slot i receives column i.
    int Fetch(CKuvPrepareContext& context, CKuvRow* row) override;
    int Close(CKuvPrepareContext& context) override;

    int GetResultSourceIndex() const { return result_source_; }

  private:
    CKuvTempTable* Combine(CKuvTempTable& left, CKuvTempTable& right) const;
    void DropResult(CKuvPrepareContext& context);

    int kind_;
    int all_;
    int result_source_;
    CKuvNode* left_;
    CKuvNode* right_;
};

// An operand of a CORRESPONDING set operation projected onto the corresponding columns: result
// column i is column map[i] of the operand.
class CKuvCorrespondingProjection : public CKuvNode {
  public:
    // Takes `source` over; `source_count` is its column count.
    CKuvCorrespondingProjection(CKuvNode* source, int source_count, std::vector<int> map);
    CKuvCorrespondingProjection(const CKuvCorrespondingProjection&) = delete;
    CKuvCorrespondingProjection& operator=(const CKuvCorrespondingProjection&) = delete;
    ~CKuvCorrespondingProjection() override;

    // Keeps a clone.
    void SetColumns(const CKuvColumnList& columns);
    // The operand's rows, projected, in a new temp table "T1".
    CKuvTempTable* EvaluateTable(CKuvPrepareContext& context) override;

  private:
    CKuvColumnList* columns_ = nullptr;
    std::vector<int> map_;
    CKuvNode* source_;
    int source_count_;
};
