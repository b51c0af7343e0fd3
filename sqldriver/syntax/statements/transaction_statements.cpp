// The printing and running of the transaction statements.
#include "sqldriver/syntax/statements/transaction_statements.h"

#include <cstdio>

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/session_settings.h"
#include "sqldriver/syntax/statements/name_completion.h"

namespace {

// Ends transactions and sets the next one's isolation level and access mode through the session
// settings of the prepare context, and prints these statements back as SQL. Preparing an end or a
// SET TRANSACTION yields a clone, and Execute on it works on the session. The session's
// transaction flag links them: ending needs it set and clears it, while SET TRANSACTION refuses to
// run while it is set. The SQL text is written inside KuvPrintSql, the frame that empties the
// output when printing raises.
constexpr EKuvErrorCode kKuvErrTransactionInactive = 9474;  // 25002
constexpr EKuvErrorCode kKuvErrTransactionActive = 9475;    // 25003
constexpr EKuvErrorCode kKuvErrIncompatibleAccess = 14165;  // 37085
constexpr int kReadUncommitted = 1;
constexpr int kReadWrite = 2;

}  // namespace

CKuvNode* CKuvEndTransaction::PrepareStatement(CKuvPrepareContext&) {
    return Clone();
}

int CKuvEndTransaction::Execute(CKuvPrepareContext& context) {
    CKuvSessionSettings& session = KuvSessionOf(context);
    if (!session.TransactionActive()) {
        // With implicit transactions, ending one that was not begun counts as success.
        return session.ExplicitTransactions() ? KuvRaise(kKuvErrTransactionInactive) : 1;
    }
    // Cursors close and unused tables go before the connection ends the transaction they were
    // working in.
    session.CloseCursors();
    session.CloseUnusedTables();
    if (IsCommit()) {
        session.CommitConnection();
    } else {
        session.RollbackConnection();
    }
    // Clearing the flag comes last: if the connection raises, a later ROLLBACK still gets past the
    // check above.
    session.SetTransactionActive(0);
    return 1;
}

int CKuvCommit::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { out.Append("COMMIT"); });
}

int CKuvRollback::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { out.Append("ROLLBACK"); });
}

CKuvNode* CKuvSetTransaction::PrepareStatement(CKuvPrepareContext&) {
    return Clone();
}

int CKuvSetTransaction::Execute(CKuvPrepareContext& context) {
    CKuvSessionSettings& session = KuvSessionOf(context);
    // Both checks stand before the setters, so a refused statement leaves the session's level and
    // mode as they were.
    if (session.TransactionActive()) return KuvRaise(kKuvErrTransactionActive);
    // The statement's own mode decides (the session's could be READ WRITE from before).
    if (isolation_ == kReadUncommitted && access_ == kReadWrite) {
        return KuvRaise(kKuvErrIncompatibleAccess);
    }
    session.SetIsolationLevel(isolation_);
    session.SetAccessMode(access_);
    return 1;
}

void CKuvSetTransaction::SetParts(int isolation, int access, int diagnostics_size) {
    isolation_ = isolation;
    access_ = access;
    diagnostics_size_ = diagnostics_size;
}

int CKuvSetTransaction::PrintSql(CKuvUcStr& out) {
    static const char* const kLevels[] = {"READ UNCOMMITTED, ", "READ COMMITTED, ",
                                          "REPEATABLE READ, ", "SERIALIZABLE, "};
    return KuvPrintSql(out, [&] {
        out.Append("SET TRANSACTION ");
        // The range check guards the array index; level 4 reads kLevels[3], and level 0 prints
        // nothing.
        if (isolation_ >= 1 && isolation_ <= 4) out.Append(kLevels[isolation_ - 1]);
        if (access_ == 1) out.Append("READ ONLY, ");
        if (access_ == 2) out.Append("READ WRITE, ");
        if (diagnostics_size_ != 0) {
            // Sixteen bytes hold a 32-bit int with its sign and the terminator.
            char size[16];
            std::snprintf(size, sizeof size, "%d", diagnostics_size_);
            out.Append("DIAGNOSTICS SIZE ");
            out.Append(size);
        }
    });
}

void CKuvSetConstraints::SetParts(CKuvConstraintNameList* names, int mode) {
    SetPart(0, names);
    mode_ = mode;
}

CKuvConstraintNameList* CKuvSetConstraints::GetNames() const {
    // The cast relies on SetParts being what fills part 0.
    return static_cast<CKuvConstraintNameList*>(Part(0));
}

int CKuvSetConstraints::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append("SET CONSTRAINTS ");
        if (Part(0)) {
            PrintPart(out, 0);
        } else {
            out.Append("ALL");
        }
        // Modes other than 1 print as IMMEDIATE.
        out.Append(mode_ == 1 ? " DEFERRED" : " IMMEDIATE");
    });
}
