// Recording an engine failure in the current request context.
#include "sqldriver/engine/engine_failure.h"

#include "sqldriver/runtime/request_context.h"

void KuvRecordEngineFailure(EKuvErrorCode code) {
    CKuvRequestContextBase* context = KuvCurrentContext();
    if (!context) return;
    const KuvCondition* first = context->ConditionAt(0);
    if (first && first->code == code) return;
    context->AddCondition(code);
}
