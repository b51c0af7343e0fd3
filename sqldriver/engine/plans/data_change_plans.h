// The plans of the statements that change the rows of one table: INSERT, the searched DELETE
// and UPDATE (an internal updatable cursor over the table whose every row is deleted or
// updated), the positioned DELETE and UPDATE (the current row of a named cursor of the
// session), and the SET clause list's evaluator.
//
// A plan keeps its row sources only as templates; each execution runs on fresh duplicates. A
// plan that fails raises; the engine statement then ends the connection's operation bracket
// with 0, which undoes what the statement had changed.
#pragma once

#include <memory>
#include <vector>

#include "sqldriver/runtime/error_codes.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/syntax/node.h"

class CKuvColumnList;
class CKuvCursorPlan;
class CKuvEngineCursor;
class CKuvRow;
class CKuvRowSource;
class CKuvSetClauseList;
class CKuvTableName;

inline constexpr EKuvErrorCode kKuvErrNotModified = 513;            // 02001
inline constexpr EKuvErrorCode kKuvErrInvalidCursorState = 9216;    // 24000
inline constexpr EKuvErrorCode kKuvErrCursorReadOnly = 9220;        // 24004
inline constexpr EKuvErrorCode kKuvErrNotOnRow = 9221;              // 24005
inline constexpr EKuvErrorCode kKuvErrTableReadOnly = 9476;         // 25004
inline constexpr EKuvErrorCode kKuvErrTransactionReadOnly = 9477;   // 25005
inline constexpr EKuvErrorCode kKuvErrMissingTableName = 14176;     // 37096
inline constexpr EKuvErrorCode kKuvErrCursorNameNotFound = 14231;   // 37151
inline constexpr EKuvErrorCode kKuvErrInsertColumnName = 14234;     // 37154
inline constexpr EKuvErrorCode kKuvErrNotUpdatableColumn = 14240;   // 37160

// 1 when the context's session runs a READ ONLY transaction.
int KuvSessionIsReadOnly(CKuvPrepareContext& context);
// Raises 9476 for the table of row source `source` with its names as diagnostics items
// (CATALOG_NAME, SCHEMA_NAME, TABLE_NAME, and SERVER_NAME with its link name).
int KuvRaiseTableReadOnly(CKuvPrepareContext& context, int source);

// The statement's row sources, made while preparing, become its templates.
void KuvKeepRowSourcesAsTemplates(CKuvPrepareContext& context);
// Duplicates of the templates as the statement's row sources for an execution, kept for the
// next one unless a select or subquery source is among them or the execution failed.
class CKuvWorkingRowSources {
  public:
    explicit CKuvWorkingRowSources(CKuvPrepareContext& context);
    CKuvWorkingRowSources(const CKuvWorkingRowSources&) = delete;
    CKuvWorkingRowSources& operator=(const CKuvWorkingRowSources&) = delete;
    ~CKuvWorkingRowSources();

  private:
    CKuvPrepareContext& context_;
    int raised_before_;  // exceptions in flight when the execution began
};
// Stores `count` as the row count of the current request context.
void KuvSetRowCount(int count);

// One prepared value per column of the updated table (null for the columns no clause assigns),
// evaluated into a row of new values whose other slots stay empty.
class CKuvSetClauseListPlan : public CKuvNode {
  public:
    explicit CKuvSetClauseListPlan(int count);
    CKuvSetClauseListPlan(const CKuvSetClauseListPlan&) = delete;
    CKuvSetClauseListPlan& operator=(const CKuvSetClauseListPlan&) = delete;
    ~CKuvSetClauseListPlan() override;

    // Prepares `clauses` against the cursor `plan` updates, whose table is row source 0 of
    // the context's statement: 14216 for a column that is not a cursor and a table column,
    // 14240 for one outside the FOR UPDATE OF list, 2560 for DEFAULT, 14087 for a value the
    // column's type does not take; a parameter takes the column's type.
    static CKuvSetClauseListPlan* Prepare(const CKuvSetClauseList& clauses,
                                          const CKuvCursorPlan& plan, CKuvPrepareContext& context);
    // The row of new values: slot i the value of column i's prepared value, or empty.
    CKuvRow* Evaluate(CKuvPrepareContext& context);

