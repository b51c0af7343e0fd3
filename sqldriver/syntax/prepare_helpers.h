// Small services that preparation shares: the frame every prepare operation runs in, the
// session's time-zone displacement and the diagnostics names of a name-resolution error.
#pragma once

#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/node.h"

class CKuvIdentifier;
class CKuvValue;

// Runs `build(node)` in a frame of its own; `build` stores what it makes in `node` and `*out`
// as soon as it has made it. Answers the node; when `build` raised, deletes both, leaves
// `*out` null and raises the same code again.
template <class Out, class Build>
CKuvNode* KuvPrepareNode(Out** out, Build&& build) {
    CKuvNode* node = nullptr;
    if (out) *out = nullptr;
    if (KuvTry([&] { build(node); })) return node;
    delete node;
    if (out) {
        delete *out;
        *out = nullptr;
    }
    KuvRaise(KuvErrorCode());
    return nullptr;
}

// Fills an INTERVAL HOUR TO MINUTE (interval code 11) with the process's local time-zone
// displacement: negative west of UTC, whole hours and the remaining minutes of the offset.
// 1; 0 and nothing changed for a null value or any other interval.
int KuvSetTimeZoneInterval(CKuvValue* interval);
// The same from an offset already read, in seconds east of UTC.
int KuvSetTimeZoneOffset(CKuvValue* interval, long offset_east_seconds);

// Adds to the current request context's next condition the items CATALOG_NAME (the catalog,
// or the default when the catalog is empty), SCHEMA_NAME (likewise), TABLE_NAME and
// COLUMN_NAME, each only when its text is not empty. 0 without a current context, else 1.
int KuvSetDiagnosticNames(const CKuvIdentifier& catalog, const CKuvIdentifier& default_catalog,
                          const CKuvIdentifier& schema, const CKuvIdentifier& default_schema,
                          const CKuvIdentifier& table, const CKuvIdentifier& column);

// Opens the prepared table `rows`, runs `read()` and closes `rows` again, also when `read`
// raised (then the same code is raised again after the close). Answers what `read` answered.
template <class Read>
int KuvReadOpened(CKuvNode& rows, CKuvPrepareContext& context, Read&& read) {
    rows.Open(context);
    int result = 0;
    if (!KuvTry([&] { result = read(); })) {
        const EKuvErrorCode code = KuvErrorCode();
        KuvTry([&] { rows.Close(context); });
        return KuvRaise(code);
    }
    rows.Close(context);
    return result;
}
