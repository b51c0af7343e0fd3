// The sorter against std::stable_sort of the same keys, over orders that stress quicksort,
// with its comparison counts; the small-range sequence and the run-wise sort's group marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "sqldriver/eval/sorter.h"

namespace {

// A sorter over a vector of ints that counts its comparisons and keeps marks.
class VectorSorter : public CKuvSorter {
  public:
    explicit VectorSorter(std::vector<int> items) : items(std::move(items)) {
        marks.assign(this->items.size(), false);
    }
    int Compare(int a, int b) override {
        ++comparisons;
        return items[a] < items[b] ? -1 : (items[a] > items[b] ? 1 : 0);
    }
    void Swap(int a, int b) override { std::swap(items[a], items[b]); }
    int CompareSwap(int a, int b) override {
        const int r = Compare(a, b);
        if (r > 0) Swap(a, b);
        return r;
    }
    int MarkGroupEnd(int, int last) override {
        marks[last] = true;
        return 1;
    }
    int NextRun(int* first, int* last) override {
        if (*last <= *first) return 0;
        return 1;  // the whole range is one run
    }

    std::vector<int> items;
    std::vector<bool> marks;
    long comparisons = 0;
};

// The adversary that crafts an order against the pivot rule: items start as "gas" and are
// frozen to the next small value only when a comparison needs them, always sparing the item
// that looks like the pivot. The values it ends with are an input on which the same sorter
// partitions as badly as it can.
class AdversarySorter : public VectorSorter {
  public:
    explicit AdversarySorter(int n) : VectorSorter(Identity(n)), values_(n, n), gas_(n) {}
    int Compare(int a, int b) override {
        ++comparisons;
        const int x = items[a], y = items[b];
        if (values_[x] == gas_ && values_[y] == gas_) {
            // Neighbours checked one after another (the ordered-range check) get a rise then
            // a fall, so that the check gives up at once; otherwise the pivot candidate stays
            // unfrozen.
            if (b == a + 1) {
                Freeze(a == last_ ? y : x);
            } else {
                Freeze(x == candidate_ ? x : y);
            }
        }
        last_ = b;
        if (values_[x] == gas_) {
            candidate_ = x;
        } else if (values_[y] == gas_) {
            candidate_ = y;
        }
        return values_[x] < values_[y] ? -1 : (values_[x] > values_[y] ? 1 : 0);
    }
    std::vector<int> Crafted() {
        for (int& value : values_) {
            if (value == gas_) value = solid_++;
        }
        return values_;
    }

  private:
    static std::vector<int> Identity(int n) {
        std::vector<int> items(n);
        for (int i = 0; i < n; ++i) items[i] = i;
        return items;
    }
    void Freeze(int x) { values_[x] = solid_++; }

    std::vector<int> values_;
    int gas_;
    int solid_ = 0;
    int candidate_ = -1;
    int last_ = -1;
};

std::vector<int> Crafted(int n) {
    AdversarySorter adversary(n);
    adversary.Sort(0, n - 1);
    return adversary.Crafted();
}

std::vector<int> Shape(const std::string& name, int n, std::mt19937& random) {
    std::vector<int> items(n);
    for (int i = 0; i < n; ++i) {
        if (name == "random") items[i] = static_cast<int>(random() % 1000000);
        if (name == "ascending") items[i] = i;
        if (name == "descending") items[i] = n - i;
        if (name == "equal") items[i] = 7;
        if (name == "duplicates") items[i] = static_cast<int>(random() % 10);
        if (name == "organ pipe") items[i] = std::min(i, n - 1 - i);
    }
    if (name == "crafted") items = Crafted(n);
    return items;
}

}  // namespace

TEST(SorterTest, SortsEveryShapeLikeStableSortWithinNLogNComparisons) {
    std::mt19937 random(31);
    const int n = 100000;
    const double bound = 4.0 * n * std::log2(n);
    for (const std::string name : {"random", "ascending", "descending", "equal", "duplicates",
                                   "organ pipe", "crafted"}) {
        SCOPED_TRACE(name);
        VectorSorter sorter(Shape(name, n, random));
        std::vector<int> expected = sorter.items;
        std::stable_sort(expected.begin(), expected.end());
        ASSERT_EQ(sorter.Sort(0, n - 1), 1);
        EXPECT_EQ(sorter.items, expected);
        EXPECT_LE(sorter.comparisons, bound);
        if (name == "ascending" || name == "descending" || name == "equal") {
            EXPECT_LE(sorter.comparisons, 1.5 * n);
        }
    }
}

TEST(SorterTest, TheCraftedOrderCostsMoreThanRandomButStaysNLogN) {
    std::mt19937 random(5);
    const int n = 20000;
    VectorSorter crafted(Crafted(n));
    VectorSorter plain(Shape("random", n, random));
    crafted.Sort(0, n - 1);
    plain.Sort(0, n - 1);
    EXPECT_TRUE(std::is_sorted(crafted.items.begin(), crafted.items.end()));
    EXPECT_GT(crafted.comparisons, 2 * plain.comparisons);
    EXPECT_LE(crafted.comparisons, 4.0 * n * std::log2(n));
}

TEST(SorterTest, SmallRangesAndEmptyRanges) {
    // Every permutation of up to five items (with repeats) sorts through the small sequence.
    for (int size = 1; size <= 5; ++size) {
        std::vector<int> items(size);
        for (int code = 0; code < std::pow(size, size); ++code) {
            int c = code;
            for (int& item : items) {
                item = c % size;
                c /= size;
            }
            VectorSorter sorter(items);
            EXPECT_EQ(sorter.Sort(0, size - 1), 1);
            std::vector<int> expected = items;
            std::sort(expected.begin(), expected.end());
            ASSERT_EQ(sorter.items, expected);
        }
    }
    VectorSorter one({4});
    EXPECT_EQ(one.Sort(0, 0), 1);
    EXPECT_EQ(one.comparisons, 0);
    EXPECT_EQ(one.Sort(1, 0), 0);
    EXPECT_EQ(one.SortSmall(0, 5), 5);
}

TEST(SorterTest, RunSortMarksTheGroupsAndAnswersTheFirstDuplicate) {
    VectorSorter repeated({3, 1, 3, 2, 1});
    EXPECT_EQ(repeated.RunSort(4, 0, 4), 0);
    EXPECT_EQ(repeated.items, (std::vector<int>{1, 1, 2, 3, 3}));
    EXPECT_EQ(repeated.marks, (std::vector<bool>{false, true, true, false, true}));

    VectorSorter distinct({2, 3, 1});
    EXPECT_EQ(distinct.RunSort(4, 0, 2), 3);
    EXPECT_EQ(distinct.marks, (std::vector<bool>{true, true, true}));

    VectorSorter sorted_only({2, 1, 1});
    EXPECT_EQ(sorted_only.RunSort(1, 0, 2), 3);
    EXPECT_EQ(sorted_only.marks, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(sorted_only.RunSort(0, 0, 2), 3);
}
