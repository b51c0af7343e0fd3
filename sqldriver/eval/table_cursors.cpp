// Query evaluation's table cursors, until they are built: opening one is refused.
#include "sqldriver/eval/table_cursors.h"

int CKuvReadOnlyTableCursor::Open(CKuvConnectionBase*, const CKuvIdentifier*, const CKuvIdentifier*,
                                  const CKuvIdentifier*, const CKuvIdentifier*) {
    return KuvRefuseOperation();
}

int CKuvUpdatableTableCursor::Open(CKuvConnectionBase*, const CKuvIdentifier*,
                                   const CKuvIdentifier*, const CKuvIdentifier*) {
    return KuvRefuseOperation();
}
