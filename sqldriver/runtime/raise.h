// Handler frames and raising: numeric condition codes raised to the innermost open frame of the
// calling thread.
//
// A raise inside an open frame throws KuvRaised, a C++ exception, so destructors run on the way
// to the frame's site. The rules of the frames:
//   - at most 201 frames are open on one thread (depths 0..200); the push beyond that is refused
//     and leaves 40974 pending, which the site treats like a raise before its body;
//   - the pending code is that of the latest raise; the numeric and text arguments stay those of
//     the first raise while a code is pending; opening an outermost frame (depth -1 to 0), or
//     KuvTryPop with no frame open, clears them;
//   - a raise with no frame open does not unwind: the code goes to KuvDiagRecord (diag_area.h)
//     and the raise returns 0, so callers that may raise outside any frame must be ready for
//     the call to return.
//
// A site is written with KuvTry:
//   if (!KuvTry([&] { ...body... })) { ...clean up...; KuvRaise(KuvErrorCode()); }
#pragma once

#include <cstdint>
#include <utility>

#include "sqldriver/runtime/error_codes.h"
#include "sqldriver/runtime/thread_slots.h"

// What a raise throws; only KuvTry (or a site written like it) catches it.
struct KuvRaised {
    EKuvErrorCode code;
};

// Opens a frame: 1, or 0 when refused (40974 pending at depth 200; 0 with nothing pending when
// the thread's frame stack cannot be made).
int KuvTryPush();

// Closes the innermost frame at the normal end of its body: 1; 0 with no frame open (then also
// clears the pending code).
int KuvTryPop();

// Raises `code`: inside an open frame closes the innermost frame and throws; with no frame open
// hands the code to KuvDiagRecord and returns 0.
int KuvRaise(EKuvErrorCode code, std::int32_t value = 0, const char* text = nullptr);

// Adds a condition with `code` to the current request context (when there is one), then raises.
int KuvRaiseError(EKuvErrorCode code);

// Adds a condition with `code` to the current request context, when there is one; no raise.
void KuvWarn(EKuvErrorCode code);

// Raises 40975 "internal operation not supported" and returns 0: what every operation answers
// that its class, or the part of the driver behind it, does not support.
int KuvRefuseOperation();

// 1 when the calling thread has a frame open.
int KuvInTry();

// The pending code (0 when none); 40972 on a thread that never opened a frame.
EKuvErrorCode KuvErrorCode();

// The first pending raise's text argument ("" when none) and numeric argument.
const char* KuvRaiseText();
std::int32_t KuvRaiseValue();

// Restores the depth to `depth` when an exception leaves frames of a body open.
void KuvTryUnwindTo(std::int32_t depth);

// The current depth: -1 with no frame open.
std::int32_t KuvTryDepth();

// Runs `body` under a frame. 1 when the body ran to its end; 0 when it raised (or the push was
// refused), with the code pending for KuvErrorCode. Other exceptions pass through, closing the
// frame.
template <class Body>
int KuvTry(Body&& body) {
    const std::int32_t outer = KuvTryDepth();
    if (!KuvTryPush()) return 0;
    try {
        std::forward<Body>(body)();
    } catch (const KuvRaised&) {
        KuvTryUnwindTo(outer);  // also closes frames a site inside the body left open
        return 0;
    } catch (...) {
        KuvTryUnwindTo(outer);
        throw;
    }
    KuvTryPop();
    return 1;
}

// The body of a thread of the driver: runs `body` under a frame, then frees the thread's words
// and frame stack. Returns the code the body ended with (0 when it ran to its end).
template <class Body>
EKuvErrorCode KuvRunThreadBody(Body&& body) {
    const EKuvErrorCode code = KuvTry(std::forward<Body>(body)) ? 0 : KuvErrorCode();
    KuvFreeThreadSlots();
    return code;
}
