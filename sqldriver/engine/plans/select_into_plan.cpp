// Preparing and running the single-row SELECT.
#include "sqldriver/engine/plans/select_into_plan.h"

#include <memory>

#include "sqldriver/engine/engine_statement.h"
#include "sqldriver/engine/plans/engine_planner.h"
#include "sqldriver/engine/plans/result_area.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/request_context.h"
#include "sqldriver/syntax/prepare_attrs.h"
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/queries/select_query.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/syntax/statements/data_statements.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/row.h"

namespace {

// Prepares a single-row SELECT as a plan and runs it. Preparing binds the query to the statement's
// row sources, keeps duplicates of them as templates and empties the live list. Execute rebuilds
// the live list from those templates before it opens the query, so it depends on the same
// statement still holding what PrepareSelectInto left there.
constexpr EKuvErrorCode kKuvErrNoSingleRow = 514;  // 02002

CKuvEngineStatement& statement_of(CKuvPrepareContext& context) {
    if (!context.Statement()) KuvRaise(kKuvErrInternal);
    return *context.Statement();
}

}  // namespace

CKuvNode* CKuvEnginePlanner::PrepareSelectInto(const CKuvSelectInto& statement,
                                               CKuvPrepareContext& context) {
    return KuvPrepareNode<CKuvNode>(nullptr, [&](CKuvNode*& made) {
        CKuvEngineStatement& engine_statement = statement_of(context);
        if (!statement.GetQuerySpec()) KuvRaise(kKuvErrInternal);
        CKuvPrepareAttrs attrs;
        CKuvColumnList* raw = nullptr;
        std::unique_ptr<CKuvNode> query(
            statement.GetQuerySpec()->PrepareTable(&raw, context, &attrs));
        std::unique_ptr<CKuvColumnList> columns(raw);
        if (!query || !columns) KuvRaise(kKuvErrInternal);
        made = new CKuvSelectIntoPlan(query.release(), columns->GetCount());
        KuvDescribeResult(*columns, kKuvStatementSelectInto);
        engine_statement.TemplateRowSources().DuplicateAll(engine_statement.RowSources());
        engine_statement.RowSources().DeleteAll();
    });
}

CKuvSelectIntoPlan::CKuvSelectIntoPlan(CKuvNode* query, int columns)
    : query_(query), row_(nullptr) {
    // Guards the query while the row is allocated: if that throws, the destructor of this
    // half-built object does not run, and the guard deletes the query instead.
    std::unique_ptr<CKuvNode> owned(query);
    row_ = new CKuvRow(columns);
    owned.release();
}

CKuvSelectIntoPlan::~CKuvSelectIntoPlan() {
    delete query_;
    delete row_;
}

int CKuvSelectIntoPlan::Execute(CKuvPrepareContext& context) {
    CKuvRequestContextBase& request = KuvCurrentRequest();
    CKuvEngineStatement& statement = statement_of(context);
    // Sources of an earlier execution go first, so that the new duplicates do not pile up behind
    // them.
    statement.RowSources().DeleteAll();
    statement.RowSources().DuplicateAll(statement.TemplateRowSources());
    query_->Open(context);
    EKuvErrorCode failure = 0;
    // Errors are caught here so that Close runs in either case; the code is kept in failure across
    // Close and raised again at the end.
    if (!KuvTry([&] {
            if (!query_->Fetch(context, row_)) KuvRaise(kKuvErrNoSingleRow);
            for (int i = 0; i < row_->GetCount(); ++i) {
                KuvStoreResultValue(request, i, row_->GetValue(i));
            }
            // The null row asks only whether a second row exists, and row_ keeps the first one.
            if (query_->Fetch(context, nullptr)) KuvRaise(kKuvErrCardinality);
        })) {
        failure = KuvErrorCode();
    }
    query_->Close(context);
    return failure ? KuvRaise(failure) : 1;
}
