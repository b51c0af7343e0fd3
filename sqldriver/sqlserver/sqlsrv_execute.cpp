// Running statements: the rules by statement code, the transaction the back end keeps when
// autocommit is off, SET CATALOG and SET SCHEMA, the server time-out, and the operation bracket.
#include <cstring>
#include <string>

#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/sqlserver/sqlsrv_connection.h"
#include "sqldriver/sqlserver/sqlsrv_messages.h"
#include "sqldriver/sqlserver/sqlsrv_names.h"
#include "sqldriver/sqlserver/sqlsrv_parameters.h"
#include "sqldriver/syntax/statement_code.h"

namespace {

constexpr EKuvErrorCode kKuvErrSqlSrvFeatureNotSupported = 2560;   // 0A000
constexpr EKuvErrorCode kKuvErrSqlSrvCursorNotExecutable = 1795;   // 07003
constexpr EKuvErrorCode kKuvErrSqlSrvLockedDuringTimeout = 40981;  // A0021
constexpr EKuvErrorCode kKuvErrSqlSrvTableLocked = 40983;          // A0023
constexpr EKuvErrorCode kKuvErrSqlSrvInvalidCatalog = 15616;       // 3D000
constexpr EKuvErrorCode kKuvErrSqlSrvInvalidSchema = 16128;        // 3F000

// The savepoint of the operation bracket inside a transaction.
constexpr const char* kBracketSavepoint = "kuv_operation";

// How Execute treats a statement. kCommitFirst and kPlain go on to send its text; the others
// finish inside the switch, with batches of the back end's own or with none.
enum class Rule {
    kRefused,
    kSetTransaction,
    kEndTransaction,
    kSetCatalog,
    kSetSchema,
    kCommitFirst,
    kPlain
};

// A code not listed counts as kPlain, so a new statement is sent to the server unless it is added
// here.
Rule RuleOf(std::int32_t statement) {
    switch (statement) {
        case kKuvStatementAlterDomain:
        case kKuvStatementCreateAssertion:
        case kKuvStatementCreateCatalog:
        case kKuvStatementCreateCharSet:
        case kKuvStatementCreateCollation:
        case kKuvStatementCreateDomain:
        case kKuvStatementCreateSchema:
        case kKuvStatementCreateTranslation:
        case kKuvStatementDeletePositioned:
        case kKuvStatementDropAssertion:
        case kKuvStatementDropCatalog:
        case kKuvStatementDropCharSet:
        case kKuvStatementDropCollation:
        case kKuvStatementDropDomain:
        case kKuvStatementDropSchema:
        case kKuvStatementDropTranslation:
        case kKuvStatementSetTimeZone:
        case kKuvStatementSetNames:
        case kKuvStatementSetConstraints:
        case kKuvStatementSetSessionAuthorization:
        case kKuvStatementUpdatePositioned:
            return Rule::kRefused;
        case kKuvStatementSetTransaction:
            return Rule::kSetTransaction;
        case kKuvStatementCommit:
        case kKuvStatementRollback:
            return Rule::kEndTransaction;
        case kKuvStatementSetCatalog:
            return Rule::kSetCatalog;
        case kKuvStatementSetSchema:
            return Rule::kSetSchema;
        case kKuvStatementAlterTable:
        case kKuvStatementCreateTable:
        case kKuvStatementCreateView:
        case kKuvStatementCreateIndex:
        case kKuvStatementDropTable:
        case kKuvStatementDropView:
        case kKuvStatementDropIndex:
        case kKuvStatementGrant:
        case kKuvStatementRevoke:
            return Rule::kCommitFirst;
        default:
            return Rule::kPlain;
    }
}

// Decides two things: whether the operation bracket must be opened before the statement, and
// whether its row count is recorded afterwards.
bool ChangesData(std::int32_t statement) {
    return statement == kKuvStatementDeleteSearched || statement == kKuvStatementInsert ||
           statement == kKuvStatementUpdateSearched;
}

// The statements after which the cached table descriptions may be wrong.
bool ChangesTables(std::int32_t statement) {
    // The index statements, GRANT and REVOKE also commit first but are absent here, since they
    // leave a table's columns as they were.
    return statement == kKuvStatementAlterTable || statement == kKuvStatementCreateTable ||
           statement == kKuvStatementCreateView || statement == kKuvStatementDropTable ||
           statement == kKuvStatementDropView;
}

bool RegularStart(char c) {
    // Plain ASCII ranges, so the answer does not depend on the locale.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '@' || c == '#';
}

bool RegularPart(char c) {
    return RegularStart(c) || (c >= '0' && c <= '9') || c == '$';
}

// The name a SET CATALOG or SET SCHEMA target stands for: a regular identifier, or one in
// brackets with every "]" doubled, of 1 to 30 bytes. Raises `refusal` for anything else, before
// anything is sent.
std::string TargetName(const char* target, EKuvErrorCode refusal) {
    std::string name;
    const std::size_t length = target ? std::strlen(target) : 0;
    bool sound = length > 0;
    if (sound && target[0] == '[') {
        // The shortest form to pass this test is "[]", which the check for an empty name refuses
        // below.
        sound = length >= 2 && target[length - 1] == ']';
        for (std::size_t i = 1; sound && i + 1 < length; ++i) {
            if (target[i] == ']') {
                // A "]" must be followed by a second one that is not the closing bracket. "[a]]b]"
                // gives a]b: the pair at 2 and 3 adds one "]". In "[a]]" the second "]" is the
                // closing one, as 2 + 2 < 4 fails, so the name is refused.
                sound = i + 2 < length && target[i + 1] == ']';
                ++i;
            }
            name += target[i];
        }
    } else if (sound) {
        sound = RegularStart(target[0]);
        for (std::size_t i = 1; sound && i < length; ++i) sound = RegularPart(target[i]);
        name = target ? target : "";
    }
    // The length is checked after the brackets are gone and the pairs are joined, so a doubled "]"
    // counts as one byte.
    if (!sound || name.empty() || name.size() > static_cast<std::size_t>(kKuvSqlSrvNameMax)) {
        KuvSqlSrvRaiseCondition(refusal);
    }
    return name;
}

}  // namespace

