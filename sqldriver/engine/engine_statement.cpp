// The engine's own statement and cursor.
#include "sqldriver/engine/engine_statement.h"

#include <memory>

#include "sqldriver/driver/connection_base.h"
#include "sqldriver/driver/driver_parts.h"
#include "sqldriver/engine/engine_failure.h"
#include "sqldriver/engine/plans/cursor_plan.h"
#include "sqldriver/engine/plans/engine_planner.h"
#include "sqldriver/engine/session.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/dynamic_param.h"
#include "sqldriver/syntax/node_factory.h"
#include "sqldriver/syntax/parser_base.h"
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/syntax/statement_node.h"

namespace {

constexpr EKuvErrorCode kKuvErrCursorSpecNotExecutable = 1795;  // 07003
constexpr EKuvErrorCode kKuvErrNotCursorSpec = 1797;            // 07005
constexpr EKuvErrorCode kKuvErrNotPrepared = 1802;              // 07010
constexpr EKuvErrorCode kKuvErrInvalidCursorName = 13312;       // 34000

// Runs `call` inside the connection's operation bracket: EndOperation(1) after it, or
// EndOperation(0), once, when it raised.
template <class Call>
int bracketed(CKuvConnectionBase* connection, Call&& call) {
    // EndOperation is owed only once BeginOperation has succeeded, so a refused start returns 0
    // without running `call` or ending anything.
    if (!KuvRequireArgument(connection) || !connection->BeginOperation()) return 0;
    int result = 0;
    if (!KuvTry([&] { result = call(); })) {
        // The code is read before EndOperation(0) runs under its own handler frame, so that a
        // second failure there cannot replace the one passed on.
        const EKuvErrorCode code = KuvErrorCode();
        KuvTry([&] { connection->EndOperation(0); });
        return KuvRaise(code);
    }
    // Reached whenever `call` did not raise, even if it returned 0: the bracket tells failure by a
    // raise, not by the result. It stands outside the KuvTry above, so a raise from
    // EndOperation(1) is not followed by EndOperation(0).
    connection->EndOperation(1);
    return result;
}

}  // namespace

CKuvEngineStatement::CKuvEngineStatement(CKuvSession* session) : session_(session) {}

CKuvEngineStatement::~CKuvEngineStatement() {
    // Cursors go before the tree: their plans were prepared from it, and closing an open one asks
    // this statement for its session and connection.
    cursors_.Clear();
    DropPrepared();
}

void CKuvEngineStatement::DropPrepared() {
    // The parameter nodes belong to the tree, so the list lets go of them before the tree can be
    // deleted. The tree itself is deleted only when Prepare parsed it; one given to PrepareTree
    // stays with its caller.
    parameters_.DetachAll();
    delete prepared_;
    prepared_ = nullptr;
    if (owns_tree_) delete tree_;
    tree_ = nullptr;
    row_sources_.DeleteAll();
    templates_.DeleteAll();
    scopes_.Clear();
}

int CKuvEngineStatement::GetInfo(std::int32_t, std::int32_t*) {
    return 0;
}

template <class OnFailure>
int CKuvEngineStatement::PrepareParsed(CKuvStatementNode* tree, int owned, OnFailure&& on_failure) {
    // The earlier preparation is dropped before the new one is tried. If the transaction does not
    // start or the preparation raises, tree_ is set while prepared_ stays null, and Execute and
    // AllocateCursor then raise 1802.
    DropPrepared();
    tree_ = tree;
    owns_tree_ = owned;
    if (NeedsTransaction() && !session_->BeginTransactionIfNeeded()) return 0;
    return KuvEngineRun(
        [&] {
            CKuvPrepareContext context(session_, this, nullptr, &row_sources_, &KuvEnginePlanner());
            prepared_ = tree_->PrepareStatement(context);
        },
        [&] {
            on_failure();
            parameters_.DetachAll();  // the failed plan's parameters are gone
            row_sources_.DeleteAll();
        });
}

int CKuvEngineStatement::PrepareTree(CKuvNode* tree) {
    auto* statement = dynamic_cast<CKuvStatementNode*>(tree);
    // The cast gives null for a null tree as well as for a node of another type. Both are refused
    // before DropPrepared, so the earlier preparation survives.
    if (!KuvRequireArgument(statement) || !KuvRequireArgument(Connection())) return 0;
    return PrepareParsed(statement, 0, [] {});
}

int CKuvEngineStatement::NeedsTransaction() const {
    return tree_ && (tree_->IsDataStatement() == 1 || tree_->IsSchemaStatement() == 1);
}

