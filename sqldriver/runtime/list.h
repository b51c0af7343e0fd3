// CKuvList, the driver's one container: a singly linked list of CKuvObject pointers that owns
// its objects, with one iteration cursor.
//
// Removing, truncating, replacing and clearing delete the objects (the Detach forms and PutAt
// do not). Indexes count from 0; every operation that changes the links resets the cursor.
// Entries may hold null. Misses return 0 or null; only the heap raises (40968).
#pragma once

#include "sqldriver/runtime/object.h"

class CKuvList : public CKuvObject {
  public:
    CKuvList() = default;
    CKuvList(const CKuvList&) = delete;
    CKuvList& operator=(const CKuvList&) = delete;
    ~CKuvList() override;

    // A new list of the entries' clones (null for a null entry), owned by the caller.
    CKuvList* Clone() const override;
    // Deletes every object and entry.
    void Clear() override;

    int AddHead(CKuvObject* object);  // 1, or 0 when no entry can be had
    int AddTail(CKuvObject* object);

    CKuvObject* First();
    CKuvObject* Last();
    CKuvObject* Next();        // null at the end or before First
    CKuvObject* GetAt(int i);  // null past the end (cursor unchanged)
    int Count() const;

    int Remove(CKuvObject* object);  // the first entry holding it
    int RemoveAt(int i);
    int RemoveHead();
    int RemoveTail();
    int Detach(CKuvObject* object);
    int DetachAt(int i);
    int DetachHead();
    int DetachTail();
    // Ends the list before entry i (deleting, or only unlinking, the objects from i on).
    int Truncate(int i);
    int TruncateDetach(int i);
    int ReplaceAt(int i, CKuvObject* object);  // deletes the old object
    int PutAt(int i, CKuvObject* object);      // keeps the old object
    // Frees every entry, deletes no object.
    void DetachAll();

  private:
    struct Entry {
        Entry* next;
        CKuvObject* object;
    };
    Entry* EntryAt(int i) const;
    // Unlinks `entry` (behind `before`, null for the head) and frees it; returns its object.
    CKuvObject* Unlink(Entry* before, Entry* entry);
    int UnlinkFirstHolding(CKuvObject* object, bool destroy);
    int UnlinkAt(int i, bool destroy);
    int Cut(int i, bool destroy);

    Entry* head_ = nullptr;
    Entry* tail_ = nullptr;
    Entry* cursor_ = nullptr;
};
