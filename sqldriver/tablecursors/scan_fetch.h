// A scan's fetch: the end of its rows, and the fetched row into the values bound to the scan.
// A fetch that raises 515 "no data: end of selection" (02003) or 512 "no data" (02000) has run
// past the last row, which is no failure of the scan.
#pragma once

#include "sqldriver/runtime/raise.h"

class CKuvRequestContext;
class CKuvRow;

inline constexpr EKuvErrorCode kKuvErrFetchNoData = 512;          // 02000
inline constexpr EKuvErrorCode kKuvErrFetchEndOfSelection = 515;  // 02003

// Runs `fetch` (an int of 1 for a row, 0 for none): 1 when it gave a row; 0 when it gave none
// or raised the end of the rows; any other code is raised again.
template <class Fetch>
int KuvFetchOrEnd(Fetch&& fetch) {
    int row = 0;
    if (KuvTry([&] { row = fetch(); })) return row == 1;
    const EKuvErrorCode code = KuvErrorCode();
    if (code == kKuvErrFetchNoData || code == kKuvErrFetchEndOfSelection) return 0;
    return KuvRaise(code);
}

// Assigns the row in `context`'s row area to the values bound in `bound`: with `every_column`
// the row holds every column and column i goes to slot i; otherwise it holds the bound columns
// alone, the first to the first bound slot and so on. 40972 when the row holds fewer.
void KuvTakeFetchedRow(CKuvRequestContext& context, const CKuvRow& bound, bool every_column);
