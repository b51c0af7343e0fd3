// The table cursors' own request contexts around their service calls.
#include "sqldriver/tablecursors/own_context.h"

#include "sqldriver/runtime/thread_slots.h"

KuvOwnContextScope::KuvOwnContextScope(CKuvRequestContext& own)
    // The driver's request context is the only class ever made current.
    : caller_(static_cast<CKuvRequestContext*>(KuvCurrentContext())) {
    own.ClearConditions();
    if (caller_) own.SetBackendData(caller_->BackendData());
    KuvSetThreadSlot(kKuvSlotContext, static_cast<CKuvRequestContextBase*>(&own));
}

KuvOwnContextScope::~KuvOwnContextScope() {
    KuvSetThreadSlot(kKuvSlotContext, static_cast<CKuvRequestContextBase*>(caller_));
}

void KuvAddFailure(CKuvRequestContext* caller, EKuvErrorCode code) {
    if (!caller) return;
    for (int i = 0; i < caller->ConditionCount(); ++i) {
        if (caller->ConditionAt(i)->code == code) return;
    }
    caller->AddCondition(code);
}

void KuvHandOverConditions(CKuvRequestContext* caller, const CKuvRequestContext& own,
                           EKuvErrorCode code) {
    if (!caller || caller == &own) return;
    caller->AppendConditions(own);
    KuvAddFailure(caller, code);
}
