// Handler frames on the per-thread stack in thread word 0.
#include "sqldriver/runtime/raise.h"

#include <new>

#include "sqldriver/runtime/diag_area.h"
#include "sqldriver/runtime/raise_internal.h"
#include "sqldriver/runtime/request_context.h"

namespace {

// Keeps a per-thread count of open handler frames and the error last raised in them. KuvTryPush
// opens a frame and KuvTryPop closes it after normal completion, while KuvRaise closes it itself
// and throws. Depth -1 means no frame is open; a raise is then only recorded and returns 0 to its
// caller.
constexpr std::int32_t kDeepestFrame = 200;

KuvTryStack* existing_stack() {
    return static_cast<KuvTryStack*>(KuvGetThreadSlot(kKuvSlotTryStack));
}

}  // namespace

void KuvFreeTryStack(KuvTryStack* stack) {
    delete stack;
}

int KuvTryPush() {
    KuvTryStack* stack = existing_stack();
    if (!stack) {
        stack = new (std::nothrow) KuvTryStack();
        if (!stack) return 0;
        KuvSetThreadSlot(kKuvSlotTryStack, stack);
    }
    // Depths 0 to 200 are usable: a push at 199 gives 200, and the next one is refused.
    if (stack->depth >= kDeepestFrame) {
        stack->pending = kKuvErrTryOverflow;
        return 0;
    }
    // Only an outermost push clears the old error, so a code stays readable across nested frames.
    if (stack->depth == -1) {
        stack->pending = 0;
        stack->value = 0;
        stack->text = nullptr;
    }
    ++stack->depth;
    return 1;
}

int KuvTryPop() {
    KuvTryStack* stack = existing_stack();
    if (!stack) return 0;
    if (stack->depth == -1) {
        stack->pending = 0;
        return 0;
    }
    --stack->depth;
    return 1;
}

int KuvRaise(EKuvErrorCode code, std::int32_t value, const char* text) {
    KuvTryStack* stack = existing_stack();
    if (!stack || stack->depth < 0) {
        KuvDiagRecord(code);
        return 0;
    }
    // Raising a caught error again, even under another code, keeps the value and text of the first
    // raise. The text is kept as a pointer and must outlive its readers.
    if (stack->pending == 0) {
        stack->value = value;
        stack->text = text;
    }
    stack->pending = code;
    // The frame is gone before the throw, so whoever catches it must not pop again.
    --stack->depth;
    throw KuvRaised{code};
}

int KuvRaiseError(EKuvErrorCode code) {
    // The condition is added first because KuvRaise may not return.
    KuvWarn(code);
    return KuvRaise(code);
}

void KuvWarn(EKuvErrorCode code) {
    if (CKuvRequestContextBase* context = KuvCurrentContext()) context->AddCondition(code);
}

int KuvRefuseOperation() {
    return KuvRaise(kKuvErrOperationNotSupported);
}

int KuvInTry() {
    const KuvTryStack* stack = existing_stack();
    return stack && stack->depth >= 0 ? 1 : 0;
}

EKuvErrorCode KuvErrorCode() {
    const KuvTryStack* stack = existing_stack();
    return stack ? stack->pending : kKuvErrInternal;
}

const char* KuvRaiseText() {
    const KuvTryStack* stack = existing_stack();
    return stack && stack->text ? stack->text : "";
}

std::int32_t KuvRaiseValue() {
    const KuvTryStack* stack = existing_stack();
    return stack ? stack->value : 0;
}

std::int32_t KuvTryDepth() {
    const KuvTryStack* stack = existing_stack();
    return stack ? stack->depth : -1;
}

void KuvTryUnwindTo(std::int32_t depth) {
    // Leaves the pending code, value and text readable.
    if (KuvTryStack* stack = existing_stack()) stack->depth = depth;
}
