// The host's display side: one driver driving one drawing window, in the order the host keeps.
//
//   open      load the library, Vexdi with the host's service table, init_plainda,
//             make the drawing window, request 1
//   send      any request (messages waiting for the thread, such as a driver's timers, are
//             dispatched first, as the host's message loop would between two requests)
//   resize    a new window size, then request 57
//   close     request 2, clsapp_plainda, the library unloaded, the window gone (the
//             destructor closes a session that is still open)
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "drivers/common/orbel_packet.h"
#include "standins/host/display/aerial_window.h"
#include "standins/host/display/drawing_window.h"
#include "standins/host/display/extension_display.h"
#include "standins/host/display/loaded_driver.h"
#include "standins/host/display/request_script.h"

namespace quillhost {

class DisplaySession : public ExtensionDisplay {
  public:
    // Null, with `failure` saying why, when the driver or the window cannot be made.
    static std::unique_ptr<DisplaySession> open(std::string_view driver,
                                                const DrawingWindowOptions& options,
                                                std::string& failure);
    ~DisplaySession() override;
    DisplaySession(const DisplaySession&) = delete;
    DisplaySession& operator=(const DisplaySession&) = delete;

    // Sends the packet to the request entry; the reply is in the packet.
    int send(OrbelPacket& packet);
    // A packet of zeros with `code`, sent; returns the reply.
    const OrbelPacket& send(std::int16_t code);
    // Sends the packet to the configure entry.
    int configure(OrbelPacket& packet);
    // Resizes the drawing window and sends request 57; returns the reply.
    const OrbelPacket& resize(int width, int height);

    // The entry a script's packets go to.
    enum class Entry { kRequest, kConfigure };

    // Replays a script (a resize step sends request 57, always to the request entry). With
    // `replies`, writes one line per request: the code and the bytes the driver changed
    // ("75 +4=7f +5=02 ..."), or "<code> unchanged".
    void run(const RequestScript& script, std::ostream* replies, Entry entry = Entry::kRequest);

    // The driver's statistics box over the frame window (DlAv_Stats); nullopt when the driver
    // has none.
    std::optional<int> show_statistics();

    // The driver's aerial view (DlAv_Draw) of `viewport` from the world rectangle `source`
    // {x0, y0, x1, y1} onto the whole drawing area of the host's aerial window (DC 1 its
    // context, DC 2 none), first filled with the background brush, whose picture is then
    // written to `png`; the driver's answer, nullopt when it has no aerial view. The aerial
    // window is made on first use.
    std::optional<int> draw_aerial(int viewport, const std::int32_t source[4],
                                   std::string_view png);

    // Makes viewport 1 over the graphics area and current (requests 102, 38 and 23), as the
    // host does before it lends the display to an extension.
    void make_viewport_current();
    void send_request(unsigned char* request, std::size_t length) override;
    void reinitialize() override;

    // Request 2 and the driver's close; nothing when already closed.
    void close();

    const OrbelPacket& initialize_reply() const { return *initialize_reply_; }
    DrawingWindow& window() { return *window_; }
    LoadedDriver& driver() { return *driver_; }

  private:
    DisplaySession() = default;
    void dispatch_waiting_messages();

    std::unique_ptr<DrawingWindow> window_;
    std::unique_ptr<AerialWindow> aerial_;
    std::unique_ptr<LoadedDriver> driver_;
    std::unique_ptr<OrbelPacket> packet_ = std::make_unique<OrbelPacket>();
    std::unique_ptr<OrbelPacket> initialize_reply_ = std::make_unique<OrbelPacket>();
    bool open_ = false;
};

}  // namespace quillhost
