// The markers of a scan's key conditions in a request context's value area, in order: the k-th
// marker stands for the k-th condition that is no IS NULL.
#pragma once

#include "sqldriver/runtime/raise.h"

class CKuvPositionMap;
class CKuvRequestContext;

// Points marker k at the current value object of its key condition (the context never owns
// it), taking the value's type where the server described none. 40971 when the context has
// fewer markers than the conditions.
void KuvBindKeyMarkers(CKuvRequestContext& context, const CKuvPositionMap* keys);
// Takes the pointers out again, so that the context keeps none to a value it does not own.
void KuvReleaseKeyMarkers(CKuvRequestContext& context, const CKuvPositionMap* keys);

// Runs `open` with the markers bound to the key values, releasing them afterwards, returned or
// raised.
template <class Open>
void KuvOpenUnderKeyMarkers(CKuvRequestContext& context, const CKuvPositionMap* keys, Open&& open) {
    KuvBindKeyMarkers(context, keys);
    const int opened = KuvTry(open);
    KuvReleaseKeyMarkers(context, keys);
    if (!opened) KuvRaise(KuvErrorCode());
}
