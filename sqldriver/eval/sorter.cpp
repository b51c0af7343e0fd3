// The sorter: quicksort with an ordered-range check, heap sort past the pass limit, run-wise
// sorting and group marks.
#include "sqldriver/eval/sorter.h"

#include <algorithm>
#include <bit>

#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/raise.h"

namespace {

constexpr int kSmallRange = 5;  // ranges of at most this many positions are finished at once

int* NewStackArray() {
    return static_cast<int*>(KuvMemAlloc(CKuvSorter::kStackSize * sizeof(int)));
}

// Partition passes allowed along one chain of ranges of `count` items: 2 log2 count.
int PassLimit(int count) {
    // For 100 items bit_width gives 7, so 14 passes are allowed.
    return 2 * std::bit_width(static_cast<unsigned>(count));
}

}  // namespace

CKuvSorter::CKuvSorter() {
    if (!KuvTry([&] {
            low_ = NewStackArray();
            high_ = NewStackArray();
            passes_ = NewStackArray();
        })) {
        // The three arrays are kept all or none; Sort answers 0 when they are missing.
        KuvMemFree(low_);
        KuvMemFree(high_);
        KuvMemFree(passes_);
        low_ = high_ = passes_ = nullptr;
    }
}

CKuvSorter::~CKuvSorter() {
    KuvMemFree(low_);
    KuvMemFree(high_);
    KuvMemFree(passes_);
}

void CKuvSorter::Swap(int, int) {}

int CKuvSorter::CompareSwap(int, int) {
    return 0;
}

int CKuvSorter::MarkGroupEnd(int, int) {
    return 0;
}

int CKuvSorter::NextRun(int*, int*) {
    // Without an override there are no runs, so RunSort ends at once.
    return 0;
}

// A fixed network of CompareSwap calls. It relies on the returned sign being the one from before
// the swap, because later steps are chosen by whether a swap took place.
int CKuvSorter::SortSmall(int lo, int hi) {
    const int d = hi - lo;
    if (d > 4 || d < 1) return d;
    CompareSwap(lo, hi);
    if (d == 1) return 1;
    if (d == 2) {
        // If the last two were swapped, the old last item is now in the middle and is already
        // known to be no less than the first. For 2, 3, 1 the steps give 1, 3, 2 and then 1, 2, 3,
        // with no third comparison.
        if (CompareSwap(hi - 1, hi) <= 0) CompareSwap(lo, hi - 1);
        return 2;
    }
    CompareSwap(lo + 1, hi - 1);
    const int r1 = CompareSwap(lo, lo + 1);
    const int r2 = CompareSwap(hi - 1, hi);
    // The outer two are now the smallest and the largest. When both or neither of the last two
    // comparisons swapped, the inner two come from one pair ordered earlier; only a single swap
    // leaves their order open.
    if ((r1 > 0) != (r2 > 0)) CompareSwap(lo + 1, hi - 1);
    if (d == 3) return 3;
    // With five positions the four around the middle are sorted by now, and the middle item is
    // inserted upwards or downwards with at most two swaps.
    const int m = lo + 2;
    if (CompareSwap(m, hi - 1) > 0) {
        CompareSwap(hi - 1, hi);
    } else if (CompareSwap(lo + 1, m) > 0) {
        CompareSwap(lo, lo + 1);
    }
    return 4;
}

int CKuvSorter::Sort(int lo, int hi) {
    if (!low_ || !high_ || !passes_) return 0;
    if (hi - lo < kSmallRange) {
        if (hi < lo) return 0;
        SortSmall(lo, hi);
        return 1;
    }
    // The limit comes from the whole range and also applies to every part split from it.
    const int limit = PassLimit(hi - lo + 1);
    int passes = 0;
    for (;;) {
        bool finished = true;
        int left_end = 0, right_start = 0;
        if (passes >= limit) {
            HeapSort(lo, hi);
        } else if (!Partition(lo, hi, &left_end, &right_start)) {
            ++passes;
            const int left = left_end - lo + 1;
            const int right = hi - right_start + 1;
            if (left <= kSmallRange) SortSmall(lo, left_end);
            if (right <= kSmallRange) SortSmall(right_start, hi);
            // The larger part waits on the stack and the smaller one is worked on next. Each push
            // thus at least halves the active range, which keeps the depth within kStackSize for
            // any int range.
            if (left > kSmallRange && right > kSmallRange) {
                ++top_;
                // Both parts inherit the passes spent so far, so a waiting range cannot start its
                // count afresh.
                passes_[top_] = passes;
                if (left >= right) {
                    low_[top_] = lo;
                    high_[top_] = left_end;
                    lo = right_start;
                } else {
                    low_[top_] = right_start;
                    high_[top_] = hi;
                    hi = left_end;
                }
                finished = false;
            } else if (left > kSmallRange) {
                hi = left_end;
                finished = false;
            } else if (right > kSmallRange) {
                lo = right_start;
                finished = false;
            }
        }
        if (!finished) continue;
        if (top_ < 0) return 1;
        lo = low_[top_];
        hi = high_[top_];
        passes = passes_[top_];
        --top_;
    }
}

