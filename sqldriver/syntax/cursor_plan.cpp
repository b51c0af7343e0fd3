// The cursor plan's operations until the cursor's query statement prepares real plans.
#include "sqldriver/syntax/cursor_plan.h"

#include "sqldriver/runtime/raise.h"

int CKuvCursorPlan::SetOptions(std::int32_t, std::int32_t, CKuvPrepareContext&) {
    return KuvRaise(kKuvErrFeatureNotSupported);
}

int CKuvCursorPlan::Fetch(std::int32_t, std::int32_t, CKuvPrepareContext&) {
    return KuvRaise(kKuvErrFeatureNotSupported);
}
