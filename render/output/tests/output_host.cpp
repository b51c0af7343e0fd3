/*
 * Plays the host for the output tests, answering prompts from queues in one shared OutputHost and
 * recording what devices and screen calls send. SetUp resets that record, overrides entries in a
 * copy of the frame's fake table and binds the copy; tests then fill the queues and hooks. A
 * display flush walks the lent buffer and passes its packets to the display hook. TearDown shuts
 * the device layer down before it clears the record.
 */
#include "render/output/tests/output_host.h"

#include <cstring>

#include "platform/endian.h"

namespace {
// Byte offsets into the display buffer: two 16-bit little-endian fields, then the packets.
constexpr std::size_t kQueuedAt = 4134, kCapacityAt = 4138, kPacketsAt = 4142;

// Each answer serves one prompt. Text longer than size - 1 is cut, and the terminator is set by
// hand because strncpy omits it then.
int next_string(int, const char*, char* text, int size) {
    auto& answers = output_host().strings;
    if (answers.empty()) return RTCANCEL;
    std::strncpy(text, answers.front().c_str(), static_cast<std::size_t>(size) - 1);
    text[size - 1] = '\0';
    answers.erase(answers.begin());
    return RTNORM;
}

int next_integer(const char*, int* value) {
    auto& answers = output_host().integers;
    if (answers.empty()) return RTCANCEL;
    *value = answers.front();
    answers.erase(answers.begin());
    return RTNORM;
}

// Hands each queued packet to the host display driver, as the host does.
int flush_display() {
    OutputHost& host = output_host();
    ++host.flushes;
    unsigned char* buffer = host.display_buffer.data();
    const int queued = platform::load_le16(buffer + kQueuedAt);
    for (int at = 0; at + 2 <= queued;) {
        // The size counts its own two bytes: a packet of 10 gives the driver 8, and the next
        // starts 10 further on.
        const int size = platform::load_le16(buffer + kPacketsAt + at);
        // A size of 0 would otherwise repeat this loop forever.
        if (size < 2) break;
        if (host.display_driver) host.display_driver(buffer + kPacketsAt + at + 2, size - 2);
        at += size;
    }
    return RTNORM;
}
}  // namespace

OutputHost& output_host() {
    static OutputHost host;
    return host;
}

int recording_device(unsigned char* request) {
    RecordedRequest got{drq_word(request, 0), drq_word(request, 2), drq_word(request, 4),
                        drq_word(request, 6), drq_word(request, 8), drq_word(request, 10), {}};
    if (got.opcode == DRQ_FILE_NAME) got.text = reinterpret_cast<const char*>(request + 4);
    // Recorded before the reply hook runs, since that may overwrite the request.
    output_host().received.push_back(got);
    if (output_host().device_reply) output_host().device_reply(request);
    return 0;
}

void OutputHostTest::SetUp() {
    MessageFileHostTest::SetUp();
    output_host() = OutputHost{};
    // A copy, so the overrides leave the frame's own table as it was.
    table_ = *fake_host_table();
    table_.qel_displayflush = flush_display;
    table_.qel_askstring = next_string;
    table_.qel_askint = next_integer;
    table_.qel_textscreen = [] {
        output_host().events.push_back("[text screen]");
        return RTNORM;
    };
    table_.qel_screenrefresh = [] {
        output_host().events.push_back("[screen refreshed]");
        return RTNORM;
    };
    table_.qel_screenrestore = [] {
        output_host().events.push_back("[screen restored]");
        return RTNORM;
    };
    table_.qel_filedialog = [](const char*, const char*, const char*, int, QelItem* chosen) {
        const std::string& file = output_host().chosen_file;
        if (file.empty()) return RTCANCEL;
        chosen->type = RV_STRING;
        chosen->value.string = rnd_strdup(file.c_str());
        return RTNORM;
    };
    rnd_bind_host_table(&table_);
    rdev_layer() = DeviceLayer{};
    rdev_attach_request(request_.data());
}

void OutputHostTest::TearDown() {
    // Comes first, while the request buffer is still attached and the reply hook still set.
    rdev_shutdown(1);
    rdev_attach_request(nullptr);
    output_host() = OutputHost{};
    MessageFileHostTest::TearDown();
}

void OutputHostTest::lend_display_buffer(int capacity) {
    OutputHost& host = output_host();
    // Zero filling also sets the queued length to 0. The capacity is stored in 16 bits, so it must
    // not exceed 65535.
    host.display_buffer.assign(kPacketsAt + static_cast<std::size_t>(capacity), 0);
    platform::store_le16(host.display_buffer.data() + kCapacityAt,
                         static_cast<std::uint16_t>(capacity));
    rst_state().display_buffer = host.display_buffer.data();
}
