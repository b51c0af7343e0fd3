// The row pool: chunks on the own heap, linked through their first word.
#include "sqldriver/eval/row_pool.h"

#include <cstring>

#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/raise.h"

namespace {

constexpr int kLinkBytes = sizeof(std::uint8_t*);

std::uint8_t* LinkOf(const std::uint8_t* chunk) {
    std::uint8_t* link = nullptr;
    std::memcpy(&link, chunk, kLinkBytes);
    return link;
}

void SetLink(std::uint8_t* chunk, std::uint8_t* link) {
    std::memcpy(chunk, &link, kLinkBytes);
}

// A chunk of `payload` usable bytes behind its link (40968 when it cannot be had).
std::uint8_t* NewChunk(int payload, std::uint8_t* link) {
    auto* chunk = static_cast<std::uint8_t*>(KuvMemAlloc(kLinkBytes + payload));
    if (!chunk) {
        KuvRaise(kKuvErrInsufficientMemory);
        return nullptr;
    }
    SetLink(chunk, link);
    return chunk;
}

}  // namespace

struct CKuvRowPool::Body : CKuvObject {
    std::uint8_t* chunk = nullptr;  // current chunk, head of the chain
    std::uint8_t* next_free = nullptr;
    int bytes_left = 0;
    int references = 1;

    ~Body() override {
        while (chunk) {
            std::uint8_t* previous = LinkOf(chunk);
            KuvMemFree(chunk);
            chunk = previous;
        }
    }
};

CKuvRowPool::CKuvRowPool() {
    KuvTry([&] { body_ = new Body; });
}

CKuvRowPool::CKuvRowPool(const CKuvRowPool& other) : CKuvObject(other), body_(other.body_) {
    if (body_) ++body_->references;
}

CKuvRowPool::~CKuvRowPool() {
    if (body_ && --body_->references == 0) delete body_;
}

std::uint8_t* CKuvRowPool::Allocate(int n) {
    if (!body_ || n < 0) {
        KuvRaise(kKuvErrInsufficientMemory);
        return nullptr;
    }
    Body& b = *body_;
    if (n > kChunkBytes) {
        // A chunk of its own, linked behind the current one.
        std::uint8_t* own = NewChunk(n, b.chunk ? LinkOf(b.chunk) : nullptr);
        if (!own) return nullptr;
        if (b.chunk) {
            SetLink(b.chunk, own);
        } else {
            b.chunk = own;
            b.next_free = nullptr;
            b.bytes_left = 0;
        }
        return own + kLinkBytes;
    }
    // The first request of a fresh pool is served from its first chunk whatever its size.
    if (!b.next_free || n >= b.bytes_left) {
        std::uint8_t* fresh = NewChunk(kChunkBytes, b.chunk);
        if (!fresh) return nullptr;
        b.chunk = fresh;
        b.next_free = fresh + kLinkBytes;
        b.bytes_left = kChunkBytes;
    }
    std::uint8_t* result = b.next_free;
    b.next_free += n;
    b.bytes_left -= n;
    return result;
}
