// The service through which a connection reaches linked servers: a client of another driver
// process. The session makes it on first need (session.h).
#pragma once

class CKuvService;

// A new, uninitialised outgoing service, owned by the caller. Until the client proxy exists
// this raises 40975 "internal operation not supported" and gives null.
CKuvService* KuvCreateOutgoingService();