// Runs a printed statement that returns no rows to the caller. The refusals come first, so an
// unsupported or row-returning statement never reaches Execute.
int CKuvSqlSrvConnection::ExecuteImmediate(const CKuvUcStr* text) {
    if (!KuvRequireArgument(text)) return 0;
    if (TakeUnsupported()) return KuvSqlSrvRaiseCondition(kKuvErrSqlSrvFeatureNotSupported);
    const std::string native = KuvSqlSrvNativeText(*text);
    CKuvRequestContextBase* context = KuvCurrentContext();
    const std::int32_t statement = context ? context->StatementCode() : 0;
    if (statement == kKuvStatementCursorSpec || statement == kKuvStatementSelectInto) {
        return KuvSqlSrvRaiseCondition(kKuvErrSqlSrvCursorNotExecutable);
    }
    // The printed text of these two is just their keywords; the name was recorded on the
    // connection while printing.
    const bool named = statement == kKuvStatementSetCatalog || statement == kKuvStatementSetSchema;
    return Execute(named ? target_name_.c_str() : native.c_str(), 0, 1, statement);
}

// Nothing is sent and both arguments are ignored. Execute starts the transaction itself, before
// the first plain statement when autocommit is off.
int CKuvSqlSrvConnection::BeginTransaction(std::int32_t, std::int32_t) {
    return 1;
}

int CKuvSqlSrvConnection::Commit() {
    // The empty text is never sent, because Execute's rule for COMMIT and ROLLBACK returns before
    // Send. With no transaction open the call succeeds without a batch.
    return Execute("", 0, 0, kKuvStatementCommit);
}

int CKuvSqlSrvConnection::Rollback() {
    return Execute("", 0, 0, kKuvStatementRollback);
}

