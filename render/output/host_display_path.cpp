// The host display path: each request is packed into the queue of the host's shared display
// request buffer and handed to the host's configured display driver (entry 116), whose reply
// comes back into the request block.
//
// Queue area of the buffer (little-endian): 4134 bytes queued, 4136 second counter, 4138
// capacity, packets from 4142. A packet is a size word (counting itself and the request bytes,
// rounded up to even) followed by the leading bytes of the request; a pad byte is zero.
#include <algorithm>
#include <cstring>

#include "platform/endian.h"
#include "render/frame/rnd.h"
#include "render/output/rout.h"

namespace {
constexpr std::size_t kQueuedAt = 4134;
constexpr std::size_t kSecondCounterAt = 4136;
constexpr std::size_t kCapacityAt = 4138;
constexpr std::size_t kPacketsAt = 4142;
constexpr int kFlushReserve = 500;

void empty_queue(unsigned char* buffer) {
    qel_displayflush();
    platform::store_le16(buffer + kQueuedAt, 0);
    platform::store_le16(buffer + kSecondCounterAt, 0);
}
}  // namespace

int hostdrv_request_length(int opcode) {
    switch (opcode) {
        case DRQ_RELEASE_VIEWPORT:
            return 6;
        case DRQ_QUERY_DISPLAY:
            return 118;
        case DRQ_PALETTE_HANDLE:
            return 10;
        case DRQ_OPEN:
        case DRQ_SIZE:
            return 86;
        case DRQ_BEGIN_IMAGE:
            return 4;
        case DRQ_END_IMAGE:
        case DRQ_RELEASE:
        case DRQ_END_VIEWPORT:
            return 2;
        case DRQ_PALETTE_BEGIN:
        case DRQ_PALETTE_SET:
        case DRQ_PALETTE_END:
        case DRQ_PALETTE_GET:
            return 12;
        case DRQ_POLYGON:
            return 50;
        case 2012:
        case DRQ_INFO:
            return 52;
        case 2013:
            return 182;
        default:
            return -1;
    }
}

int hostdrv_request(unsigned char* request) {
    const int opcode = drq_word(request, 0);
    int length = hostdrv_request_length(opcode);
    if (opcode == DRQ_WRITE_LINE || opcode == DRQ_READ_LINE) {
        const int count = std::max<int>(0, drq_word(request, 10));
        length = static_cast<int>(kDeviceDataAt) +
                 std::min(count, static_cast<int>(kDeviceDataSize));
    }
    if (length > 0) {
        hostdrv_queue(request, length, true);
    }
    return 0;
}

void hostdrv_queue(unsigned char* request, int length, bool reply) {
    auto* buffer = static_cast<unsigned char*>(rst_state().display_buffer);
    if (buffer == nullptr || length <= 0 || length > static_cast<int>(kDeviceRequestSize)) {
        return;
    }
    const int size = (length + 2 + 1) & ~1;
    const int capacity = static_cast<std::int16_t>(platform::load_le16(buffer + kCapacityAt));
    int queued = static_cast<std::int16_t>(platform::load_le16(buffer + kQueuedAt));
    if (queued < 0 || queued + size + kFlushReserve >= capacity) {
        empty_queue(buffer);
        queued = 0;
    }
    if (size > capacity) {
        return;  // a queue that cannot hold the packet at all
    }
    unsigned char* packet = buffer + kPacketsAt + queued;
    platform::store_le16(packet, static_cast<std::uint16_t>(size));
    std::memcpy(packet + 2, request, static_cast<std::size_t>(length));
    if (size != length + 2) {
        packet[2 + length] = 0;
    }
    platform::store_le16(buffer + kQueuedAt, static_cast<std::uint16_t>(queued + size));
    if (reply) {
        empty_queue(buffer);
        std::memcpy(request, packet + 2, static_cast<std::size_t>(length));
    }
}
