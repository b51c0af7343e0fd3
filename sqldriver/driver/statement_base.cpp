// The refusing defaults of the statement and the cursor of the driver interface.
#include "sqldriver/driver/statement_base.h"

#include "sqldriver/runtime/raise.h"

int CKuvStatementBase::PrepareTree(CKuvNode*) {
    return KuvRefuseOperation();
}

int CKuvStatementBase::Prepare(const CKuvUcStr*) {
    return KuvRefuseOperation();
}

int CKuvStatementBase::Execute() {
    return KuvRefuseOperation();
}

int CKuvStatementBase::AllocateCursor(CKuvCursorBase**, const CKuvIdentifier*, std::int32_t,
                                      std::int32_t) {
    return KuvRefuseOperation();
}

int CKuvCursorBase::Open() {
    return 0;
}

int CKuvCursorBase::Close() {
    return 0;
}

int CKuvCursorBase::Fetch(std::int32_t, std::int32_t) {
    return 0;
}