  private:
    std::vector<std::unique_ptr<CKuvNode>> values_;
    std::unique_ptr<CKuvRow> new_row_;
};

// INSERT: the rows of the source query (or one row of defaults) into the table row source.
class CKuvInsertPlan : public CKuvNode {
  public:
    CKuvInsertPlan() = default;
    CKuvInsertPlan(const CKuvInsertPlan&) = delete;
    CKuvInsertPlan& operator=(const CKuvInsertPlan&) = delete;
    ~CKuvInsertPlan() override;

    // 9476 for a read-only table, 9477 in a READ ONLY transaction; the row count.
    int Execute(CKuvPrepareContext& context) override;

  private:
    friend class CKuvEnginePlanner;

    int RowsOfSource(CKuvPrepareContext& context, CKuvRow& insert_row, CKuvRowSource& target);

    CKuvNode* source_ = nullptr;                   // null for DEFAULT VALUES
    std::vector<int> map_;                         // source column i goes to table column map_[i]
    std::unique_ptr<CKuvRow> insert_row_;          // one slot per table column
    std::unique_ptr<CKuvRow> source_row_;          // one slot per source column
    std::unique_ptr<CKuvColumnList> source_columns_;
    int target_ = -1;                              // the table row source
    int reads_target_ = 0;  // the source reads the target: evaluated into a table first
};

// The searched DELETE and UPDATE: every row the internal cursor over the table delivers.
class CKuvSearchedChangePlan : public CKuvNode {
  public:
    CKuvSearchedChangePlan() = default;
    CKuvSearchedChangePlan(const CKuvSearchedChangePlan&) = delete;
    CKuvSearchedChangePlan& operator=(const CKuvSearchedChangePlan&) = delete;
    ~CKuvSearchedChangePlan() override;

    // The row count of the rows changed; 513 when there were none, 9216 (and nothing kept)
    // when the table no longer had a row the cursor delivered.
    int Execute(CKuvPrepareContext& context) override;

    // The updatable cursor over `table` and `condition` (may be null), prepared with
    // `context` whose statement keeps its row sources; 14176 without a table.
    static CKuvCursorPlan* PrepareCursorPlan(const CKuvTableName* table, const CKuvNode* condition,
                                             CKuvPrepareContext& context);
    void SetCursorPlan(CKuvCursorPlan* plan);  // taken over
    CKuvCursorPlan* GetCursorPlan() const { return cursor_plan_; }
    // Taken over: the UPDATE's new values; none for a DELETE.
    void SetSetClauses(CKuvSetClauseListPlan* clauses) { set_clauses_.reset(clauses); }

  private:
    CKuvCursorPlan* cursor_plan_ = nullptr;
    std::unique_ptr<CKuvSetClauseListPlan> set_clauses_;
};

// The positioned DELETE and UPDATE: the current row of the session's cursor of that name.
class CKuvPositionedChangePlan : public CKuvNode {
  public:
    CKuvPositionedChangePlan(const CKuvIdentifier& cursor, const CKuvTableName* table);
    CKuvPositionedChangePlan(const CKuvPositionedChangePlan&) = delete;
    CKuvPositionedChangePlan& operator=(const CKuvPositionedChangePlan&) = delete;
    ~CKuvPositionedChangePlan() override;

    // Row count 1; 14231 when the session has no such cursor any more, 14215 when the table
    // named is not the cursor's, 9216 when the table no longer had the row.
    int Execute(CKuvPrepareContext& context) override;

    // The session's cursor named `cursor` with a plan (14231 when there is none), checked
    // against `table` when one is named: 14215 with the given names when the cursor's row
    // source 0 reads another table.
    static CKuvEngineCursor& FindCursor(const CKuvIdentifier& cursor, const CKuvTableName* table,
                                        CKuvPrepareContext& context);
    // Taken over: the UPDATE's new values; none for a DELETE.
    void SetSetClauses(CKuvSetClauseListPlan* clauses) { set_clauses_.reset(clauses); }

  private:
    CKuvIdentifier cursor_;
    CKuvTableName* table_ = nullptr;
    std::unique_ptr<CKuvSetClauseListPlan> set_clauses_;
};
