// The proxy's handle registries and the process's key counter.
#include "sqldriver/service/ipc/client/handle_registry.h"

#include <atomic>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/service/ipc/client/transport.h"

// Keeps proxy entries in a singly linked list, newest first, under keys drawn from one atomic
// counter that all registries share, so connections, statements and cursors do not get the same
// key. Lookups walk the list from the head, and the destructor and RemoveWhere both free entries
// through Remove. Only the counter is atomic: the list has no lock of its own.
std::int32_t KuvNextHandleKey() {
    static std::atomic<std::int32_t> last{0};
    return ++last;
}

CKuvHandleRegistry::~CKuvHandleRegistry() {
    while (head_) Remove(head_->key);
}

std::int32_t CKuvHandleRegistry::Add() {
    auto* entry = new KuvProxyEntry;
    entry->key = KuvNextHandleKey();
    entry->next = head_;
    head_ = entry;
    return entry->key;
}

int CKuvHandleRegistry::Remove(std::int32_t key) {
    if (key == 0) return 1;
    // Walks the links rather than the entries, so that unlinking the head and unlinking a later
    // entry are the same assignment.
    for (KuvProxyEntry** link = &head_; *link; link = &(*link)->next) {
        if ((*link)->key == key) {
            KuvProxyEntry* entry = *link;
            *link = entry->next;
            delete entry->transport;
            delete entry;
            break;
        }
    }
    return 1;
}

void CKuvHandleRegistry::RemoveWhere(std::int32_t connection_key, std::int32_t statement_key) {
    for (KuvProxyEntry* entry = head_; entry;) {
        // Read before Remove, which deletes the entry and its next pointer with it.
        KuvProxyEntry* next = entry->next;
        // Unset keys are 0, so without the zero tests RemoveWhere(5, 0) would drop not just the
        // entries of connection 5 but also each one that has no statement key.
        if ((connection_key != 0 && entry->connection_key == connection_key) ||
            (statement_key != 0 && entry->statement_key == statement_key)) {
            Remove(entry->key);
        }
        entry = next;
    }
}

KuvProxyEntry* CKuvHandleRegistry::FindOrNull(std::int32_t key) const {
    for (KuvProxyEntry* entry = head_; entry; entry = entry->next) {
        if (entry->key == key && key != 0) return entry;
    }
    return nullptr;
}

KuvProxyEntry& CKuvHandleRegistry::Find(std::int32_t key) const {
    KuvProxyEntry* entry = FindOrNull(key);
    if (!entry) KuvRaise(kKuvErrInvalidArguments);
    return *entry;
}

KuvProxyEntry& CKuvHandleRegistry::At(int index) const {
    KuvProxyEntry* entry = head_;
    for (int i = 0; entry && i < index; ++i) entry = entry->next;
    // A negative index skips the loop and leaves the head selected, so it needs its own test.
    if (!entry || index < 0) KuvRaise(kKuvErrInvalidArguments);
    return *entry;
}

int CKuvHandleRegistry::Count() const {
    int count = 0;
    for (KuvProxyEntry* entry = head_; entry; entry = entry->next) ++count;
    return count;
}
