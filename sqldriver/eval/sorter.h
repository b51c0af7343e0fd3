// CKuvSorter, an in-place sorter over positions that never touches the items itself: it calls
// five item operations that a derived class implements (the result table, temp_table.h).
//
// Sort is a quicksort over a fixed stack of 31 pending ranges, the smaller part first. Each
// partition pass first checks whether the range is already ordered (either direction) or all
// equal, which takes one comparison per item and leaves the range finished; otherwise it
// partitions around the median of three. A range still unfinished after 2 log2 n passes is
// finished by heap sort through the same operations, so the sort stays n log n whatever the
// order of the input. The sort is not stable.
//
// RunSort sorts every run of a range (the derived class says where runs end) and, in grouping
// mode, marks the end of every group of equal items.
#pragma once

class CKuvSorter {
  public:
    static constexpr int kStackSize = 31;

    CKuvSorter();
    CKuvSorter(const CKuvSorter&) = delete;
    CKuvSorter& operator=(const CKuvSorter&) = delete;
    virtual ~CKuvSorter();

    // Negative, 0 or positive as item a is below, equal to or above item b.
    virtual int Compare(int a, int b) = 0;
    virtual void Swap(int a, int b);
    // Compare, then Swap when the result is positive; the result.
    virtual int CompareSwap(int a, int b);
    // Records that a group or run ends at `last`: 1, or 0 when marking is not possible.
    virtual int MarkGroupEnd(int first, int last);
    // The next run at or after `first`, at most up to `last`: 1 with its bounds, 0 when none.
    virtual int NextRun(int* first, int* last);

    // Sorts lo..hi ascending: 0 without a stack or for an empty range, else 1.
    int Sort(int lo, int hi);
    // Sorts a range of two to five positions; returns hi - lo (other ranges are left alone).
    int SortSmall(int lo, int hi);
    // Sorts the runs of lo..hi; any mode but 1 also marks every group of equal items. hi + 1,
    // or in grouping mode the start of the first group of two or more items; 0x7FFFFFFF when
    // a mark could not be set; nothing happens for mode 0 or hi < lo.
    int RunSort(int mode, int lo, int hi);

  private:
    // One pass over lo..hi (more than five positions): the range is left as a left part
    // lo..*left_end, a finished middle zone and a right part *right_start..hi (a part may be
    // empty). 1 when the whole range came out finished.
    int Partition(int lo, int hi, int* left_end, int* right_start);
    // 1 when lo..hi was ordered (ascending, descending or all equal) and is now ascending.
    int FinishOrdered(int lo, int hi);
    void HeapSort(int lo, int hi);
    void SiftDown(int lo, int root, int end);
    // Marks the groups of equal items of the sorted run first..last; the start of the first
    // group of two or more in *duplicate (when below it); 0 when a mark failed.
    int MarkGroups(int first, int last, int* duplicate);

    int top_ = -1;
    int* low_ = nullptr;
    int* high_ = nullptr;
    int* passes_ = nullptr;  // partition passes already spent on each pending range
};
