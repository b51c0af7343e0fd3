// The host's calling order for a display driver.
#include "standins/host/display/display_session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "drivers/common/orbel_requests.h"
#include "platform/draw/png_file.h"
#include "platform/window.h"
#include "standins/host/display/host_service_table.h"

namespace quillhost {
namespace {

// "<code> +<offset>=<byte> ..." for the bytes the driver changed, or "<code> unchanged".
void write_reply(const OrbelPacket& before, const OrbelPacket& after, std::ostream& out) {
    // Compares the whole packet, not just the fields a request uses. A short at offset 4 going
    // from 0 to 639 (0x027f) gives " +4=7f +5=02", low byte first on a little-endian machine.
    out << after.code();
    bool changed = false;
    for (std::size_t offset = 0; offset < kOrbelPacketCapacity; ++offset) {
        const std::uint8_t value = after.buffer()[offset];
        // A byte the driver rewrote with the value it already had counts as unchanged.
        if (value == before.buffer()[offset]) continue;
        // Sign, equals, space, two hex digits and the closing zero take 6 characters, which leaves
        // 10 for the offset.
        char field[16];
        std::snprintf(field, sizeof field, " +%zu=%02x", offset, value);
        out << field;
        changed = true;
    }
    out << (changed ? "\n" : " unchanged\n");
}

}  // namespace

std::unique_ptr<DisplaySession> DisplaySession::open(std::string_view driver,
                                                     const DrawingWindowOptions& options,
                                                     std::string& failure) {
    std::unique_ptr<DisplaySession> session(new DisplaySession);
    auto window = DrawingWindow::create(options);
    if (!window) {
        failure = "cannot make the drawing window: " + platform::last_error_text();
        return nullptr;
    }
    session->window_ = std::move(*window);
    session->driver_ = LoadedDriver::load(driver, HostServiceTable::instance().services(), failure);
    if (session->driver_ == nullptr) return nullptr;
    // Set once both window and driver exist, because close() sends through driver_. On the earlier
    // returns the destructor finds it false and sends nothing.
    session->open_ = true;
    *session->initialize_reply_ = session->send(OREQ_INITIALIZE);
    return session;
}

DisplaySession::~DisplaySession() {
    // Closing in the body means the driver goes while the windows still exist. The members then go
    // in reverse order, aerial_ before window_, whose palette the aerial context may still have
    // selected.
    close();
}

void DisplaySession::dispatch_waiting_messages() {
    platform::Message message;
    // kRemove takes each message off the queue; without it the loop would meet the same one for
    // ever.
    while (platform::peek_message(message, platform::PeekMode::kRemove)) {
        platform::dispatch_message(message);
    }
}

int DisplaySession::send(OrbelPacket& packet) {
    dispatch_waiting_messages();
    return driver_->request(window_->state(), packet);
}

// The reply lives in packet_, which the next request made through it overwrites. Copy what must
// last, as open does with the reply to request 1.
const OrbelPacket& DisplaySession::send(std::int16_t code) {
    *packet_ = OrbelPacket(code);
    send(*packet_);
    return *packet_;
}

int DisplaySession::configure(OrbelPacket& packet) {
    dispatch_waiting_messages();
    return driver_->configure(window_->state(), packet);
}

const OrbelPacket& DisplaySession::resize(int width, int height) {
    (void)window_->resize(width, height);
    // The window is resized first, so the display state passed with this request already holds the
    // new size and context.
    return send(OREQ_REINITIALIZE);
}

void DisplaySession::run(const RequestScript& script, std::ostream* replies, Entry entry) {
    auto before = std::make_unique<OrbelPacket>();
    for (const ScriptStep& step : script.steps) {
        const bool resize = std::holds_alternative<ScriptResize>(step);
        if (resize) {
            const auto& size = std::get<ScriptResize>(step);
            (void)window_->resize(size.width, size.height);
            *packet_ = OrbelPacket(OREQ_REINITIALIZE);
        } else {
            std::get<ScriptRequest>(step).fill(*packet_);
        }
        *before = *packet_;
        if (entry == Entry::kConfigure && !resize) {
            configure(*packet_);
        } else {
            send(*packet_);
        }
        // The copy in before was taken after the step filled the packet, so the line shows what
        // the driver changed and not what the script wrote.
        if (replies != nullptr) write_reply(*before, *packet_, *replies);
    }
}

std::optional<int> DisplaySession::show_statistics() {
    dispatch_waiting_messages();
    return driver_->show_statistics(window_->frame_window());
}

std::optional<int> DisplaySession::draw_aerial(int viewport, const std::int32_t source[4],
                                               std::string_view png) {
    dispatch_waiting_messages();
    if (aerial_ == nullptr) {
        auto made = AerialWindow::create(window_->state().host_module);
        // A window that cannot be made answers 0, since nullopt is kept for a driver without an
        // aerial view. aerial_ stays null, so the next call tries again.
        if (!made) return 0;
        aerial_ = std::move(*made);
    }
    const OrbelDisplayState& state = window_->state();
    aerial_->prepare(state.host_palette, state.background_brush);
    // The corners are inclusive pixels: 160 by 120 gives {0, 0, 159, 119}.
    const std::int32_t target[4] = {0, 0, AerialWindow::kWidth - 1, AerialWindow::kHeight - 1};
    const std::optional<int> answer =
        driver_->draw_aerial(viewport, aerial_->dc(), platform::DeviceContext{}, source, target);
    (void)platform::write_png(aerial_->dc(), png);
    // The picture has been written whatever the answer, so also when the driver has no aerial
    // view.
    return answer;
}

void DisplaySession::make_viewport_current() {
    // The reply to request 1 holds the largest coordinates, so 639 at offset 12 becomes a width of
    // 640.
    const std::int16_t width = static_cast<std::int16_t>(initialize_reply_->short_at(12) + 1);
    const std::int16_t height = static_cast<std::int16_t>(initialize_reply_->short_at(14) + 1);
    OrbelPacket& packet = *packet_;
    // Viewport 1 from (0, 0) to (width, height).
    const auto rectangle = [&](std::int16_t code) {
        // Starts from a fresh packet each time, because the last reply is still in it.
        packet = OrbelPacket(code);
        packet.set_short(2, 1);
        packet.set_short(8, width);
        packet.set_short(10, height);
    };
    rectangle(OREQ_CREATE_VIEWPORT);
    // This request takes the size again as ints at 12 and 16, while the next one takes it as
    // shorts at 12 and 14.
    packet.set_int(12, width);
    packet.set_int(16, height);
    send(packet);
    rectangle(OREQ_SET_VIEWPORT);
    packet.set_short(12, width);
    packet.set_short(14, height);
    send(packet);
    packet = OrbelPacket(OREQ_VIEWPORT_EVENT);
    // Here the viewport number goes at offset 6, not at 2 as in the two requests before.
    packet.set_short(6, 1);
    send(packet);
}

void DisplaySession::send_request(unsigned char* request, std::size_t length) {
    // The clamp bounds both copies below; bytes of the caller's buffer past the capacity stay as
    // they were. A shorter request is filled up with zeros.
    length = std::min(length, kOrbelPacketCapacity);
    *packet_ = OrbelPacket();
    std::memcpy(packet_->buffer().data(), request, length);
    send(*packet_);
    std::memcpy(request, packet_->buffer().data(), length);
}

void DisplaySession::reinitialize() {
    send(OREQ_REINITIALIZE);
}

void DisplaySession::close() {
    if (!open_) return;
    // Cleared before the send, so a later close, such as the destructor's, does nothing.
    open_ = false;
    send(OREQ_TERMINATE);
    // From here driver_ is null and no further request may be sent, but the window stays until the
    // session is destroyed.
    driver_.reset();
}

}  // namespace quillhost
