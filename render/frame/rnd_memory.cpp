// The library's memory: every block comes from the host's heap through the host table.
#include <cstring>

#include "platform/endian.h"
#include "render/frame/rnd.h"

namespace {
constexpr std::size_t kMemoryStatusSize = 32;
constexpr std::size_t kAvailablePhysicalAt = 12;  // 32-bit available-memory words of the block
constexpr std::size_t kAvailablePagingAt = 20;
}  // namespace

// When the heap has no room this returns null only if quiet_alloc is set; otherwise rnd_fatalf
// ends by throwing RndUnwind. The message text is itself the printf format, so its conversion must
// fit an unsigned long.
void* rnd_alloc(std::size_t size) {
    void* block = qel_malloc(size);
    if (block == nullptr && !rnd_flags().quiet_alloc) {
        rnd_fatalf(rnd_message(93, 1), static_cast<unsigned long>(size));
    }
    return block;
}

void* rnd_alloc_if_room(std::size_t size) {
    unsigned char status[kMemoryStatusSize] = {};
    // The block's first word must carry its own size before the host fills it.
    platform::store_le32(status, kMemoryStatusSize);
    qel_memstatus(status);
    // Widened to 64 bits first, so the sum of two 32-bit words cannot wrap.
    const std::uint64_t available =
        std::uint64_t{platform::load_le32(status + kAvailablePhysicalAt)} +
        platform::load_le32(status + kAvailablePagingAt);
    if (available < size) {
        return nullptr;
    }
    return rnd_alloc(size);
}

void rnd_free(void* block) {
    qel_free(block);
}

// The pointer is cleared, so a second call does nothing.
void rnd_free_ptr(void** block) {
    if (*block != nullptr) {
        rnd_free(*block);
        *block = nullptr;
    }
}

// The copy is the caller's to release with rnd_free.
char* rnd_strdup(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    const std::size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(rnd_alloc(size));
    if (copy != nullptr) {
        std::memcpy(copy, text, size);
    }
    return copy;
}
