// A result list built piece by piece from qel_buildlist lists, released at the end of its
// scope; the first piece that could not be built marks it failed.
#pragma once

#include "hostlink/qel.h"

class TvrItemChain {
  public:
    TvrItemChain() = default;
    TvrItemChain(const TvrItemChain&) = delete;
    TvrItemChain& operator=(const TvrItemChain&) = delete;
    ~TvrItemChain() { qel_freelist(head_); }

    // Appends `items` (a list of one or more), or marks the chain failed for null.
    void add(QelItem* items) {
        if (items == nullptr) {
            failed_ = true;
            return;
        }
        if (head_ == nullptr) {
            head_ = items;
        } else {
            tail_->next = items;
        }
        for (tail_ = items; tail_->next != nullptr;) tail_ = tail_->next;
    }

    const QelItem* head() const { return head_; }

    // Hands the list over to the caller, leaving the chain empty.
    QelItem* release() {
        QelItem* items = head_;
        head_ = tail_ = nullptr;
        return items;
    }
    bool failed() const { return failed_ || head_ == nullptr; }

  private:
    QelItem* head_ = nullptr;
    QelItem* tail_ = nullptr;
    bool failed_ = false;
};
