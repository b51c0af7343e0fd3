// The outgoing service of a back-end connection: the client proxy, through which the driver
// reaches other servers' driver processes as any client does.
#include "sqldriver/service/outgoing_service.h"

#include "sqldriver/service/ipc/service_proxy.h"

CKuvService* KuvCreateOutgoingService() {
    return new CKuvServiceProxy;
}
