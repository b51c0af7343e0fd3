// CKuvCursorPlan, the prepared query of a cursor: what preparing a cursor's query gives
// and what the engine cursor opens, fetches from by orientation and offset, and closes (with
// the node operations Open and Close). The query statement's preparation fills it; until
// that statement exists its operations raise 2560 like every unsupported node
// operation.
#pragma once

#include <cstdint>

#include "sqldriver/syntax/statement_node.h"

// Position of a plan.
inline constexpr int kKuvPlanBeforeFirst = 1;
inline constexpr int kKuvPlanAfterLast = 2;
inline constexpr int kKuvPlanDeleted = 3;
inline constexpr int kKuvPlanOnRow = 4;

class CKuvCursorPlan : public CKuvStatementNode {
  public:
    int StatementCode() const override { return kKuvStatementCursorSpec; }
    int IsDataStatement() const override { return 1; }

    int IsOpen() const { return open_; }
    int IsUpdatable() const { return updatable_; }
    int IsScrollable() const { return scrollable_; }
    // 1 when the rows are materialised first: an insensitive or a sorted cursor.
    int IsMaterialized() const { return materialized_; }
    int Position() const { return position_; }

    // Stores the scroll and insensitivity options, decides updatability, and records in the
    // current request context that the cursor is closed and whether it is updatable (40979
    // without one).
    virtual int SetOptions(std::int32_t scroll, std::int32_t insensitive,
                           CKuvPrepareContext& context);
    using CKuvNode::Fetch;
    // Fetches the row that `orientation` and `offset` name into the request context's row
    // area: 9218 when not open, 515 for NEXT after the last row, 9219 for another orientation
    // on a cursor that is not scrollable.
    virtual int Fetch(std::int32_t orientation, std::int32_t offset, CKuvPrepareContext& context);

  protected:
    int open_ = 0;
    int updatable_ = 0;
    int scrollable_ = 0;
    int materialized_ = 0;
    int position_ = kKuvPlanBeforeFirst;
};
