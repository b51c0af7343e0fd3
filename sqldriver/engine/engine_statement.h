// CKuvEngineStatement and CKuvEngineCursor, the statement and cursor of the driver interface
// that the engine implements itself: a statement is parsed with the connection's node factory,
// prepared by its syntax tree into an execution object or a cursor plan, and executed, or
// opened as a cursor.
//
// The session makes and owns the statements; a statement owns its cursors. Every operation
// that reaches the connection is bracketed by the connection's BeginOperation and
// EndOperation (1, or 0 after a failure) and starts the session's transaction first when the
// statement needs one. Failures are recorded in the current request context (engine_failure.h)
// and passed on.
#pragma once

#include <cstdint>

#include "sqldriver/driver/statement_base.h"
#include "sqldriver/eval/ptr_vector.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/list.h"

class CKuvCursorPlan;
class CKuvEngineCursor;
class CKuvNode;
class CKuvPrepareContext;
class CKuvSession;
class CKuvStatementNode;

class CKuvEngineStatement : public CKuvStatementBase {
  public:
    explicit CKuvEngineStatement(CKuvSession* session);
    CKuvEngineStatement(const CKuvEngineStatement&) = delete;
    CKuvEngineStatement& operator=(const CKuvEngineStatement&) = delete;
    // Deletes its cursors, the tree, the prepared object and the row sources.
    ~CKuvEngineStatement() override;

    int GetInfo(std::int32_t item, std::int32_t* value) override;  // 0, nothing written
    // Prepares a statement tree parsed by the caller, which keeps it: the statement reads it
    // until it is freed or prepared again, so the tree must outlive that. 40971 for a tree that
    // is no statement.
    int PrepareTree(CKuvNode* tree) override;
    // Parses with the connection's node factory and prepares the tree.
    int Prepare(const CKuvUcStr* text) override;
    // 1802 when not prepared, 1795 for a cursor's query.
    int Execute() override;
    // 1802 when not prepared, 1797 when not a cursor's query, 13312 when the session has
    // a cursor of that name.
    int AllocateCursor(CKuvCursorBase** cursor, const CKuvIdentifier* name, std::int32_t scroll,
                       std::int32_t sensitivity) override;

    // 1 when one of its cursors is open.
    int HasOpenCursor();
    // Every dynamic parameter takes its value from the current request context.
    int DescribeParameters();

    CKuvSession* Session() const { return session_; }
    CKuvList& Cursors() { return cursors_; }
    CKuvStatementNode* Tree() const { return tree_; }
    CKuvNode* Prepared() const { return prepared_; }
    // The row sources of the current execution, by row-source index.
    CKuvPtrVector& RowSources() { return row_sources_; }
    // The row sources as preparation left them, duplicated for every execution.
    CKuvPtrVector& TemplateRowSources() { return templates_; }
    // The prepared FROM lists in whose scope names resolve, innermost first (owned).
    CKuvList& Scopes() { return scopes_; }
    // The statement's dynamic-parameter nodes (not owned: they belong to the tree).
    CKuvList& Parameters() { return parameters_; }

  private:
    // 1 for a data or a schema statement.
    int NeedsTransaction() const;
    // The statement's own row sources become templates: duplicated, then deleted.
    void KeepRowSourcesAsTemplates();
    void DropPrepared();
    // Prepares `tree` (owned when `owned` is 1) in place of what was prepared before; runs
    // `on_failure` when the preparation raises.
    template <class OnFailure>
    int PrepareParsed(CKuvStatementNode* tree, int owned, OnFailure&& on_failure);

    CKuvSession* session_;
    CKuvList cursors_;
    CKuvStatementNode* tree_ = nullptr;
    int owns_tree_ = 1;
    CKuvNode* prepared_ = nullptr;
    CKuvPtrVector row_sources_;
    CKuvList scopes_;
    CKuvList parameters_;
    CKuvPtrVector templates_;

    friend class CKuvEngineCursor;
};

class CKuvEngineCursor : public CKuvCursorBase {
  public:
    // A closed cursor named `name` on `statement`, without a plan until the statement's
    // AllocateCursor prepares one.
    CKuvEngineCursor(CKuvEngineStatement* statement, const CKuvIdentifier& name);
    CKuvEngineCursor(const CKuvEngineCursor&) = delete;
    CKuvEngineCursor& operator=(const CKuvEngineCursor&) = delete;
    // Closes an open cursor, then deletes the plan and the inner statement.
    ~CKuvEngineCursor() override;

    // 2 open, 3 insensitive, 4 scrollable, 5 position, 6 updatable (-1 without a plan);
    // 1 and 7..10 nothing written (0); others nothing written (1).
    int GetInfo(std::int32_t item, std::int32_t* value) override;
    // An open cursor is closed first.
    int Open() override;
    int Close() override;
    int Fetch(std::int32_t orientation, std::int32_t offset) override;

    int IsOpen() const;
    int IsUpdatable() const;
    const CKuvIdentifier& Name() const { return name_; }
    CKuvCursorPlan* Plan() const { return plan_; }
    CKuvEngineStatement* Statement() const { return statement_; }
    CKuvEngineStatement* InnerStatement() const { return inner_; }

  private:
    // Prepares the statement's tree for this cursor and sets its options.
    void PreparePlan(std::int32_t scroll, std::int32_t sensitivity);
    // Runs `call` on the plan inside the connection's operation bracket, after starting the
    // session's transaction.
    template <class Call>
    int RunPlan(Call&& call);

    CKuvIdentifier name_;
    CKuvCursorPlan* plan_ = nullptr;
    CKuvEngineStatement* inner_ = nullptr;
    CKuvEngineStatement* statement_;

    friend class CKuvEngineStatement;
};
