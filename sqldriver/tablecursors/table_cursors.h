// Query evaluation's table cursors: table accesses that the engine builds on SQL statements
// sent through a database service, where no back end gives one.
//   CKuvReadOnlyTableCursor   a table of another server, named with "@" and a link name, read
//                             over the connection's outgoing connections (kind 8)
//   CKuvUpdatableTableCursor  what a connection gives when its back end has no table access
//                             of its own (kind 9)
// A connection reaches them through the driver parts (sqldriver/driver/driver_parts.h), whose
// two table-cursor entries are the openers below. Until query evaluation builds them, opening
// one raises 40975 "internal operation not supported".
#pragma once

#include "sqldriver/driver/table_base.h"

class CKuvConnectionBase;
class CKuvIdentifier;

class CKuvReadOnlyTableCursor : public CKuvTableBase {
  public:
    int Kind() const override { return kKuvKindReadOnlyTableCursor; }
    int Open(CKuvConnectionBase* connection, const CKuvIdentifier* link,
             const CKuvIdentifier* schema, const CKuvIdentifier* catalog,
             const CKuvIdentifier* table);
};

class CKuvUpdatableTableCursor : public CKuvTableBase {
  public:
    int Kind() const override { return kKuvKindUpdatableTableCursor; }
    int Open(CKuvConnectionBase* connection, const CKuvIdentifier* schema,
             const CKuvIdentifier* catalog, const CKuvIdentifier* table);
};

// A new updatable and a new read-only table cursor, opened over `connection`, owned by the
// caller; what the open raises is raised with the cursor deleted.
CKuvTableBase* KuvOpenTableCursor(CKuvConnectionBase* connection, const CKuvIdentifier* schema,
                                  const CKuvIdentifier* catalog, const CKuvIdentifier* table);
CKuvTableBase* KuvOpenLinkedTableCursor(CKuvConnectionBase* connection, const CKuvIdentifier* link,
                                        const CKuvIdentifier* schema, const CKuvIdentifier* catalog,
                                        const CKuvIdentifier* table);
