// What a session without a back end answers to the schema statements: 40975.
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
