// CKuvPtrVector, the row-source vector of an engine statement: at most 256 row sources, owned,
// each named by its index (the row-source index that prepared nodes keep).
#pragma once

#include "sqldriver/runtime/object.h"

class CKuvRowSource;

class CKuvPtrVector : public CKuvObject {
  public:
    static constexpr int kCapacity = 256;

    CKuvPtrVector() = default;
    CKuvPtrVector(const CKuvPtrVector&) = delete;
    CKuvPtrVector& operator=(const CKuvPtrVector&) = delete;
    ~CKuvPtrVector() override;  // deletes the entries

    // Stores `entry` at the next index and returns it; the 257th raises 40968 (and gives -1
    // when no frame is open), the vector keeping its 256 entries.
    int Push(CKuvRowSource* entry);
    CKuvRowSource* Get(int i) const;  // null outside 0..count-1
    int GetCount() const { return count_; }
    // Deletes entry i and stores `entry`: 1, or 0 outside 0..count-1.
    int Replace(int i, CKuvRowSource* entry);
    // Stores `entry` and returns the previous one, undeleted; null outside 0..count-1.
    CKuvRowSource* Exchange(int i, CKuvRowSource* entry);
    // Forgets entry i without deleting it: 1, or 0 outside 0..count-1.
    int Release(int i);
    // Deletes every entry; count 0.
    void DeleteAll();
    // This vector becomes, entry for entry, fresh duplicates of `other`'s row sources (its own
    // entries deleted first): how the row sources of an execution are made from the templates.
    void DuplicateAll(const CKuvPtrVector& other);
    // 1 when an entry is a select row source.
    int HasSelectSource() const;

  private:
    CKuvRowSource* entries_[kCapacity] = {};
    int count_ = 0;
};