// Arms the bracket without telling the server. OpenBracketFor opens it before the first statement
// that changes data, so an operation that only reads costs no savepoint or transaction.
int CKuvSqlSrvConnection::BeginOperation() {
    bracket_begun_ = 1;
    bracket_opened_ = 0;
    bracket_owns_transaction_ = 0;
    return 1;
}

int CKuvSqlSrvConnection::EndOperation(int success) {
    // The flags are copied and cleared first, so the bracket is over even when a batch below
    // fails.
    const int opened = bracket_opened_;
    const int owns = bracket_owns_transaction_;
    bracket_begun_ = bracket_opened_ = bracket_owns_transaction_ = 0;
    if (!opened || fatal_ || !process_) return 1;
    // Inside an outer transaction a success sends nothing: the changes stay in that transaction
    // and share its fate.
    if (success) {
        if (owns) RunOwnBatch("COMMIT TRAN");
        return 1;
    }
    // Pending rows go first, because DB-Library takes no new command while results are waiting to
    // be read.
    CancelResults();
    // A transaction of the bracket's own is undone whole. Otherwise the rollback stops at the
    // savepoint, and the outer transaction stays open with its earlier work.
    RunOwnBatch(owns ? "ROLLBACK TRAN"
                     : (std::string("ROLLBACK TRAN ") + kBracketSavepoint).c_str());
    return 1;
}

int CKuvSqlSrvConnection::CancelResults() {
    if (result_pending_) {
        dbcancel(process_);
        result_pending_ = 0;
        command_active_ = 0;
    }
    return 1;
}

// Runs one statement by its rule. The work sits inside KuvTry so that a failure at any step passes
// through the same clean-up before it is raised again.
int CKuvSqlSrvConnection::Execute(const char* text, int result_set, int with_context,
                                  std::int32_t statement) {
    if (fatal_ || !process_) return KuvSqlSrvRaiseMessage(kKuvSqlSrvMsgPreviousFatal);
    // COMMIT and ROLLBACK drop the unread rows. SET SCHEMA may run beside them because it changes
    // state on this side alone and sends nothing. Anything else is refused as busy.
    if (result_pending_) {
        if (statement == kKuvStatementCommit || statement == kKuvStatementRollback) {
            CancelResults();
        } else if (statement != kKuvStatementSetSchema) {
            return KuvSqlSrvRaiseMessage(kKuvSqlSrvMsgBusy);
        }
    }
    if (KuvTry([&] {
            switch (RuleOf(statement)) {
                case Rule::kRefused:
                    KuvSqlSrvRaiseCondition(kKuvErrSqlSrvFeatureNotSupported);
                    return;
                case Rule::kSetTransaction:
                    KuvSqlSrvRaiseMessage(kKuvSqlSrvMsgSetTransactionIgnored);
                    return;
                case Rule::kEndTransaction:
                    if (transaction_open_) {
                        // Cleared before the batch, so the transaction counts as over even when
                        // the batch fails.
                        transaction_open_ = 0;
                        RunOwnBatch(statement == kKuvStatementCommit ? "COMMIT TRAN"
                                                                     : "ROLLBACK TRAN");
                    }
                    return;
                case Rule::kSetCatalog:
                    SetCatalog(text);
                    return;
                case Rule::kSetSchema:
                    SetSchema(text);
                    return;
                case Rule::kCommitFirst:
                    // Cleared before the statement runs; if it then fails, the cost is merely that
                    // the descriptions are read again.
                    if (ChangesTables(statement)) ClearColumnCache();
                    if (transaction_open_) {
                        // The earlier work is committed and the statement then runs outside any
                        // transaction. With autocommit off, an INSERT followed by CREATE TABLE
                        // keeps the INSERT for good, which the added message tells the caller.
                        transaction_open_ = 0;
                        RunOwnBatch("COMMIT TRAN");
                        KuvSqlSrvAddMessage(kKuvSqlSrvMsgCommittedBeforeDdl);
                    }
                    break;
                case Rule::kPlain:
                    // With autocommit off the first plain statement, even a query, opens the
                    // transaction and later ones join it until COMMIT, ROLLBACK or a schema
                    // statement.
                    if (!transaction_open_ && !autocommit_) {
                        RunOwnBatch("BEGIN TRAN");
                        transaction_open_ = 1;
                    }
                    break;
            }
            // Comes after the switch, so that a transaction just begun is seen and the bracket
            // takes a savepoint in it instead of beginning a second one.
            OpenBracketFor(statement);
            Send(text, with_context);
            const DbRetCode executed = dbsqlexec(process_);
            // Tested before CheckResult, because OnTimeOut replaces what the failed batch reported
            // with the lock conditions.
            if (executed != DB_SUCCEED && timed_out_) OnTimeOut();
            CheckResult(executed);
            // dbresults must come before the column and row counts are read, since it sets up the
            // result they describe.
            CheckResult(dbresults(process_));
            CKuvRequestContextBase* context = with_context ? KuvCurrentContext() : nullptr;
            if (context && ChangesData(statement)) context->SetRowCount(dbcount(process_));
            if (result_set) ReadResultColumns(with_context);
        })) {
        return 1;
    }
    // The code is saved before dbcancel, which could change the error state. The cancel leaves the
    // server connection free for the next batch; process_ is null when reopening failed.
    const EKuvErrorCode failure = KuvErrorCode();
    if (command_active_ && process_) {
        dbcancel(process_);
        command_active_ = 0;
    }
    return KuvRaise(failure);
}

