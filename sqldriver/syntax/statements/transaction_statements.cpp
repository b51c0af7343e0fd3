// The printing of COMMIT and ROLLBACK.
#include "sqldriver/syntax/statements/transaction_statements.h"

#include "sqldriver/runtime/ucstr.h"

int CKuvCommit::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { out.Append("COMMIT"); });
}

int CKuvRollback::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { out.Append("ROLLBACK"); });
}
