// CKuvTableValueConstructorPlan, the prepared VALUES and IN value list: one prepared row per
// row of the constructor, read in order.
#pragma once

#include <vector>

#include "sqldriver/syntax/node.h"
#include "sqldriver/syntax/node_kinds.h"

class CKuvTableValueConstructorPlan : public CKuvNode {
  public:
    CKuvTableValueConstructorPlan() = default;
    CKuvTableValueConstructorPlan(const CKuvTableValueConstructorPlan&) = delete;
    CKuvTableValueConstructorPlan& operator=(const CKuvTableValueConstructorPlan&) = delete;
    ~CKuvTableValueConstructorPlan() override;  // the rows and the result columns

    int Kind() const override { return kKuvNodeTableValueConstructor; }
    int Open(CKuvPrepareContext& context) override;
    // The next row's values into the slots of `row` when given; a DEFAULT's slot stays empty.
    int Fetch(CKuvPrepareContext& context, CKuvRow* row) override;
    int Close(CKuvPrepareContext& context) override;
    // Every row in a new temp table "T1" over the result columns.
    CKuvTempTable* EvaluateTable(CKuvPrepareContext& context) override;
    // Column `index` of every row takes `type`: 1.
    int DescribeParam(CKuvValue* type, int nullable, int index) override;
    int SetResultColumns(CKuvColumnList* columns) override;  // keeps a clone

    void Add(CKuvNode* row) { rows_.push_back(row); }  // taken over

  private:
    std::vector<CKuvNode*> rows_;
    CKuvColumnList* columns_ = nullptr;
    int open_ = 0;
    std::size_t position_ = 0;
};
