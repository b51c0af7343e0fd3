// Prepared statements: the kept text and its statement code, the check that the current catalog
// and schema have not changed since Prepare, and running the text by its statement code.
#include "sqldriver/sqlserver/sqlsrv_statement.h"


#include "sqldriver/driver/area_items.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/sqlserver/sqlsrv_connection.h"
#include "sqldriver/sqlserver/sqlsrv_cursor.h"
#include "sqldriver/sqlserver/sqlsrv_list.h"
#include "sqldriver/sqlserver/sqlsrv_messages.h"
#include "sqldriver/sqlserver/sqlsrv_parameters.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/types/value.h"

namespace {

// Keeps one prepared statement's native text and statement code, and sends it through the
// connection when it is executed. Prepare fills the kept state; Execute then chooses a path by the
// code: a single-row fetch, a bare target name for SET CATALOG and SET SCHEMA, or the text as it
// stands. The connection's context counter is noted at Prepare and compared again before a
// single-row SELECT and on the default path, so such a statement raises instead of running under
// another catalog or schema. Cursors hang on the statement's own list.
constexpr EKuvErrorCode kKuvErrSqlSrvStatementNotSupported = 2560;  // 0A000
constexpr EKuvErrorCode kKuvErrSqlSrvNotCursorSpec = 1797;          // 07005
constexpr EKuvErrorCode kKuvErrSqlSrvEndOfSelection = 515;          // 02003
constexpr EKuvErrorCode kKuvErrSqlSrvCardinality = 8448;            // 21000

// The longest SET CATALOG or SET SCHEMA target kept, in native bytes.
constexpr int kTargetMax = 63;

}  // namespace

CKuvSqlSrvStatement::CKuvSqlSrvStatement(CKuvSqlSrvConnection* connection)
    : connection_(connection) {
    SetConnection(connection);
}

CKuvSqlSrvStatement::~CKuvSqlSrvStatement() {
    DeleteCursors();
    connection_->UnlinkStatement(this);
}

void CKuvSqlSrvStatement::DeleteCursors() {
    while (cursors_) delete cursors_;  // each cursor unlinks itself
}

void CKuvSqlSrvStatement::LinkCursor(CKuvSqlSrvCursor* cursor) {
    KuvSqlSrvLinkFirst(cursors_, cursor);
}

void CKuvSqlSrvStatement::UnlinkCursor(CKuvSqlSrvCursor* cursor) {
    KuvSqlSrvUnlink(cursors_, cursor);
}

int CKuvSqlSrvStatement::Prepare(const CKuvUcStr* text) {
    if (!KuvRequireArgument(text)) return 0;
    // Cursors made from the former text go before anything is replaced. They are gone even when
    // the call then ends with 2560, which leaves the former text and code in place.
    DeleteCursors();
    if (connection_->TakeUnsupported()) {
        return KuvSqlSrvRaiseCondition(kKuvErrSqlSrvStatementNotSupported);
    }
    CKuvRequestContextBase* context = KuvCurrentContext();
    statement_code_ = context ? context->StatementCode() : 0;
    text_ = KuvSqlSrvNativeText(*text);
    // Emptied on each Prepare, so that a target from an earlier SET CATALOG or SET SCHEMA cannot
    // reach Execute.
    target_name_.clear();
    if (statement_code_ == kKuvStatementSetCatalog || statement_code_ == kKuvStatementSetSchema) {
        target_name_ = connection_->PrintedTargetName();
    }
    context_counter_ = connection_->ContextCounter();
    return 1;
}

void CKuvSqlSrvStatement::CheckContextCounter() const {
    if (context_counter_ != connection_->ContextCounter()) {
        KuvSqlSrvRaiseMessage(kKuvSqlSrvMsgOtherContext);
    }
}

std::string CKuvSqlSrvStatement::TargetFromParameter() const {
    auto* context = static_cast<CKuvRequestContext*>(KuvCurrentContext());
    if (!context || !context->GetValueArea() || context->ValueAreaCount() == 0) return "";
    const CKuvValue* value = KuvSqlSrvParameterValue(context->ValueAreaItem(0));
    if (!value || value->IsNull()) KuvSqlSrvRaiseMessage(kKuvSqlSrvMsgNullName);
    CKuvUcStr text;
    value->GetString(text);
    char native[kTargetMax + 1] = "";
    text.ToNative(native, sizeof native);
    return native;
}

int CKuvSqlSrvStatement::Execute() {
    switch (statement_code_) {
        case kKuvStatementSelectInto:
            CheckContextCounter();
            SelectSingleRow();
            return 1;
        case kKuvStatementSetCatalog:
        case kKuvStatementSetSchema: {
            // A target the dialect printed at Prepare wins. Only when that name is empty is the
            // dynamic parameter read, and then anew on each Execute, so one prepared statement can
            // switch to different targets.
            const std::string target =
                target_name_.empty() ? TargetFromParameter() : target_name_;
            return connection_->Execute(target.c_str(), 0, 1, statement_code_);
        }
        case kKuvStatementCommit:
        case kKuvStatementRollback:
        case kKuvStatementSetTransaction:
            return connection_->Execute(text_.c_str(), 0, 1, statement_code_);
        default:
            CheckContextCounter();
            return connection_->Execute(text_.c_str(), 0, 1, statement_code_);
    }
}

// Fetches twice to tell one row from several. With two rows the second FetchRow returns 1 and 8448
// is raised; with one row it does not, and the statement succeeds.
void CKuvSqlSrvStatement::SelectSingleRow() {
    connection_->Execute(text_.c_str(), 1, 1, statement_code_);
    bool second_row = false;
    if (!KuvTry([&] {
            connection_->FetchRow(nullptr, 1);
            second_row = connection_->FetchRow(nullptr, 0) == 1;
        })) {
        // The code is read before the cancel and raised again after it, so the caller gets the
        // fetch's own error and the connection is not left with a pending result.
        const EKuvErrorCode failure = KuvErrorCode();
        connection_->CancelResults();
        KuvRaise(failure);
    }
    connection_->CancelResults();
    if (second_row) KuvSqlSrvRaiseCondition(kKuvErrSqlSrvCardinality);
}

// The new cursor depends on this statement: the next Prepare and the destructor delete each cursor
// still on the list, so the caller's pointer must not be used after either.
int CKuvSqlSrvStatement::AllocateCursor(CKuvCursorBase** cursor, const CKuvIdentifier*,
                                        std::int32_t scroll, std::int32_t) {
    if (!KuvRequireArgument(cursor)) return 0;
    if (statement_code_ != kKuvStatementCursorSpec) {
        return KuvSqlSrvRaiseCondition(kKuvErrSqlSrvNotCursorSpec);
    }
    *cursor = new CKuvSqlSrvCursor(this, scroll != 0);
    return 1;
}
