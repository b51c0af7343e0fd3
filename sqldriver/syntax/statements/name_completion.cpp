// Names completed from the session's current catalog and schema.
#include "sqldriver/syntax/statements/name_completion.h"

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/syntax/session_settings.h"
#include "sqldriver/syntax/table_name.h"

// Gives schema statements their session, raising an error when the context has none, and fills
// empty name qualifiers from it.
CKuvSessionSettings& KuvSessionOf(CKuvPrepareContext& context) {
    if (!context.Session()) KuvRaise(kKuvErrInternal);
    return *context.Session();
}

void KuvCompleteObjectName(CKuvQualifiedName& name, CKuvPrepareContext& context) {
    CKuvSessionSettings& session = KuvSessionOf(context);
    // Each part is tested alone, so s.t keeps s and gains only the catalog.
    if (name.GetCatalog().Length() == 0) name.SetCatalog(session.Catalog());
    if (name.GetSchema().Length() == 0) name.SetSchema(session.Schema());
}

void KuvCompleteSchemaName(CKuvQualifiedName& name, CKuvPrepareContext& context) {
    // The session is fetched only for an empty part, so a qualified name needs none.
    if (name.GetSchema().Length() == 0) name.SetSchema(KuvSessionOf(context).Catalog());
}
