// The outgoing service of a back-end connection, the service through which it reaches linked
// servers: the client proxy, through which the driver reaches other servers' driver processes
// as any client does. The driver program hands it to its driver entries as a driver part
// (sqldriver/driver/driver_parts.h); the engine's session makes it on first need.
#pragma once

class CKuvService;

// A new, uninitialised outgoing service (a CKuvServiceProxy), owned by the caller.
CKuvService* KuvCreateOutgoingService();
