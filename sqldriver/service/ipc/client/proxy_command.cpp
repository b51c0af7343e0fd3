// The frame of the proxy's request operations.
#include "sqldriver/service/ipc/client/proxy_command.h"

#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/thread_slots.h"

// Puts a request context into the thread's slot for the life of a frame object and puts the
// previous one back afterwards, so frames opened on one thread nest like a stack.
KuvProxyCommand::KuvProxyCommand(CKuvRequestContext* context, std::int32_t command,
                                 Conditions conditions)
    : context_(context), previous_(KuvCurrentContext()) {
    const bool nested = previous_ == context;
    KuvSetThreadSlot(kKuvSlotContext, context);
    context->SetStatementCode(0);
    context->SetCommandCode(command);
    if (conditions == Conditions::kClear || !nested) context->ClearConditions();
}

KuvProxyCommand::KuvProxyCommand(CKuvRequestContext* context)
    : context_(context), previous_(KuvCurrentContext()) {
    KuvSetThreadSlot(kKuvSlotContext, context);
}

KuvProxyCommand::~KuvProxyCommand() {
    KuvSetThreadSlot(kKuvSlotContext, previous_);
}

void KuvProxyCommand::SetCommand(std::int32_t command) {
    context_->SetCommandCode(command);
}

void KuvProxyCommand::Failed(EKuvErrorCode code) {
    KuvSetThreadSlot(kKuvSlotContext, previous_);
    // Nested operations share one context: when the inner frame has already recorded a code and it
    // is raised on through the outer operation, the outer frame finds a count of 1 and adds
    // nothing.
    if (context_->ConditionCount() == 0) context_->AddCondition(code);
}

void KuvAddProxyCondition(CKuvRequestContext& context, EKuvErrorCode code) {
    context.AddCondition(code);
}
