// CKuvRowPool, the reference-counted arena that holds the packed rows of result tables. A copy
// of the handle shares the body; the last handle frees every chunk.
//
// Rows are carved one after another out of chunks of 61,436 usable bytes, without headers: a
// request is served from the current chunk while it is below what is left, else a new chunk
// starts and the rest of the old one is abandoned. A request larger than a chunk gets a chunk
// of its own, and the current chunk stays current.
#pragma once

#include <cstdint>

#include "sqldriver/runtime/object.h"

class CKuvRowPool : public CKuvObject {
  public:
    static constexpr int kChunkBytes = 61436;

    CKuvRowPool();  // a new body; none when it cannot be had
    CKuvRowPool(const CKuvRowPool& other);
    CKuvRowPool& operator=(const CKuvRowPool&) = delete;
    ~CKuvRowPool() override;

    // `n` bytes (n even keeps every row address even); 40968 without a body or a chunk.
    std::uint8_t* Allocate(int n);
    int HasBody() const { return body_ != nullptr; }

  private:
    struct Body;
    Body* body_ = nullptr;
};
