// The openers of query evaluation's table cursors.
#include "sqldriver/tablecursors/table_cursors.h"

#include <memory>

#include "sqldriver/tablecursors/read_only_table_cursor.h"
#include "sqldriver/tablecursors/updatable_table_cursor.h"

// Each opener makes an unopened cursor, opens it on the named table, and hands it to the caller
// only once that has succeeded.
CKuvTableBase* KuvOpenTableCursor(CKuvConnectionBase* connection, const CKuvIdentifier* catalog,
                                  const CKuvIdentifier* schema, const CKuvIdentifier* table) {
    auto cursor = std::make_unique<CKuvUpdatableTableCursor>();
    cursor->Open(connection, catalog, schema, table);
    // Ownership leaves the smart pointer last: a raise in Open finds the cursor still owned here,
    // and the caller never receives one that is half open.
    return cursor.release();
}

CKuvTableBase* KuvOpenLinkedTableCursor(CKuvConnectionBase* connection, const CKuvIdentifier* link,
                                        const CKuvIdentifier* catalog, const CKuvIdentifier* schema,
                                        const CKuvIdentifier* table) {
    auto cursor = std::make_unique<CKuvReadOnlyTableCursor>();
    cursor->Open(connection, link, catalog, schema, table);
    return cursor.release();
}
