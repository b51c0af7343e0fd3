// Query evaluation's table cursors, until they are built: opening one is refused.
#include "sqldriver/tablecursors/table_cursors.h"

#include "sqldriver/runtime/raise.h"

namespace {

// A new cursor of class Cursor on which `open` ran; deleted again when `open` raised.
template <class Cursor, class Open>
CKuvTableBase* opened_cursor(Open&& open) {
    auto* cursor = new Cursor;
    if (!KuvTry([&] { open(*cursor); })) {
        const EKuvErrorCode code = KuvErrorCode();
        delete cursor;
        KuvRaise(code);
        return nullptr;
    }
    return cursor;
}

}  // namespace

int CKuvReadOnlyTableCursor::Open(CKuvConnectionBase*, const CKuvIdentifier*, const CKuvIdentifier*,
                                  const CKuvIdentifier*, const CKuvIdentifier*) {
    return KuvRefuseOperation();
}

int CKuvUpdatableTableCursor::Open(CKuvConnectionBase*, const CKuvIdentifier*,
                                   const CKuvIdentifier*, const CKuvIdentifier*) {
    return KuvRefuseOperation();
}

CKuvTableBase* KuvOpenTableCursor(CKuvConnectionBase* connection, const CKuvIdentifier* schema,
                                  const CKuvIdentifier* catalog, const CKuvIdentifier* table) {
    return opened_cursor<CKuvUpdatableTableCursor>(
        [&](CKuvUpdatableTableCursor& cursor) { cursor.Open(connection, schema, catalog, table); });
}

CKuvTableBase* KuvOpenLinkedTableCursor(CKuvConnectionBase* connection, const CKuvIdentifier* link,
                                        const CKuvIdentifier* schema, const CKuvIdentifier* catalog,
                                        const CKuvIdentifier* table) {
    return opened_cursor<CKuvReadOnlyTableCursor>([&](CKuvReadOnlyTableCursor& cursor) {
        cursor.Open(connection, link, schema, catalog, table);
    });
}
