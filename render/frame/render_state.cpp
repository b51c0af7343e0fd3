// The render state record exchanged with the host when the library takes the host's display,
// and the state machine around it.
//
// Record layout (96 bytes, little-endian):
//   0 u16 size 96 | 2 u16 0 | 4 u16 kind 7 | 6 u16 request 512, then the host's answer
//   8 u16 0 | 10 u16 state | 12 u16 host-driver flag | 14 char[32] marker | 46 char[32] app name
//   78 u16 viewport change (0 none, 1 switched on, 2 switched off) | 80 16 bytes 0
#include <cstring>

#include "platform/endian.h"
#include "render/frame/rnd.h"
#include "render/output/rout.h"

namespace {
constexpr std::size_t kAnswerAt = 6;
constexpr std::size_t kStateAt = 10;
constexpr std::size_t kHostDriverAt = 12;
constexpr std::size_t kMarkerAt = 14;
constexpr std::size_t kAppNameAt = 46;
constexpr std::size_t kViewportChangeAt = 78;
constexpr std::uint16_t kRecordKind = 7;
constexpr std::uint16_t kRequestWord = 512;
constexpr std::uint16_t kStateHost = 6, kStateTaken = 3, kStateReleased = 4, kStateRetaken = 5;

QelItem app_name_items[3];

void fill_record(unsigned char* record, std::uint16_t viewport_change) {
    std::memset(record, 0, kRenderStateRecordSize);
    platform::store_le16(record, kRenderStateRecordSize);
    platform::store_le16(record + 4, kRecordKind);
    platform::store_le16(record + kAnswerAt, kRequestWord);
    // Whether the library renders through the host's display driver.
    platform::store_le16(record + kHostDriverAt, rdev_host_path() ? 1 : 0);
    std::memcpy(record + kMarkerAt, "$$$-$$$$$$$$$", 13);
    std::memcpy(record + kAppNameAt, "LUC_RENDER", 10);
    platform::store_le16(record + kViewportChangeAt, viewport_change);
}

int send(int (*entry)(unsigned char*), unsigned char* record, std::uint16_t state) {
    platform::store_le16(record + kStateAt, state);
    entry(record);
    return static_cast<std::int16_t>(platform::load_le16(record + kAnswerAt));
}
}  // namespace

RenderState& rst_state() {
    static RenderState state;
    return state;
}

const QelItem* rnd_app_names() {
    return &app_name_items[0];
}

void rst_init() {
    unsigned char block[kRenderStateRecordSize] = {};
    platform::store_le32(block, kRenderStateRecordSize);
    qel_renderstate_query(block);
    const auto capability = static_cast<std::int32_t>(platform::load_le32(block));
    rst_state().capability = capability == -1 ? 0 : capability;
    // The second field is the shared display request buffer, which the host lends in-process:
    // the host writes its address at byte 8, in the pointer's own width.
    void* buffer = nullptr;
    std::memcpy(&buffer, block + 8, sizeof buffer);
    rst_state().display_buffer = buffer;

    static char names[3][11] = {"LUC_RENDER", "LUC_INVOKE", "LUC_FINISH"};
    for (int i = 0; i < 3; ++i) {
        app_name_items[i].type = 1001;
        app_name_items[i].value.string = names[i];
        app_name_items[i].next = i < 2 ? &app_name_items[i + 1] : nullptr;
    }
}

void rst_fill(unsigned char* record) {
    RenderState& s = rst_state();
    std::uint16_t change = 0;
    if (s.viewport_rendering != s.viewport_rendering_sent) {
        change = s.viewport_rendering ? 1 : 2;
    }
    s.viewport_rendering_sent = s.viewport_rendering;
    fill_record(record, change);
}

int rst_begin() {
    RenderState& s = rst_state();
    if (s.capability == 0) {
        return 0;
    }
    unsigned char record[kRenderStateRecordSize];
    fill_record(record, 0);
    int answer;
    if (s.state == kStateReleased) {
        s.state = kStateRetaken;
        answer = send(qel_renderstate_begin, record, s.state);
    } else if (s.state == kStateHost) {
        s.state = kStateTaken;
        answer = send(qel_renderstate_begin, record, s.state);
    } else {
        return kRenderStateBusy;
    }
    if (answer == 0) {
        rdev_query_display();
    }
    return answer;
}

int rst_set(int new_state) {
    RenderState& s = rst_state();
    if (s.capability == 0) {
        return 0;
    }
    unsigned char record[kRenderStateRecordSize];
    rst_fill(record);
    if (s.state == kStateHost) {
        return new_state == kStateHost ? 0 : kRenderStateBusy;
    }
    if (s.state == kStateReleased && new_state != kStateReleased) {
        rst_begin();
        rst_fill(record);
    }
    s.state = static_cast<std::uint16_t>(new_state);
    return send(qel_renderstate_set, record, s.state);
}
