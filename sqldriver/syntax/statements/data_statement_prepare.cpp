// DELETE, UPDATE and INSERT prepare through the context's planner, which builds their plans
// over the statement's row sources.
#include "sqldriver/syntax/query_planner.h"
#include "sqldriver/syntax/statements/data_statements.h"

CKuvNode* CKuvDeletePositioned::PrepareStatement(CKuvPrepareContext& context) {
    return KuvPlannerOf(context).PrepareDeletePositioned(*this, context);
}

CKuvNode* CKuvDeleteSearched::PrepareStatement(CKuvPrepareContext& context) {
    return KuvPlannerOf(context).PrepareDeleteSearched(*this, context);
}

CKuvNode* CKuvUpdatePositioned::PrepareStatement(CKuvPrepareContext& context) {
    return KuvPlannerOf(context).PrepareUpdatePositioned(*this, context);
}

CKuvNode* CKuvUpdateSearched::PrepareStatement(CKuvPrepareContext& context) {
    return KuvPlannerOf(context).PrepareUpdateSearched(*this, context);
}

CKuvNode* CKuvInsert::PrepareStatement(CKuvPrepareContext& context) {
    return KuvPlannerOf(context).PrepareInsert(*this, context);
}
