// The outgoing service's factory, until the client proxy exists.
#include "sqldriver/service/outgoing_service.h"

#include "sqldriver/service/driver.h"

CKuvService* KuvCreateOutgoingService() {
    KuvRefuseOperation();
    return nullptr;
}
