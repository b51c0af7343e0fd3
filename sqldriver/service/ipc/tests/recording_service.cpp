// The recording service of the channel's tests.
#include "sqldriver/service/ipc/tests/recording_service.h"

#include "platform/thread.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/driver/request_protocol.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "testing/wait_until.h"

namespace {

// Keeps one process-wide record of requests and of service starts and ends, guarded by a single
// mutex because services may run on several threads. Serve reads a request into a RecordedRequest,
// stores it, and only then builds the reply, so a client that has its answer finds the request in
// the record. Tests read copies through the static methods and call Reset between tests.
std::mutex lock;
std::vector<RecordedRequest> requests;
int initialized = 0;
int terminated = 0;

}  // namespace

RecordingService::~RecordingService() = default;

void RecordingService::Initialize() {
    std::lock_guard guard(lock);
    ++initialized;
}

void RecordingService::Terminate() {
    std::lock_guard guard(lock);
    ++terminated;
}

const std::uint8_t* RecordingService::Serve(std::uint8_t* request, std::size_t request_size,
                                            std::uint8_t* reply, std::size_t reply_size,
                                            std::int32_t type) {
    RecordedRequest seen;
    seen.type = type;
    seen.thread = platform::current_thread_id();
    CKuvPacket packet;
    packet.Attach(request, request_size);
    packet.Next();  // items 0 and 3
    packet.Next();
    for (std::uint16_t id = packet.Next(); id != kKuvPacketEnd; id = packet.Next()) {
        seen.ids.push_back(id);
        if (id == 11) {
            std::int32_t value = 0;
            packet.GetLong(&value);
            seen.handle = static_cast<std::uint32_t>(value);
        }
        // Only the value's length tells the two forms of item 12 apart: exactly 4 bytes are read
        // as a number, any other length as text.
        if (id == 12 && packet.ValueLength() != 4) {
            const CKuvUcStr text = packet.GetUcStr();
            seen.text.assign(text.Data(), text.Length());
        } else if (id == 12) {
            std::int32_t value = 0;
            packet.GetLong(&value);
            seen.second = static_cast<std::uint32_t>(value);
        }
    }
    {
        // Held for the append alone, so parsing one request does not hold up other services.
        std::lock_guard guard(lock);
        requests.push_back(seen);
    }
    std::size_t reply_bytes = 0;
    if (seen.text.rfind(u"reply ", 0) == 0) {
        // For "reply 65537" the digits start at index 6 and give 65537; PutBytes is then asked for
        // 65523 bytes, which with the 14 bytes of headers makes the wanted total.
        reply_bytes = std::stoul(std::string(seen.text.begin() + 6, seen.text.end()));
    }
    if (!reply) {
        // The vector is refilled here, so a pointer returned for an earlier request may no longer
        // be valid.
        owned_reply_.assign(std::max<std::size_t>(reply_bytes, 64), 0);
        reply = owned_reply_.data();
        reply_size = owned_reply_.size();
    }
    packet.Attach(reply, reply_size);
    if (type == kKuvRequestFetch && seen.second == kRefusedFetch) {
        CKuvRequestContext refusal;
        refusal.Create(1);
        refusal.AddCondition(kRefusedFetchCode);
        KuvWriteReplyError(packet, kRefusedFetchCode, &refusal);
    } else if (reply_bytes > 0) {
        // Item 13's header takes 6 bytes after the packet's 8.
        packet.PutBytes(13, nullptr, static_cast<std::uint32_t>(reply_bytes - 14));
    } else {
        packet.PutPointer(
            11, type == kKuvRequestGetInfo ? seen.thread : static_cast<std::uint32_t>(type));
    }
    return reply;
}

std::vector<RecordedRequest> RecordingService::Requests() {
    std::lock_guard guard(lock);
    return requests;
}

int RecordingService::Initialized() {
    std::lock_guard guard(lock);
    return initialized;
}

int RecordingService::Terminated() {
    std::lock_guard guard(lock);
    return terminated;
}

void RecordingService::WaitForEnds(int open) {
    (void)quill::testing::wait_until([&] { return Terminated() + open >= Initialized(); });
}

void RecordingService::Reset() {
    // Must come before the lock is taken: the wait reads both counters through methods that lock
    // the same non-recursive mutex.
    WaitForEnds(0);
    std::lock_guard guard(lock);
    requests.clear();
    initialized = terminated = 0;
}