int CKuvEngineStatement::Prepare(const CKuvUcStr* text) {
    if (!KuvRequireArgument(text) || !KuvRequireArgument(Connection()) ||
        !KuvRequireArgument(Connection()->Parts())) {
        return 0;
    }
    std::unique_ptr<CKuvParserBase> parser(Connection()->Parts()->make_parser());
    if (!KuvRequireArgument(parser.get())) return 0;
    CKuvNodeFactory* factory = nullptr;
    CKuvStatementNode* tree = nullptr;
    // Parsing finishes before PrepareParsed touches the statement, so a text that fails to parse
    // leaves the earlier preparation usable.
    const int parsed = KuvTry([&] {
        factory = Connection()->CreateNodeFactory();
        parser->SetText(*text);
        parser->SetFactory(factory);
        tree = parser->Parse();
        if (!tree) KuvRaise(kKuvErrInternal);
    });
    // Runs on both outcomes; the factory is still null if CreateNodeFactory raised.
    delete factory;
    if (!parsed) {
        const EKuvErrorCode code = KuvErrorCode();
        parser->Reset();
        return KuvRaise(code);
    }
    // From here the statement owns the tree, and keeps it even if preparation fails, until the
    // next DropPrepared.
    return PrepareParsed(tree, 1, [&] { parser->Reset(); });
}

// Binding stops at the first parameter that fails, with 0; an empty list gives 1. Execute and the
// cursor's Open call this on each run, so one plan can run again with new values.
int CKuvEngineStatement::DescribeParameters() {
    for (int i = 0; i < parameters_.Count(); ++i) {
        auto* parameter = dynamic_cast<CKuvDynamicParam*>(parameters_.GetAt(i));
        if (!KuvRequireArgument(parameter) || !parameter->BindValue()) return 0;
    }
    return 1;
}

int CKuvEngineStatement::Execute() {
    return KuvEngineRun([&] {
        if (!tree_ || !prepared_) KuvRaise(kKuvErrNotPrepared);
        if (tree_->StatementCode() == kKuvStatementCursorSpec) {
            KuvRaise(kKuvErrCursorSpecNotExecutable);
        }
        const int needs_transaction = NeedsTransaction();
        if (needs_transaction) session_->BeginTransactionIfNeeded();
        DescribeParameters();
        CKuvPrepareContext context(session_, this, nullptr, &row_sources_, &KuvEnginePlanner());
        // Only data and schema statements run inside the connection's bracket; the others go
        // straight to the prepared object.
        if (needs_transaction) {
            bracketed(Connection(), [&] { return prepared_->Execute(context); });
        } else {
            prepared_->Execute(context);
        }
    });
}

int CKuvEngineStatement::AllocateCursor(CKuvCursorBase** cursor, const CKuvIdentifier* name,
                                        std::int32_t scroll, std::int32_t sensitivity) {
    // Declared outside the body so that the cleanup can delete a half-prepared cursor. It is still
    // null when one of the checks raises.
    CKuvEngineCursor* made = nullptr;
    return KuvEngineRun(
        [&] {
            KuvRequireArgument(cursor);
            *cursor = nullptr;
            if (!tree_ || !prepared_) KuvRaise(kKuvErrNotPrepared);
            if (tree_->StatementCode() != kKuvStatementCursorSpec) KuvRaise(kKuvErrNotCursorSpec);
            // An empty name is no name: unnamed cursors do not clash.
            const bool named = name && name->Text().Length() > 0;
            if (named && session_->FindCursor(*name)) KuvRaise(kKuvErrInvalidCursorName);
            made = new CKuvEngineCursor(this, named ? *name : CKuvIdentifier());
            made->PreparePlan(scroll, sensitivity);
            // The list takes the cursor only after its plan is ready, so a failed PreparePlan
            // leaves nothing to remove from it.
            cursors_.AddTail(made);
            *cursor = made;
        },
        [&] { delete made; });
}

int CKuvEngineStatement::HasOpenCursor() {
    for (int i = 0; i < cursors_.Count(); ++i) {
        // The cast relies on the list holding nothing but CKuvEngineCursor objects, which is what
        // AllocateCursor adds.
        if (static_cast<CKuvEngineCursor*>(cursors_.GetAt(i))->IsOpen()) return 1;
    }
    return 0;
}

void CKuvEngineStatement::KeepRowSourcesAsTemplates() {
    templates_.TakeAll(row_sources_);
}

CKuvEngineCursor::CKuvEngineCursor(CKuvEngineStatement* statement, const CKuvIdentifier& name)
    : name_(name), statement_(statement) {}

