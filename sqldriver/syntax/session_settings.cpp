// What a session without a back end answers to the schema and transaction operations: 40975
// (transactions are not explicit, and there is no cursor to close).
#include "sqldriver/syntax/session_settings.h"

#include "sqldriver/runtime/raise.h"

#define KUV_UNSUPPORTED_SCHEMA_OPERATION(name)                \
    int CKuvSessionSettings::name(CKuvNode* /*statement*/) { \
        return KuvRaise(kKuvErrOperationNotSupported);               \
    }
KUV_UNSUPPORTED_SCHEMA_OPERATION(CreateCatalog)
KUV_UNSUPPORTED_SCHEMA_OPERATION(DropCatalog)
KUV_UNSUPPORTED_SCHEMA_OPERATION(CreateSchema)
KUV_UNSUPPORTED_SCHEMA_OPERATION(DropSchema)
KUV_UNSUPPORTED_SCHEMA_OPERATION(CreateTable)
KUV_UNSUPPORTED_SCHEMA_OPERATION(DropTable)
KUV_UNSUPPORTED_SCHEMA_OPERATION(CreateIndex)
KUV_UNSUPPORTED_SCHEMA_OPERATION(DropIndex)
#undef KUV_UNSUPPORTED_SCHEMA_OPERATION

int CKuvSessionSettings::ExplicitTransactions() {
    return 0;
}

int CKuvSessionSettings::CloseCursors() {
    return 1;
}

int CKuvSessionSettings::CloseUnusedTables() {
    return KuvRaise(kKuvErrOperationNotSupported);
}

int CKuvSessionSettings::CommitConnection() {
    return KuvRaise(kKuvErrOperationNotSupported);
}

int CKuvSessionSettings::RollbackConnection() {
    return KuvRaise(kKuvErrOperationNotSupported);
}
