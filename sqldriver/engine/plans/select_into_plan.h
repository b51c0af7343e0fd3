// CKuvSelectIntoPlan, the prepared single-row SELECT: its query, prepared as a query
// specification over the statement's row sources, and the row its Fetch fills.
//
// Each execution works on fresh duplicates of the row sources the preparing left as templates,
// opens the query, hands the first row to the request's row area and closes the query again:
// 514 "02002" when there is no row, 8448 "21000" when there is a second one (the first row's
// values are handed over by then). A value the row area cannot take ends the statement with
// that error, as a cursor's fetch does; a truncation warning stays a condition.
#pragma once

#include "sqldriver/syntax/node.h"

class CKuvRow;

class CKuvSelectIntoPlan : public CKuvNode {
  public:
    // Takes the prepared query over; a fetch row of `columns` slots.
    CKuvSelectIntoPlan(CKuvNode* query, int columns);
    CKuvSelectIntoPlan(const CKuvSelectIntoPlan&) = delete;
    CKuvSelectIntoPlan& operator=(const CKuvSelectIntoPlan&) = delete;
    ~CKuvSelectIntoPlan() override;

    int Execute(CKuvPrepareContext& context) override;

  private:
    CKuvNode* query_;
    CKuvRow* row_;
};
