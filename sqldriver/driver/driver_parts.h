// KuvDriverParts, the parts a driver entry (sqldriver/service/driver_entry.h) is built from,
// handed to it by the program that builds it: querrin hands its shipped parts
// (sqldriver/server/shipped_parts.h), tests hand their doubles. The entry passes the record on
// to every connection it opens, and the layers below reach the parts only through it, so that
// no part is chosen by the linker.
#pragma once

#include "sqldriver/driver/service.h"

class CKuvConnectionBase;
class CKuvDriver;
class CKuvIdentifier;
class CKuvList;
class CKuvParserBase;
class CKuvRequestContext;
class CKuvTableBase;
class CKuvUcStr;

struct KuvDriverParts {
    // The back end: its start, once per process before the first entry is made (1 when the
    // back end is available, 0 when not; raises nothing), its stop (safe more than once and
    // without a start), and its driver object, one per entry, owned by the caller.
    int (*start_backend)();
    int (*stop_backend)();
    CKuvDriver* (*make_driver)();
    // A new SQL parser, owned by the caller.
    CKuvParserBase* (*make_parser)();
    // A new, uninitialised outgoing service (a connection's way to linked servers), owned by
    // the caller.
    CKuvService* (*make_outgoing_service)();
    // The handle of the outgoing connection to `server` in `connections` (the connection's
    // list, which owns them), opened through `service` on first use and reused afterwards;
    // a later login to the same server that differs raises 2052. Conditions go to `caller`.
    KuvServiceHandle (*find_outgoing_connection)(CKuvList& connections, CKuvService* service,
                                                 CKuvRequestContext* caller,
                                                 const CKuvUcStr& server, const CKuvUcStr& user,
                                                 const CKuvUcStr& password);
    // Query evaluation's table cursors, the table accesses of a connection whose back end has
    // none of its own: a table of the connection's server (kind 9), and a table of the server
    // that `link` names (kind 8). New and opened over `connection`, owned by the caller; what
    // the open raises is raised with the cursor deleted.
    CKuvTableBase* (*open_table_cursor)(CKuvConnectionBase* connection,
                                        const CKuvIdentifier* catalog, const CKuvIdentifier* schema,
                                        const CKuvIdentifier* table);
    CKuvTableBase* (*open_linked_table_cursor)(CKuvConnectionBase* connection,
                                               const CKuvIdentifier* link,
                                               const CKuvIdentifier* catalog,
                                               const CKuvIdentifier* schema,
                                               const CKuvIdentifier* table);
};
