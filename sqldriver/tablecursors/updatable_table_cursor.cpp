// The updatable table cursor, over the service that serves its own connection.
#include "sqldriver/tablecursors/updatable_table_cursor.h"

#include <memory>

#include "sqldriver/driver/connection_base.h"
#include "sqldriver/tablecursors/own_context.h"
#include "sqldriver/tablecursors/updatable_table_scan.h"
#include "sqldriver/types/row.h"

// Turns inserts and scan requests on a table into SQL sent through the connection's serving
// service. Open must come first: it records the service and describes the table, and InsertRow and
// OpenScan go no further without the columns that gives. Inserts run in the cursor's own context
// through KuvRunChangeStatement, which takes its context as a parameter so that scans can run
// their changes in another one.
void KuvRunChangeStatement(CKuvService& service, CKuvRequestContext& context,
                           KuvServiceHandle connection, const CKuvUcStr& text) {
    KuvServiceHandle statement = 0;
    service.Prepare(&context, connection, &statement, &text);
    if (!KuvTry([&] { service.Execute(&context, statement); })) {
        // The code is read before the statement is freed, because that free runs under a KuvTry of
        // its own and could leave a different code behind.
        const EKuvErrorCode code = KuvErrorCode();
        KuvTry([&] { service.FreeStatement(&context, &statement); });
        KuvRaise(code);
        return;
    }
    service.FreeStatement(&context, &statement);
}

// On the server a service handle is the address of the driver-interface object it names.
KuvServiceHandle CKuvUpdatableTableCursor::ConnectionHandle() const {
    // The cast to CKuvDriverHandle has to precede the conversion to a number: a handle is turned
    // back through that same type, and a base's address may differ from the object's.
    return reinterpret_cast<KuvServiceHandle>(static_cast<CKuvDriverHandle*>(Connection()));
}

int CKuvUpdatableTableCursor::Open(CKuvConnectionBase* connection, const CKuvIdentifier* catalog,
                                   const CKuvIdentifier* schema, const CKuvIdentifier* table) {
    if (!KuvRequireArgument(connection) || !KuvRequireArgument(connection->ServingService())) {
        return 0;
    }
    Keep(connection, catalog, schema, table);
    // Set before Describe runs, since both of its callbacks go through service_.
    service_ = connection->ServingService();
    KuvRunInOwnContext(Context(), [&] {
        Describe(
            [&](const CKuvUcStr& text) {
                KuvServiceHandle statement = 0;
                service_->Prepare(&Context(), ConnectionHandle(), &statement, &text);
                return statement;
            },
            [&](KuvServiceHandle* statement) { service_->FreeStatement(&Context(), statement); });
    });
    return 1;
}

int CKuvUpdatableTableCursor::InsertRow(CKuvRow* row) {
    if (!KuvRequireArgument(row) || !KuvRequireArgument(Columns())) return 0;
    // The text is built before the own context is entered, so a row without any value is refused
    // before anything reaches the service.
    const CKuvUcStr text = KuvInsertText(Name(), *Columns(), *row);
    KuvRunInOwnContext(
        Context(), [&] { KuvRunChangeStatement(*service_, Context(), ConnectionHandle(), text); });
    return 1;
}

int CKuvUpdatableTableCursor::OpenScan(CKuvTableScanBase** scan, std::int32_t mode,
                                       CKuvPositionMap* keys) {
    if (!KuvRequireArgument(scan) || !KuvRequireArgument(Columns())) return 0;
    *scan = nullptr;
    // The scan is owned here until Prepare has returned, and only then released to ListScan. The
    // caller's pointer is already null, so a failed Prepare leaves no stale scan in it.
    auto made = std::make_unique<CKuvUpdatableTableScan>(this, keys);
    made->Prepare(mode);
    return ListScan(scan, made.release());
}