// The bracket's savepoint, or under autocommit its own transaction, before its first change.
void CKuvSqlSrvConnection::OpenBracketFor(std::int32_t statement) {
    // One bracket opens at most once, at its first data change; later changes fall under the same
    // savepoint or transaction.
    if (!bracket_begun_ || bracket_opened_ || !ChangesData(statement)) return;
    if (transaction_open_) {
        RunOwnBatch((std::string("SAVE TRAN ") + kBracketSavepoint).c_str());
    } else {
        RunOwnBatch("BEGIN TRAN");
        // transaction_open_ stays 0, so the caller's COMMIT and ROLLBACK leave this transaction
        // alone and EndOperation ends it.
        bracket_owns_transaction_ = 1;
    }
    // Set last, so a batch that raises leaves the bracket unopened and EndOperation has nothing to
    // undo.
    bracket_opened_ = 1;
}

void CKuvSqlSrvConnection::Send(const char* text, int with_context) {
    auto* context = with_context ? static_cast<CKuvRequestContext*>(KuvCurrentContext()) : nullptr;
    // Parameters become literals within the text, so the server sees a complete statement. Without
    // a context the text goes as it is.
    const std::string bound = context ? KuvSqlSrvBindParameters(text, *context) : std::string(text);
    // Set before the command is built, so that a failure from here on makes Execute cancel it.
    command_active_ = 1;
    dbcancel(process_);  // what is still pending of earlier batches
    // dbcmd just fills the command buffer; dbsqlexec in Execute sends it.
    CheckResult(dbcmd(process_, bound.c_str()));
}

void CKuvSqlSrvConnection::ReadResultColumns(int with_context) {
    result_pending_ = 1;
    result_column_count_ = dbnumcols(process_);
    auto* context = with_context ? static_cast<CKuvRequestContext*>(KuvCurrentContext()) : nullptr;
    // The column count must match the one the statement was described with. For example, 4 columns
    // returned against 3 described means that the table has changed since.
    const int described = context && context->GetDescArea() ? context->DescAreaCount() : 0;
    if (context && result_column_count_ != described) {
        KuvSqlSrvRaiseMessage(kKuvSqlSrvMsgTableAltered);
    }
    KuvMemFree(result_column_types_);
    // Cleared before the early return and the allocation, so the field never keeps a freed
    // pointer.
    result_column_types_ = nullptr;
    if (result_column_count_ <= 0) return;
    result_column_types_ = static_cast<std::int32_t*>(
        KuvMemAlloc(static_cast<std::uint32_t>(result_column_count_) * sizeof(std::int32_t)));
    for (int i = 0; i < result_column_count_; ++i) {
        // DB-Library numbers columns from 1 and the array from 0, so column 1 goes to slot 0.
        result_column_types_[i] = dbcoltype(process_, i + 1);
    }
}

