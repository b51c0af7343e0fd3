// The outgoing service of a back-end connection: the client proxy.
#include "sqldriver/service/ipc/client/outgoing_service.h"

#include "sqldriver/service/ipc/client/service_proxy.h"

CKuvService* KuvCreateOutgoingService() {
    return new CKuvServiceProxy;
}
