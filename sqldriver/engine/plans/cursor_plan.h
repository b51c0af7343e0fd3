// CKuvCursorPlan, the prepared query of a cursor: what preparing a cursor query gives and what
// the engine cursor opens, fetches from by orientation and offset, and closes. Rows stream from
// the query one by one; or Open materialises them first (an insensitive cursor, or one with
// ORDER BY, sorted); or, for a scrollable cursor, a scroll table keeps the rows as they are
// fetched, so that any orientation can reach them again.
//
// Positioned changes go through row source 0 of the cursor's statement, the base table of an
// updatable cursor; the searched DELETE and UPDATE drive an internal cursor with Advance.
//
// Fetch orientations (statement_base.h): 1 NEXT, 2 PRIOR, 3 FIRST, 4 LAST, 5 ABSOLUTE (a row number from 1; a
// negative one counts from the end, -1 the last row; 0 before the first row), 6 RELATIVE (added
// to the current row number, before the first row counting as 0 and after the last as the row
// count plus 1).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sqldriver/driver/statement_base.h"
#include "sqldriver/runtime/error_codes.h"
#include "sqldriver/syntax/queries/cursor_query.h"

class CKuvColumnList;
class CKuvKeySpecArray;
class CKuvRequestContextBase;
class CKuvRow;
class CKuvRowArea;
class CKuvTempTable;
class CKuvValue;

// Position of a plan.
inline constexpr int kKuvPlanBeforeFirst = 1;
inline constexpr int kKuvPlanAfterLast = 2;
inline constexpr int kKuvPlanDeleted = 3;
inline constexpr int kKuvPlanOnRow = 4;

// The cursor's conditions.
inline constexpr EKuvErrorCode kKuvErrNoData = 512;            // 02000
inline constexpr EKuvErrorCode kKuvErrEndOfSelection = 515;    // 02003
inline constexpr EKuvErrorCode kKuvErrTopOfSelection = 516;    // 02004
inline constexpr EKuvErrorCode kKuvErrCursorClosed = 9218;     // 24002
inline constexpr EKuvErrorCode kKuvErrOnlyFetchNext = 9219;    // 24003
inline constexpr EKuvErrorCode kKuvErrCursorOpen = 9222;       // 24006

class CKuvCursorPlan : public CKuvCursorSpec {
  public:
    CKuvCursorPlan();  // out of line: the kept row area's type is complete only there
    CKuvCursorPlan(const CKuvCursorPlan&) = delete;
    CKuvCursorPlan& operator=(const CKuvCursorPlan&) = delete;
    ~CKuvCursorPlan() override;

    int IsOpen() const { return open_; }
    int IsUpdatable() const { return updatable_; }
    int IsScrollable() const { return scrollable_; }
    // 1 when the rows are materialised first: an insensitive or a sorted cursor.
    int IsMaterialized() const { return materialized_; }
    // 1 when fetched rows land in the row area through its values bound to the row sources.
    int BindsRowArea() const { return binds_row_area_; }
    int Position() const { return position_; }

    // The parts preparing found, taken over: the prepared query, its result columns, the
    // ORDER BY keys (or null), the FOR UPDATE OF columns (or null for all) and updatability.
    void SetParts(CKuvNode* query, CKuvColumnList* columns, CKuvKeySpecArray* sort_keys,
                  CKuvColumnList* update_columns, int updatable);
    CKuvNode* GetQuery() const { return query_; }
    const CKuvColumnList* GetColumns() const { return columns_; }
    // The FOR UPDATE OF columns, or null for all.
    const CKuvColumnList* GetUpdateColumns() const { return update_columns_; }

    // Stores the scroll and insensitivity options, decides updatability (not in a READ ONLY
    // transaction, nor over a table that cannot be changed; row source 0 is then opened for
    // update), and records in the current request context that the cursor is closed and
    // whether it is updatable (40979 without one). A cursor that streams the rows of a SELECT
    // query binds the request's row area to the query's row sources (BindRowArea) and keeps
    // that row area's values alive as long as the plan; a row area the client puts in its
    // place later is filled by copying, as for any other cursor.
    virtual int SetOptions(std::int32_t scroll, std::int32_t insensitive,
                           CKuvPrepareContext& context);
    // 9222 when open already.
    int Open(CKuvPrepareContext& context) override;
    // 9218 when not open.
    int Close(CKuvPrepareContext& context) override;
    using CKuvNode::Fetch;
    // Fetches the row that `orientation` and `offset` name into the request context's row
    // area: 9218 when not open, 515 for NEXT after the last row (without reading again), 9219
    // for another orientation on a cursor that is not scrollable; 515, 516 or 512 when no row
    // is there. A value that cannot be stored into the row area ends the fetch with its error.
    virtual int Fetch(std::int32_t orientation, std::int32_t offset, CKuvPrepareContext& context);
    // The node operation: 2560, a cursor plan is fetched by orientation only.
    int Fetch(CKuvPrepareContext& context, CKuvRow* row) override;
    // The next row without delivering it: 1, or 0 at the end and when not open.
    int Advance(CKuvPrepareContext& context);
    // Deletes the current row, or changes it from the slots of `row` that hold a value: 1, or
    // 0 when the table no longer had it. 9218 when not open, 9477 in a READ ONLY transaction,
    // 9476 for a table that cannot be changed, 9220 when not updatable, 9221 off a row.
    int DeleteCurrent(CKuvPrepareContext& context);
    int UpdateCurrent(CKuvRow* row, CKuvPrepareContext& context);

  protected:
    int open_ = 0;
    int updatable_ = 0;
    int scrollable_ = 0;
    int materialized_ = 0;
    int position_ = kKuvPlanBeforeFirst;

  private:
    // The checks of a positioned change.
    void CheckChange(CKuvPrepareContext& context);
    int Stream(CKuvPrepareContext& context);
    // Loads the scroll table up to the row the fetch aims at.
    void Load(std::int32_t orientation, std::int32_t offset, CKuvPrepareContext& context);
    int FetchFromTable(std::int32_t orientation, std::int32_t offset,
                       CKuvPrepareContext& context);
    // The row of the table at 0-based `row` into the row area; -1 and -2 stand for before the
    // first and after the last row.
    int Deliver(int row, CKuvPrepareContext& context);
    // The current row number, 0-based, of a plan on a row (before the first row -1, after the
    // last the row count).
    int CurrentRow() const;

    CKuvNode* query_ = nullptr;
    CKuvColumnList* columns_ = nullptr;
    CKuvKeySpecArray* sort_keys_ = nullptr;
    CKuvColumnList* update_columns_ = nullptr;
    int query_updatable_ = 0;  // what the query allows, before the options
    CKuvRow* row_buffer_ = nullptr;
    std::vector<std::unique_ptr<CKuvValue>> table_values_;  // a table row is read into them
    CKuvTempTable* table_ = nullptr;
    int complete_ = 0;
    int current_ = -1;
    int binds_row_area_ = 0;
    std::unique_ptr<CKuvRowArea> bound_row_area_;  // shares the bound values' row area
};
