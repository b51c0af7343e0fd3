// The single-row SELECT is prepared by the context's planner, which holds the row sources.
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/syntax/query_planner.h"
#include "sqldriver/syntax/statements/data_statements.h"

CKuvNode* CKuvSelectInto::PrepareStatement(CKuvPrepareContext& context) {
    return KuvPlannerOf(context).PrepareSelectInto(*this, context);
}