int CKuvSorter::Partition(int lo, int hi, int* left_end, int* right_start) {
    if (FinishOrdered(lo, hi)) return 1;
    // Five samples spread over the range go to lo..lo+4 and are sorted there; their median
    // becomes the pivot at lo and the largest goes to hi, so both scans stop inside the range.
    const int d = hi - lo;
    // With lo 0 and hi 20 the samples are 0, 5, 10, 15 and 20. The range needs at least six
    // positions, so that hi lies outside lo..lo+4 and the swaps below do not disturb samples still
    // to be fetched.
    const int samples[] = {lo, lo + d / 4, lo + d / 2, lo + 3 * d / 4, hi};
    for (int k = 1; k < 5; ++k) Swap(lo + k, samples[k]);
    SortSmall(lo, lo + 4);
    Swap(lo, lo + 2);
    Swap(lo + 4, hi);
    int i = lo;
    int j = hi;
    for (;;) {
        // Both scans also stop at items equal to the pivot, so many equal items are spread over
        // both parts instead of all falling into one.
        do ++i;
        while (Compare(i, lo) < 0);
        do --j;
        while (Compare(lo, j) < 0);
        if (i >= j) break;
        Swap(i, j);
    }
    // j has stopped at an item not above the pivot, so this swap puts the pivot in its final place
    // between the two parts.
    Swap(lo, j);
    *left_end = j - 1;
    *right_start = j + 1;
    return 0;
}

int CKuvSorter::FinishOrdered(int lo, int hi) {
    int direction = 0;
    for (int k = lo; k < hi; ++k) {
        const int r = Compare(k, k + 1);
        // Equal neighbours fit either direction: 5, 3, 3, 1 counts as descending and is reversed
        // below, while 1, 3, 2 is given up at the second pair.
        if (r == 0) continue;
        const int sign = r > 0 ? 1 : -1;
        if (direction == 0) {
            direction = sign;
        } else if (sign != direction) {
            return 0;
        }
    }
    if (direction > 0) {
        for (int a = lo, b = hi; a < b; ++a, --b) Swap(a, b);
    }
    return 1;
}

void CKuvSorter::HeapSort(int lo, int hi) {
    const int count = hi - lo + 1;
    // Heap indexes are relative to lo, with the children of k at 2k + 1 and 2k + 2. For 6 items
    // the last parent is 2, and building goes from there down to 0.
    for (int root = count / 2 - 1; root >= 0; --root) SiftDown(lo, root, count);
    for (int end = count - 1; end > 0; --end) {
        // The largest item moves behind the shrinking heap; `end` is exclusive in SiftDown, so it
        // is not touched again.
        Swap(lo, lo + end);
        SiftDown(lo, 0, end);
    }
}

void CKuvSorter::SiftDown(int lo, int root, int end) {
    for (int child = 2 * root + 1; child < end; child = 2 * root + 1) {
        if (child + 1 < end && Compare(lo + child, lo + child + 1) < 0) ++child;
        if (Compare(lo + root, lo + child) >= 0) return;
        Swap(lo + root, lo + child);
        root = child;
    }
}

int CKuvSorter::RunSort(int mode, int lo, int hi) {
    // hi + 1 stands for no duplicates found; MarkGroups only lowers it.
    int result = hi + 1;
    if (hi < lo || mode == 0) return result;
    for (int first = lo; first <= hi;) {
        int last = hi;
        // NextRun rewrites both bounds, so the next search starts behind the run just sorted.
        if (!NextRun(&first, &last)) break;
        Sort(first, last);
        if (mode != 1 && !MarkGroups(first, last, &result)) return 0x7FFFFFFF;
        first = last + 1;
    }
    return result;
}

int CKuvSorter::MarkGroups(int first, int last, int* duplicate) {
    int start = first;
    for (int k = first; k <= last; ++k) {
        // For 1, 2, 2, 3 at positions 0 to 3 the groups end at 0, 2 and 3, and *duplicate becomes
        // 1.
        if (k < last && Compare(k, k + 1) == 0) continue;
        if (!MarkGroupEnd(start, k)) return 0;
        if (k > start) *duplicate = std::min(*duplicate, start);
        start = k + 1;
    }
    return 1;
}
