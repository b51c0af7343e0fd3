// QMRK_STRLSORT: sorts a list of strings by the class words of the message file's character
// table.
#include <algorithm>
#include <memory>
#include <new>

#include "hostlink/qel.h"
#include "programs/tavrel/tvr_program.h"
#include "programs/tavrel/tvr_strings.h"
#include "programs/tavrel/tvr_support.h"

namespace {

constexpr int kNotAListOfStrings = 1;
constexpr int kNoMemory = 2;

// The string pointers of one call. It keeps its room from call to call and grows by 32 entries
// whenever it is full.
class SortBuffer {
  public:
    static constexpr int kStep = 32;

    void clear() { count_ = 0; }
    // False when the buffer is full and cannot grow.
    bool append(char* text) {
        if (count_ == capacity_) {
            std::unique_ptr<char*[]> grown(new (std::nothrow) char*[capacity_ + kStep]);
            if (!grown) return false;
            std::copy(entries_.get(), entries_.get() + count_, grown.get());
            entries_ = std::move(grown);
            capacity_ += kStep;
        }
        entries_[count_++] = text;
        return true;
    }
    char** begin() { return entries_.get(); }
    char** end() { return entries_.get() + count_; }
    int count() const { return count_; }
    int capacity() const { return capacity_; }

  private:
    std::unique_ptr<char*[]> entries_;
    int count_ = 0;
    int capacity_ = 0;
};

SortBuffer sort_buffer;

// The answer to anything but a list of strings.
int refuse() {
    qel_showtext(tvr_text(kTvrSortModule, kNotAListOfStrings));
    qel_retnil();
    return 1;
}

}  // namespace

int tvr_strlsort() {
    sort_buffer.clear();
    QelItem* begin = qel_callargs();
    if (begin == nullptr || begin->type != RV_LISTBEGIN) return refuse();
    QelItem* last = nullptr;
    for (QelItem* item = begin->next; item != nullptr && item->type != RV_LISTEND;
         item = item->next) {
        if (item->type != RV_STRING) return refuse();
        if (!sort_buffer.append(item->value.string)) {
            qel_printf(tvr_text(kTvrSortModule, kNoMemory), sort_buffer.count() + 1);
            qel_retnil();
            return 1;
        }
        last = item;
    }
    if (last == nullptr) {
        qel_retnil();  // an empty list
        return 1;
    }
    std::sort(sort_buffer.begin(), sort_buffer.end(), tvr_class_sorts_before);
    char** sorted = sort_buffer.begin();
    for (QelItem* item = begin->next; item != last->next; item = item->next) {
        item->value.string = *sorted++;
    }
    // The strings alone are the answer: the list is cut after the last one while it is sent.
    QelItem* const after = last->next;
    last->next = nullptr;
    qel_retlist(begin->next);
    last->next = after;
    return 1;
}

int tvr_strlsort_capacity() {
    return sort_buffer.capacity();
}
