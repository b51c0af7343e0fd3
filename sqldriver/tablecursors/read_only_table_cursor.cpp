// The read-only table cursor over a linked server.
#include "sqldriver/tablecursors/read_only_table_cursor.h"

#include "sqldriver/driver/connection_base.h"
#include "sqldriver/driver/driver_parts.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/syntax/link_name.h"
#include "sqldriver/tablecursors/own_context.h"
#include "sqldriver/tablecursors/read_only_table_scan.h"

namespace {

constexpr EKuvErrorCode kKuvErrRemoteReadOnly = 40986;   // A0026
constexpr EKuvErrorCode kKuvErrNoInterdatabase = 40987;  // A0027

}  // namespace

int KuvRefuseRemoteChange() {
    return KuvRaiseError(kKuvErrRemoteReadOnly);
}

int CKuvReadOnlyTableCursor::Open(CKuvConnectionBase* connection, const CKuvIdentifier* link,
                                  const CKuvIdentifier* catalog, const CKuvIdentifier* schema,
                                  const CKuvIdentifier* table) {
    if (!KuvRequireArgument(connection) || !KuvRequireArgument(link)) return 0;
    if (!connection->OutgoingService() || !connection->OutgoingConnections() ||
        !connection->Parts() || !connection->Parts()->find_outgoing_connection) {
        return KuvRaiseError(kKuvErrNoInterdatabase);
    }
    auto* caller = static_cast<CKuvRequestContext*>(KuvCurrentContext());
    if (KuvTry([&] {
            Keep(connection, catalog, schema, table);
            const KuvLinkParts login = KuvSplitLinkName(*link);
            remote_ = connection->Parts()->find_outgoing_connection(
                *connection->OutgoingConnections(), connection->OutgoingService(), caller,
                login.server, login.user, login.password);
            service_ = connection->OutgoingService();
            KuvRunInOwnContext(Context(), [&] {
                Describe(
                    [&](const CKuvUcStr& text) {
                        KuvServiceHandle statement = 0;
                        service_->Prepare(&Context(), remote_, &statement, &text);
                        return statement;
                    },
                    [&](KuvServiceHandle* statement) {
                        service_->FreeStatement(&Context(), statement);
                    });
            });
        })) {
        return 1;
    }
    const EKuvErrorCode code = KuvErrorCode();
    KuvAddFailure(caller, code);
    return KuvRaise(code);
}

int CKuvReadOnlyTableCursor::InsertRow(CKuvRow*) {
    return KuvRefuseRemoteChange();
}

int CKuvReadOnlyTableCursor::OpenScan(CKuvTableScanBase** scan, std::int32_t,
                                      CKuvPositionMap* keys) {
    if (!KuvRequireArgument(scan) || !KuvRequireArgument(Columns())) return 0;
    *scan = nullptr;
    return ListScan(scan, new CKuvReadOnlyTableScan(this, keys));
}
