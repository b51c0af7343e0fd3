// How the engine's session, statements and cursors pass a failure on: the failure's code
// becomes a condition of the calling thread's current request context first, unless that
// context's first condition already carries the code.
#pragma once

#include "sqldriver/runtime/raise.h"

// Records `code` in the current request context by the rule above.
void KuvRecordEngineFailure(EKuvErrorCode code);

// Runs `body` under a handler frame; when it raises, runs `cleanup`, records the code and
// raises it again. 1 when the body ran to its end.
template <class Body, class Cleanup>
int KuvEngineRun(Body&& body, Cleanup&& cleanup) {
    if (KuvTry(body)) return 1;
    const EKuvErrorCode code = KuvErrorCode();
    cleanup();
    KuvRecordEngineFailure(code);
    return KuvRaise(code);
}

template <class Body>
int KuvEngineRun(Body&& body) {
    return KuvEngineRun(body, [] {});
}
