// The shipped driver parts.
#include "sqldriver/server/shipped_parts.h"

#include "sqldriver/driver/driver_parts.h"
#include "sqldriver/parser/parser.h"
#include "sqldriver/service/ipc/client/outgoing_connection.h"
#include "sqldriver/service/ipc/client/outgoing_service.h"
#include "sqldriver/sqlserver/sqlsrv_driver.h"
#include "sqldriver/tablecursors/table_cursors.h"

namespace {

// Fills one constant table with the functions from which a driver entry gets its back end, parser,
// outgoing connections and table cursors. The parser needs the small function here because the
// table holds function pointers and a constructor has no address; each call makes a new parser,
// which the caller deletes.
CKuvParserBase* NewShippedParser() {
    return new CKuvParser;
}

constexpr KuvDriverParts kShippedParts = {
    .start_backend = KuvSqlSrvInit,
    .stop_backend = KuvSqlSrvExit,
    .make_driver = KuvCreateSqlSrvDriver,
    .make_parser = NewShippedParser,
    .make_outgoing_service = KuvCreateOutgoingService,
    .find_outgoing_connection = KuvFindOutgoingConnection,
    .open_table_cursor = KuvOpenTableCursor,
    .open_linked_table_cursor = KuvOpenLinkedTableCursor,
};

}  // namespace

const KuvDriverParts& KuvShippedParts() {
    return kShippedParts;
}
