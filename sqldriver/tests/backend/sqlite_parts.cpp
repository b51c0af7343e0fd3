// The SQLite test back end's driver parts.
#include "sqldriver/tests/backend/sqlite_parts.h"

#include "sqldriver/parser/parser.h"
#include "sqldriver/service/ipc/client/outgoing_connection.h"
#include "sqldriver/service/ipc/client/outgoing_service.h"
#include "sqldriver/tablecursors/table_cursors.h"
#include "sqldriver/tests/backend/sqlite_backend.h"

namespace {

CKuvParserBase* NewParser() {
    return new CKuvParser;
}

// The designated initializers must keep the order in which the struct declares its members. A
// program that needs another stop function changes a copy, as querrin_sqlite does.
constexpr KuvDriverParts kSqliteParts = {
    .start_backend = KuvSqliteStart,
    .stop_backend = KuvSqliteStop,
    .make_driver = KuvCreateSqliteDriver,
    .make_parser = NewParser,
    .make_outgoing_service = KuvCreateOutgoingService,
    .find_outgoing_connection = KuvFindOutgoingConnection,
    .open_table_cursor = KuvOpenTableCursor,
    .open_linked_table_cursor = KuvOpenLinkedTableCursor,
};

}  // namespace

// The table has static storage, so a caller may keep the reference, as the engine client does.
const KuvDriverParts& KuvSqliteParts() {
    return kSqliteParts;
}
