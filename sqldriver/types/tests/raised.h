// What a call raises: the code it left pending under a handler frame, 0 when it ran through.
#pragma once

#include "sqldriver/runtime/raise.h"

template <class Body>
EKuvErrorCode Raised(Body&& body) {
    return KuvTry(body) ? 0 : KuvErrorCode();
}
