// The request context that a table cursor or scan makes current around each call that talks to
// a service, so that the service's conditions of a nested statement stay apart from those of
// the client's request.
//
// KuvRunInOwnContext(own, body) clears `own`'s conditions, attaches the caller's back-end data
// to it, makes it the thread's current context and runs `body`; the caller's context is current
// again afterwards, whether `body` returned or raised. When it raised, the conditions gathered
// in `own` are added to the caller's, then the code itself unless one of them carries it, and
// the code is raised again.
#pragma once

#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/raise.h"

// Makes `own` current for its lifetime; the context current before is current again after.
class KuvOwnContextScope {
  public:
    explicit KuvOwnContextScope(CKuvRequestContext& own);
    ~KuvOwnContextScope();
    KuvOwnContextScope(const KuvOwnContextScope&) = delete;
    KuvOwnContextScope& operator=(const KuvOwnContextScope&) = delete;

    // The context that was current before (null when none was).
    CKuvRequestContext* Caller() const { return caller_; }

  private:
    CKuvRequestContext* caller_;
};

// Adds `code` to the conditions of `caller` unless one of them carries it already (null:
// nothing).
void KuvAddFailure(CKuvRequestContext* caller, EKuvErrorCode code);
// Hands a failure with `code` of a call run in `own` over to `caller`: `own`'s conditions, then
// the code unless one of them carries it (null: nothing).
void KuvHandOverConditions(CKuvRequestContext* caller, const CKuvRequestContext& own,
                           EKuvErrorCode code);

template <class Body>
void KuvRunInOwnContext(CKuvRequestContext& own, Body&& body) {
    CKuvRequestContext* caller = nullptr;
    EKuvErrorCode code = 0;
    {
        KuvOwnContextScope scope(own);
        caller = scope.Caller();
        if (KuvTry(body)) return;
        code = KuvErrorCode();
    }
    KuvHandOverConditions(caller, own, code);
    KuvRaise(code);
}
