// Query evaluation's table cursors: table accesses that the engine builds on SQL statements
// sent through a database service, where no back end gives one.
//   CKuvReadOnlyTableCursor   a table of another server, named with "@" and a link name, read
//                             over the connection's outgoing connections (kind 8;
//                             read_only_table_cursor.h)
//   CKuvUpdatableTableCursor  what a connection gives when its back end has no table access
//                             of its own (kind 9; updatable_table_cursor.h)
// A connection reaches them through the driver parts (sqldriver/driver/driver_parts.h), whose
// two table-cursor entries are the openers below.
#pragma once

class CKuvConnectionBase;
class CKuvIdentifier;
class CKuvTableBase;

// A new updatable and a new read-only table cursor, opened over `connection`, owned by the
// caller; what the open raises is raised with the cursor deleted.
CKuvTableBase* KuvOpenTableCursor(CKuvConnectionBase* connection, const CKuvIdentifier* catalog,
                                  const CKuvIdentifier* schema, const CKuvIdentifier* table);
CKuvTableBase* KuvOpenLinkedTableCursor(CKuvConnectionBase* connection, const CKuvIdentifier* link,
                                        const CKuvIdentifier* catalog, const CKuvIdentifier* schema,
                                        const CKuvIdentifier* table);
