// CKuvUpdatableTableCursor, the table access a connection gives when its back end has none of
// its own (kind 9): every read and change is an SQL statement sent through the service that
// serves the connection (its driver entry), on that same connection.
//
// Open(connection, catalog, schema, table) prepares "Select * From <table> For Read Only" and
// frees it again; the columns are those it describes. InsertRow sends "INSERT INTO <table>
// (<the row's columns>) VALUES (<their literals>)" (cursor_texts.h), prepared, executed and
// freed; a row without any value raises 40971. Scans are CKuvUpdatableTableScan. Each call that
// talks to the service runs in the cursor's own request context (own_context.h): the caller's
// context is current again afterwards, and a failure's conditions are handed to it.
#pragma once

#include "sqldriver/tablecursors/table_cursor_base.h"

class CKuvDriverHandle;

class CKuvUpdatableTableCursor : public CKuvTableCursorBase {
  public:
    int Kind() const override { return kKuvKindUpdatableTableCursor; }

    int Open(CKuvConnectionBase* connection, const CKuvIdentifier* catalog,
             const CKuvIdentifier* schema, const CKuvIdentifier* table);

    int InsertRow(CKuvRow* row) override;
    int OpenScan(CKuvTableScanBase** scan, std::int32_t mode, CKuvPositionMap* keys) override;

    // The service that carries the statements, and the connection's handle there.
    CKuvService* Service() const { return service_; }
    KuvServiceHandle ConnectionHandle() const;

  protected:
    std::int32_t Flags() const override { return 0; }

  private:
    CKuvService* service_ = nullptr;  // the connection's serving service; not owned
};

// Prepares `text` on `connection` through `service` in `context`, executes and frees it (also
// when the execution fails).
void KuvRunChangeStatement(CKuvService& service, CKuvRequestContext& context,
                           KuvServiceHandle connection, const CKuvUcStr& text);