// A lock held past the time-out: the statement is cancelled, or when even that fails the server
// connection is reopened (which rolls back its transaction).
void CKuvSqlSrvConnection::OnTimeOut() {
    // Reset first, so that the next failure is not taken for a time-out as well.
    timed_out_ = 0;
    if (dbcancel(process_) != DB_SUCCEED) Reopen();
    CheckResult(DB_SUCCEED);  // what the failed statement reported is no condition of its own
    // Two conditions are reported: A0021 is added first, then A0023 is raised as the statement's
    // error.
    KuvSqlSrvAddCondition(kKuvErrSqlSrvLockedDuringTimeout);
    KuvSqlSrvRaiseCondition(kKuvErrSqlSrvTableLocked);
}

void CKuvSqlSrvConnection::Reopen() {
    dbclose(process_);
    // Cleared at once so that nothing uses the closed handle; OpenServer has to set a new one.
    process_ = nullptr;
    transaction_open_ = result_pending_ = command_active_ = 0;
    // bracket_begun_ is left set, so within a running operation the next data change opens the
    // bracket again on the new server connection.
    bracket_opened_ = bracket_owns_transaction_ = 0;
    OpenServer();
    if (!process_) {
        // From here on Execute refuses each statement with the previous-fatal message.
        fatal_ = 1;
        KuvSqlSrvRaiseMessage(kKuvSqlSrvMsgCannotConnect);
    }
    // A new login starts in its default database, so the one in use before must be entered again.
    // KuvTry lets fatal_ be set before the error goes on, since the connection would otherwise
    // work in the wrong database.
    if (!KuvTry([&] { UseDatabase(current_database_, 1); })) {
        fatal_ = 1;
        KuvRaise(KuvErrorCode());
    }
    KuvSqlSrvAddMessage(kKuvSqlSrvMsgReopened);
}

void CKuvSqlSrvConnection::SetCatalog(const char* target) {
    const std::string name = TargetName(target, kKuvErrSqlSrvInvalidCatalog);
    // Entered before anything is recorded, so a refused database leaves the current name, schema
    // and cache as they were.
    UseDatabase(name.c_str(), 1);
    // TargetName has limited the name to kKuvSqlSrvNameMax bytes; current_database_ must have room
    // for that and the terminator.
    std::strcpy(current_database_, name.c_str());
    EnteredDatabase();
    // One login can be a different user in each database, and SetSchema compares its target with
    // this name.
    if (!QueryName("select USER_NAME()", user_name_)) CheckResult(DB_FAIL);
}

// A table name may mean another table after the change, so the cached columns go. The empty schema
// stands for the user's own.
void CKuvSqlSrvConnection::EnteredDatabase() {
    ++context_counter_;
    current_schema_.Clear();
    ClearColumnCache();
}

// Records nothing, so Reopen can use it with the name already stored.
void CKuvSqlSrvConnection::UseDatabase(const char* name, int delimited) {
    std::string use = "use ";
    KuvSqlSrvAppendName(use, name, delimited);
    RunOwnBatch(use.c_str());
}

void CKuvSqlSrvConnection::SetSchema(const char* target) {
    const std::string name = TargetName(target, kKuvErrSqlSrvInvalidSchema);
    const bool own = name == user_name_;
    // An empty current_schema_ means the user's own schema, so the target is compared with
    // user_name_ then. For user dbo with none set, a target of dbo returns here with the cache
    // kept, while sales goes on and is stored.
    if (current_schema_.Length() > 0 ? current_schema_.Text().Compare(name.c_str()) == 0 : own) {
        return;
    }
    if (own) {
        current_schema_.Clear();
    } else {
        // TargetName has taken off any brackets, so the bare name is flagged as delimited before
        // it is stored.
        current_schema_.SetDelimited(1);
        current_schema_.SetText(CKuvUcStr(name.c_str()));
    }
    // Reached when the schema really changes; cached columns belong to tables found under the old
    // one.
    ++context_counter_;
    ClearColumnCache();
}
