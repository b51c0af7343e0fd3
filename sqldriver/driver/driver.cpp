// The driver interface's root defaults: the driver handle and the driver.
#include "sqldriver/driver/driver.h"

#include "sqldriver/driver/connection_base.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"

// Supplies what a back end inherits for operations it does not override: plain success for start,
// stop and information, a refusal for connecting, and a working disconnect, with Identify and
// Disconnect testing their pointers through one shared helper.
int KuvRequireArgument(const void* required) {
    return required ? 1 : KuvRaise(kKuvErrInvalidArguments);
}

int CKuvDriverHandle::GetInfo(std::int32_t, std::int32_t* value) {
    if (value) *value = 0;
    return 1;
}

int CKuvDriver::Initialize() {
    return 1;
}

int CKuvDriver::CloseAll() {
    return 1;
}

int CKuvDriver::Identify(CKuvUcStr* text) {
    if (!KuvRequireArgument(text)) return 0;
    *text = "Kuv DBMS driver";
    return 1;
}

int CKuvDriver::Connect(CKuvConnectionBase**, const CKuvUcStr*, const CKuvUcStr*,
                        const CKuvUcStr*) {
    return KuvRefuseOperation();
}

int CKuvDriver::Disconnect(CKuvConnectionBase** connection) {
    // The order matters: the second test dereferences the pointer that the first has just proved
    // non-null.
    if (!KuvRequireArgument(connection) || !KuvRequireArgument(*connection)) return 0;
    // The caller's pointer is nulled before the delete, so it does not dangle while the destructor
    // runs.
    CKuvConnectionBase* gone = *connection;
    *connection = nullptr;
    delete gone;
    return 1;
}
