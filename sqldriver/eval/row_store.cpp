// The row directory, its pages on the own heap.
#include "sqldriver/eval/row_store.h"

#include <cstring>

#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/raise.h"

std::uintptr_t* CKuvRowStore::NewPage() {
    auto* page = static_cast<std::uintptr_t*>(KuvMemCalloc(kPageRows, sizeof(std::uintptr_t)));
    if (!page) KuvRaise(kKuvErrInsufficientMemory);
    return page;
}

CKuvRowStore::CKuvRowStore() {
    directory_ = static_cast<std::uintptr_t**>(
        KuvMemCalloc(kFirstDirectorySlots, sizeof(std::uintptr_t*)));
    if (!directory_) {
        KuvRaise(kKuvErrInsufficientMemory);
        return;
    }
    directory_slots_ = kFirstDirectorySlots;
    directory_[0] = NewPage();
}

// Starts from the default constructor so that page 0 exists before the first Append. Only
// addresses are copied: both stores point at the same packed rows, whose memory must outlive both.
// Append strips the mark bit, so marks are set again one by one.
CKuvRowStore::CKuvRowStore(const CKuvRowStore& other) : CKuvRowStore() {
    for (int i = 0; i < other.count_; ++i) {
        Append(other.RowAt(i));
        if (other.IsMarked(i)) SetMark(i);
    }
    current = other.current;
}

// Frees the pages and the directory; the rows they point to belong elsewhere.
CKuvRowStore::~CKuvRowStore() {
    if (!directory_) return;
    for (int page = 0; page <= last_page_; ++page) KuvMemFree(directory_[page]);
    KuvMemFree(directory_);
}

void CKuvRowStore::Append(std::uint8_t* row) {
    if (!directory_ || !directory_[0]) {
        KuvRaise(kKuvErrInsufficientMemory);
        return;
    }
    // Row 1024 is the first to need a second page: it goes to directory_[1], slot 0, matching 1024
    // >> 10 and 1024 & 0x3FF. The counters move only once the page exists, so a failed allocation
    // leaves the stored rows as they were.
    if (rows_in_last_page_ == kPageRows) {
        if (last_page_ + 1 == directory_slots_) {
            const int slots = directory_slots_ + 1;
            auto** grown =
                static_cast<std::uintptr_t**>(KuvMemCalloc(slots, sizeof(std::uintptr_t*)));
            if (!grown) {
                KuvRaise(kKuvErrInsufficientMemory);
                return;
            }
            std::memcpy(grown, directory_, sizeof(std::uintptr_t*) * directory_slots_);
            KuvMemFree(directory_);
            directory_ = grown;
            directory_slots_ = slots;
        }
        std::uintptr_t* page = NewPage();
        if (!page) return;
        directory_[++last_page_] = page;
        rows_in_last_page_ = 0;
    }
    directory_[last_page_][rows_in_last_page_++] =
        reinterpret_cast<std::uintptr_t>(row) & ~std::uintptr_t{1};
    ++count_;
}

void CKuvRowStore::ClearAllMarks() {
    for (int i = 0; i < count_; ++i) ClearMark(i);
}

// Exclusive-or over all bits but bit 0 swaps the addresses in place. With x = 0x1001 and y =
// 0x2000, rows is 0x3000, giving x = 0x2001 and y = 0x1000: the mark stays at its position. Equal
// positions give 0 and change nothing.
void CKuvRowStore::SwapRows(int a, int b) {
    std::uintptr_t& x = Slot(a);
    std::uintptr_t& y = Slot(b);
    const std::uintptr_t rows = (x ^ y) & ~std::uintptr_t{1};
    x ^= rows;
    y ^= rows;
}
