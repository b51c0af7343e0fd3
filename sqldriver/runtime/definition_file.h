// Finding and opening the definition file of a character set or a collation: its file name is
// the value of the key of its name in a section of kuv.ini, and the file is found along the
// driver's search order.
#pragma once

#include <cstring>
#include <mutex>

#include "platform/case_blind.h"
#include "sqldriver/runtime/error_codes.h"
#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/message_units.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/xmx_reader.h"

class CKuvProfile;

// The longest name a set or collation may have (they keep it in 32 bytes).
inline constexpr int kKuvDefinitionNameLength = 31;

// How one kind of definition file reports its failures.
struct KuvDefinitionKind {
    const char* section;      // of kuv.ini: "Character Sets" or "Collations"
    EKuvErrorCode undefined;  // the name has no key (or is longer than 31 characters)
    EKuvErrorCode not_found;  // the file is not found along the search order
    EKuvErrorCode invalid;    // the file's content is malformed
    void (*report)(EKuvErrorCode code, const char* name);  // records a condition
};

// Opens the definition file of `name` with `reader`, reading the key through `profile` (null:
// a CKuvConfig made for the call and deleted again). A missing key reports and raises
// kind.undefined with the name; a file not found reports and raises kind.not_found with the
// file name (its first 250 characters); the reader's failures are raised as they come.
void KuvOpenDefinitionFile(CKuvXmxReader& reader, const KuvDefinitionKind& kind, const char* name,
                           CKuvProfile* profile);

// Reports and raises kind.invalid for the file of `name`.
void KuvRaiseInvalidDefinition(const KuvDefinitionKind& kind, const char* name);

// Reads the definition of `name` into a new zero-filled T from the driver's heap, whose `name`
// field receives the name: opens the file (KuvOpenDefinitionFile), then `read`(cursor, T*) with
// a cursor at message 3 of group 1. On any raise, `free`(T*) releases what was built (the
// reader closes itself) and the code is raised again; null when that raise returns.
template <class T, class Read>
T* KuvReadDefinition(const KuvDefinitionKind& kind, const char* name, CKuvProfile* profile,
                     Read&& read, void (*free)(T*)) {
    constexpr int kGroup = 1, kFirstMessage = 3;
    CKuvXmxReader reader;
    T* built = nullptr;
    const int done = KuvTry([&] {
        KuvOpenDefinitionFile(reader, kind, name, profile);
        built = static_cast<T*>(KuvMemAlloc(sizeof(T)));
        std::strcpy(built->name, name);  // KuvOpenDefinitionFile refuses longer names
        CKuvMessageCursor cursor(reader, kGroup, kFirstMessage);
        read(cursor, built);
    });
    if (done) return built;
    free(built);
    KuvRaise(KuvErrorCode());
    return nullptr;
}

// The entry named `name` (case-blind in ASCII) of a registry list linked through `next`, or
// null; the caller holds the registry's lock.
template <class T>
T* KuvFindNamed(T* list, const char* name) {
    for (T* entry = list; entry; entry = entry->next) {
        if (platform::equal_case_blind(name, entry->name)) return entry;
    }
    return nullptr;
}

// The entry `name` of a registry list guarded by `lock`, or else the one `read` makes of its
// definition file, linked at the list's head; null when reading raised and the raise returned.
// The file is read outside the lock, since reading reports conditions through the message
// file, whose reader takes locks of its own; when another thread linked the name meanwhile,
// its entry is kept and ours freed.
template <class T>
T* KuvFindOrRead(std::mutex& lock, T*& list, const char* name, CKuvProfile* profile,
                 T* (*read)(const char*, CKuvProfile*), void (*free)(T*)) {
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (T* entry = KuvFindNamed(list, name)) return entry;
    }
    T* made = read(name, profile);
    if (!made) return nullptr;
    const std::lock_guard<std::mutex> hold(lock);
    if (T* entry = KuvFindNamed(list, name)) {
        free(made);
        return entry;
    }
    made->next = list;
    list = made;
    return made;
}

// Frees every entry of a registry list with `free`; the list is empty then.
template <class T>
void KuvFreeAll(T*& list, void (*free)(T*)) {
    while (T* entry = list) {
        list = entry->next;
        free(entry);
    }
}
