// CKuvList: entries on the own heap, owning removal and the detaching forms.
#include "sqldriver/runtime/list.h"

#include "sqldriver/runtime/heap.h"

// Keeps a singly linked chain of entries taken from the own heap, each pointing to an object or
// null. Single removals end in Unlink and removals of a whole tail in Cut; a destroy flag
// separates the deleting forms from the detaching ones. Both, like the two Add methods, keep head_
// and tail_ in step and drop the cursor, so an iteration has to be restarted after the links
// change.
CKuvList::~CKuvList() {
    Clear();
}

CKuvList* CKuvList::Clone() const {
    auto* copy = new CKuvList();
    for (Entry* entry = head_; entry; entry = entry->next) {
        // A null entry stays null, and an object whose class keeps the root's Clone also becomes a
        // null entry, so positions match the source list.
        copy->AddTail(entry->object ? entry->object->Clone() : nullptr);
    }
    return copy;
}

void CKuvList::Clear() {
    Cut(0, true);
}

int CKuvList::AddHead(CKuvObject* object) {
    auto* entry = static_cast<Entry*>(KuvMemAlloc(sizeof(Entry)));
    // On failure the list is unchanged and the object still belongs to the caller.
    if (!entry) return 0;
    *entry = Entry{head_, object};
    head_ = entry;
    if (!tail_) tail_ = entry;
    cursor_ = nullptr;
    return 1;
}

int CKuvList::AddTail(CKuvObject* object) {
    auto* entry = static_cast<Entry*>(KuvMemAlloc(sizeof(Entry)));
    if (!entry) return 0;
    *entry = Entry{nullptr, object};
    if (tail_)
        tail_->next = entry;
    else
        head_ = entry;
    tail_ = entry;
    cursor_ = nullptr;
    return 1;
}

CKuvObject* CKuvList::First() {
    cursor_ = head_;
    return cursor_ ? cursor_->object : nullptr;
}

CKuvObject* CKuvList::Last() {
    cursor_ = tail_;
    return cursor_ ? cursor_->object : nullptr;
}

// Null does not prove the end, since an entry may hold null; use Count to bound a walk over such
// lists.
CKuvObject* CKuvList::Next() {
    if (!cursor_) return nullptr;
    cursor_ = cursor_->next;
    return cursor_ ? cursor_->object : nullptr;
}

CKuvList::Entry* CKuvList::EntryAt(int i) const {
    Entry* entry = i < 0 ? nullptr : head_;
    for (; entry && i > 0; --i) entry = entry->next;
    return entry;
}

CKuvObject* CKuvList::GetAt(int i) {
    Entry* entry = EntryAt(i);
    if (!entry) return nullptr;
    cursor_ = entry;
    return entry->object;
}

int CKuvList::Count() const {
    int count = 0;
    for (Entry* entry = head_; entry; entry = entry->next) ++count;
    return count;
}

// `before` must be the direct predecessor. Removing the only entry leaves head_ and tail_ both
// null.
CKuvObject* CKuvList::Unlink(Entry* before, Entry* entry) {
    if (before)
        before->next = entry->next;
    else
        head_ = entry->next;
    if (tail_ == entry) tail_ = before;
    cursor_ = nullptr;
    CKuvObject* object = entry->object;
    KuvMemFree(entry);
    return object;
}

int CKuvList::UnlinkFirstHolding(CKuvObject* object, bool destroy) {
    Entry* before = nullptr;
    for (Entry* entry = head_; entry; before = entry, entry = entry->next) {
        if (entry->object != object) continue;
        CKuvObject* unlinked = Unlink(before, entry);
        if (destroy) delete unlinked;
        // The entry is freed by now, so the loop must not go on to read its next pointer.
        return 1;
    }
    return 0;
}

int CKuvList::UnlinkAt(int i, bool destroy) {
    Entry* entry = EntryAt(i);
    if (!entry) return 0;
    CKuvObject* unlinked = Unlink(i > 0 ? EntryAt(i - 1) : nullptr, entry);
    if (destroy) delete unlinked;
    return 1;
}

int CKuvList::Remove(CKuvObject* object) {
    return UnlinkFirstHolding(object, true);
}
int CKuvList::RemoveAt(int i) {
    return UnlinkAt(i, true);
}
int CKuvList::RemoveHead() {
    return UnlinkAt(0, true);
}
int CKuvList::RemoveTail() {
    return tail_ ? UnlinkAt(Count() - 1, true) : 0;
}
int CKuvList::Detach(CKuvObject* object) {
    return UnlinkFirstHolding(object, false);
}
int CKuvList::DetachAt(int i) {
    return UnlinkAt(i, false);
}
int CKuvList::DetachHead() {
    return UnlinkAt(0, false);
}
int CKuvList::DetachTail() {
    return tail_ ? UnlinkAt(Count() - 1, false) : 0;
}

int CKuvList::Cut(int i, bool destroy) {
    Entry* entry = EntryAt(i);
    if (!entry) return 0;
    // With five entries and i = 2, entry 1 becomes the tail and entries 2 to 4 are freed. The list
    // is closed before any object is deleted, so a destructor never sees a half-freed chain.
    Entry* before = i > 0 ? EntryAt(i - 1) : nullptr;
    if (before)
        before->next = nullptr;
    else
        head_ = nullptr;
    tail_ = before;
    cursor_ = nullptr;
    while (entry) {
        Entry* next = entry->next;
        if (destroy) delete entry->object;
        KuvMemFree(entry);
        entry = next;
    }
    return 1;
}

int CKuvList::Truncate(int i) {
    return Cut(i, true);
}
int CKuvList::TruncateDetach(int i) {
    return Cut(i, false);
}

// The links and the cursor stay as they are. `object` must not be the one already held, because
// that one is deleted first.
int CKuvList::ReplaceAt(int i, CKuvObject* object) {
    Entry* entry = EntryAt(i);
    if (!entry) return 0;
    delete entry->object;
    entry->object = object;
    return 1;
}

int CKuvList::PutAt(int i, CKuvObject* object) {
    Entry* entry = EntryAt(i);
    if (!entry) return 0;
    entry->object = object;
    return 1;
}

void CKuvList::DetachAll() {
    Cut(0, false);
}
