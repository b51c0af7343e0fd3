// CKuvHandleRegistry, one of the client proxy's three registries (connections, statements,
// cursors): the keys the proxy hands out, each with the transport to use and the handle that
// the server returned. Keys come from one counter of the whole process (KuvNextHandleKey),
// from 1; 0 is never a key. A statement entry remembers its connection's key, a cursor entry
// its connection's and its statement's, so that freeing one drops what belongs to it.
#pragma once

#include <cstdint>

#include "sqldriver/runtime/object.h"

class CKuvTransport;

struct KuvProxyEntry {
    KuvProxyEntry* next = nullptr;
    CKuvTransport* transport = nullptr;  // owned: deleted with the entry
    std::int32_t key = 0;
    std::int32_t connection_key = 0;  // statements and cursors: their connection's key
    std::int32_t statement_key = 0;   // cursors: their statement's key
    std::uint32_t server_handle = 0;  // the handle in the server's reply

    static void* operator new(std::size_t size) { return CKuvObject::operator new(size); }
    static void operator delete(void* pointer) { CKuvObject::operator delete(pointer); }
};

// The next key of the process; taking one is one indivisible step.
std::int32_t KuvNextHandleKey();

class CKuvHandleRegistry : public CKuvObject {
  public:
    CKuvHandleRegistry() = default;
    CKuvHandleRegistry(const CKuvHandleRegistry&) = delete;
    CKuvHandleRegistry& operator=(const CKuvHandleRegistry&) = delete;
    ~CKuvHandleRegistry() override;  // removes every entry

    // A new empty entry at the head with the next key; returns the key.
    std::int32_t Add();
    // Unlinks the entry of `key` and deletes its transport; 0 or an unknown key does nothing.
    int Remove(std::int32_t key);
    // Removes every entry whose connection key is `connection_key` or whose statement key is
    // `statement_key`; 0 matches nothing.
    void RemoveWhere(std::int32_t connection_key, std::int32_t statement_key);
    // The entry of `key`; 40971 when there is none.
    KuvProxyEntry& Find(std::int32_t key) const;
    KuvProxyEntry* FindOrNull(std::int32_t key) const;
    int Contains(std::int32_t key) const { return FindOrNull(key) != nullptr; }
    // The index-th entry from the head (newest first); 40971 past the end.
    KuvProxyEntry& At(int index) const;
    int Count() const;

  private:
    KuvProxyEntry* head_ = nullptr;
};