CKuvEngineCursor::~CKuvEngineCursor() {
    // The handler frame keeps a failing close from leaving the destructor. Without a plan IsOpen
    // is 0, so a half-prepared cursor skips this step.
    if (IsOpen()) KuvTry([&] { Close(); });
    delete plan_;
    delete inner_;
}

void CKuvEngineCursor::PreparePlan(std::int32_t scroll, std::int32_t sensitivity) {
    CKuvSession* session = statement_->Session();
    // The inner statement gives each cursor row sources and parameters of its own, while the tree
    // is still read from the outer statement. Its own tree_ stays null, so deleting it leaves the
    // shared tree alone.
    inner_ = new CKuvEngineStatement(session);
    inner_->SetConnection(statement_->Connection());
    CKuvPrepareContext context(session, inner_, this, &inner_->row_sources_,
                               &KuvEnginePlanner());
    CKuvNode* prepared = statement_->Tree()->PrepareStatement(context);
    plan_ = dynamic_cast<CKuvCursorPlan*>(prepared);
    // Null here means either no result or an object that is no cursor plan; the latter must be
    // deleted, as nothing else holds it.
    if (!plan_) {
        delete prepared;
        KuvRaise(kKuvErrInternal);
    }
    plan_->SetOptions(scroll, sensitivity, context);
    // Comes last because the context above works on these row sources. It leaves them empty, which
    // is the state in which Open makes copies.
    inner_->KeepRowSourcesAsTemplates();
}

int CKuvEngineCursor::IsOpen() const {
    return plan_ && plan_->IsOpen();
}

int CKuvEngineCursor::IsUpdatable() const {
    return plan_ && plan_->IsUpdatable();
}

int CKuvEngineCursor::GetInfo(std::int32_t item, std::int32_t* value) {
    if (!value) return 0;
    // A return of 1 does not prove that a value was written: item 11 returns 1 here with *value
    // untouched, while item 7 reaches the default and returns 0.
    if (item < 1 || item > 10) return 1;
    switch (item) {
        case 2:
            *value = IsOpen();
            return 1;
        case 3:
            *value = plan_ ? plan_->IsMaterialized() : 0;
            return 1;
        case 4:
            *value = plan_ ? plan_->IsScrollable() : 0;
            return 1;
        case 5:
            *value = plan_ ? plan_->Position() : 0;
            return 1;
        case 6:
            *value = plan_ ? plan_->IsUpdatable() : -1;
            return 1;
        default:
            return 0;
    }
}

// `call` opens the bracket itself, around the plan's own method only. A raise in there passes
// through EndOperation(0), is recorded by KuvEngineRun and is raised again.
template <class Call>
int CKuvEngineCursor::RunPlan(Call&& call) {
    CKuvSession* session = statement_->Session();
    if (!session->BeginTransactionIfNeeded()) return 0;
    int result = 0;
    if (!KuvEngineRun([&] {
            // A plan also guarantees inner_, which PreparePlan sets first, so the context below
            // can use it.
            if (!plan_) KuvRaise(kKuvErrInternal);
            CKuvPrepareContext context(session, inner_, this, &inner_->row_sources_,
                               &KuvEnginePlanner());
            result = call(context);
        })) {
        return 0;
    }
    return result;
}

int CKuvEngineCursor::Open() {
    if (IsOpen() && !Close()) return 0;
    return RunPlan([&](CKuvPrepareContext& context) {
        CKuvPtrVector& sources = inner_->RowSources();
        // Copies are made only when none are left. With three templates the first Open makes three
        // copies; if Close keeps them, the next Open uses the same three.
        if (sources.GetCount() == 0) sources.DuplicateAll(inner_->TemplateRowSources());
        inner_->DescribeParameters();
        return bracketed(statement_->Connection(), [&] { return plan_->Open(context); });
    });
}

int CKuvEngineCursor::Close() {
    return RunPlan([&](CKuvPrepareContext& context) {
        const int closed =
            bracketed(statement_->Connection(), [&] { return plan_->Close(context); });
        // Copies, groups and cached subquery results are made again by the next execution.
        CKuvPtrVector& sources = inner_->RowSources();
        // The plan is closed before its sources are deleted. Sources of other kinds stay for the
        // next Open.
        if (sources.HasSelectSource() || sources.HasSubquerySource()) sources.DeleteAll();
        return closed;
    });
}

// Whether the cursor is open is not checked here; the plan receives the orientation and offset
// unchanged, and its result is returned.
int CKuvEngineCursor::Fetch(std::int32_t orientation, std::int32_t offset) {
    return RunPlan([&](CKuvPrepareContext& context) {
        return bracketed(statement_->Connection(),
                         [&] { return plan_->Fetch(orientation, offset, context); });
    });
}
