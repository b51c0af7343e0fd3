// CKuvReadOnlyTableCursor, read access to a table of another server (a table name with "@" and
// a link name that is not the session's own server), over the connection's outgoing service
// (the client proxy), kind 8.
//
// Open(connection, link, catalog, schema, table):
//   1. no outgoing service or outgoing-connection list on the connection (the statement was not
//      made for the engine): 40987 "Can't execute interdatabase statement";
//   2. the link name is split into server, user and password (link_name.h) and the
//      connection's outgoing connection to that server found or opened (the parts'
//      find_outgoing_connection; 2052 for a second login to the same server);
//   3. "Select * From <table> For Read Only" is prepared there and freed again; the columns
//      are those it describes.
// A failure is added to the caller's conditions (with the conditions of the cursor's own
// context) and raised again. Rows are read through CKuvReadOnlyTableScan; every change through
// the cursor or its scans raises 40986 "Remote table has read only access mode".
#pragma once

#include "sqldriver/tablecursors/table_cursor_base.h"

class CKuvReadOnlyTableCursor : public CKuvTableCursorBase {
  public:
    int Kind() const override { return kKuvKindReadOnlyTableCursor; }

    int Open(CKuvConnectionBase* connection, const CKuvIdentifier* link,
             const CKuvIdentifier* catalog, const CKuvIdentifier* schema,
             const CKuvIdentifier* table);

    int InsertRow(CKuvRow* row) override;  // 40986
    int OpenScan(CKuvTableScanBase** scan, std::int32_t mode, CKuvPositionMap* keys) override;

    // The outgoing service and the handle of the outgoing connection the table is read over.
    CKuvService* Service() const { return service_; }
    KuvServiceHandle RemoteConnection() const { return remote_; }

  protected:
    std::int32_t Flags() const override { return kKuvTableReadOnly; }

  private:
    CKuvService* service_ = nullptr;  // the connection's; not owned
    KuvServiceHandle remote_ = 0;     // one of the connection's outgoing connections
};

// 40986 "Remote table has read only access mode", added to the current context and raised.
int KuvRefuseRemoteChange();
