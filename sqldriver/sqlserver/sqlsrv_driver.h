// The SQL Server back end's entry points: its start and stop, once per process, and the
// factory of its driver object, which the driver entry calls once per client connection. They
// are the back end of querrin's driver parts (sqldriver/server/shipped_parts.h).
//
// Until the back end exists the factory gives a driver with the base CKuvDriver's behaviour,
// whose Connect answers 40975 "internal operation not supported", and the start reports that
// the back end is not available.
#pragma once

class CKuvDriver;

// Initialises the client library and opens the back end's message file "kuvssrv.xmx"; whether
// the back end is available (1) or not (0). Raises nothing.
int KuvSqlSrvInit();

// Undoes KuvSqlSrvInit; safe to call more than once and without it. 1.
int KuvSqlSrvExit();

// A new driver object, owned by the caller.
CKuvDriver* KuvCreateSqlSrvDriver();
