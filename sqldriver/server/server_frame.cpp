// The driver program's frame: start-up, window procedure and message loop.
#include "sqldriver/server/server_frame.h"

#include <string>

#include "platform/draw/device_context.h"
#include "platform/process.h"
#include "platform/window.h"
#include "sqldriver/driver/driver_parts.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/runtime_start.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/server/server_log.h"
#include "sqldriver/service/ipc/client/channel.h"
#include "sqldriver/service/ipc/client/launcher.h"
#include "sqldriver/service/ipc/server/connection_service.h"
#include "sqldriver/service/ipc/server/listener.h"
#include "sqldriver/service/ipc/server/win32s_serving.h"

namespace {

// The launcher made at start-up, deleted when the process stops.
CKuvLauncher* launcher = nullptr;

// The pointer is cleared so that a second call does nothing; the window's destruction and the end
// of KuvServerMain both come through here.
void DeleteLauncher() {
    delete launcher;
    launcher = nullptr;
}

// The parts the program serves with; every connection is served by a driver entry of them.
const KuvDriverParts* served_parts = nullptr;

// Needs served_parts, which KuvServerMain sets before it installs this factory.
KuvConnectionService* NewDriverService() {
    return KuvNewDriverService(*served_parts);
}

}  // namespace

// Handles the log window's drawing and size, requests passed by message, and shutdown when the
// window is destroyed.
std::intptr_t KuvServerWndProc(platform::WindowHandle window, std::uint32_t id,
                               std::uintptr_t wparam, std::intptr_t lparam) {
    namespace message = platform::message;
    switch (id) {
        case message::kCreate:
            KuvLogAttach(window);
            return 0;
        case message::kDestroy:
            // The back end's stop closes what connections it still has: none may be in use.
            KuvWaitForConnectionThreads();
            served_parts->stop_backend();
            DeleteLauncher();
            KuvRuntimeStop();
            // The process ends here, so the clean-up behind the message loop does not run on this
            // path. The case relies on that, having no return of its own before the painting case.
            platform::exit_process(0);
        case message::kPaint:
            if (auto dc = platform::get_dc(window)) {
                KuvServerLogOf().Paint(*dc);
                (void)platform::release_dc(window, *dc);
            }
            return 0;
        case message::kGetMinMaxInfo: {
            if (lparam == 0) return 0;
            // The cell is measured afresh before the limits are worked out; without a device
            // context the log's present cell size is used.
            if (auto dc = platform::get_dc(window)) {
                KuvServerLogOf().MeasureCell(*dc);
                (void)platform::release_dc(window, *dc);
            }
            const platform::Size cell = KuvServerLogOf().Cell();
            auto* info = reinterpret_cast<KuvMinMaxInfo*>(lparam);
            // Limits both the maximized and the dragged size to the log's grid plus a frame on
            // each side. The height counts one line more than kLines.
            info->max_width = info->max_track_width =
                CKuvServerLog::kColumns * cell.width + 2 * kKuvFrameWidth;
            info->max_height = info->max_track_height =
                (CKuvServerLog::kLines + 1) * cell.height + 2 * kKuvFrameWidth;
            return 0;
        }
        case message::kUser:
            // lparam carries the address of the request, so the sender must keep it alive while it
            // is served. Other user messages are answered with 0.
            if (wparam == kKuvWin32sServe && lparam != 0) {
                KuvWin32sServe(reinterpret_cast<KuvWin32sRequest*>(lparam));
            }
            return 0;
        case message::kInitDialog:
        case message::kCommand:
            return 0;
        default:
            return platform::default_window_procedure(window, id, wparam, lparam);
    }
}

int KuvServerMain(const char* command_line, const KuvDriverParts& parts) {
    // Only the address is kept, so `parts` must outlive the server.
    served_parts = &parts;
    const std::string name = KuvServerName(command_line);
    platform::WindowClass window_class;
    window_class.name = name;
    window_class.procedure = KuvServerWndProc;
    window_class.style =
        platform::window_style::kHorizontalRedraw | platform::window_style::kVerticalRedraw;
    // Failures up to the window's creation return at once, as no back end or launcher has been
    // started yet.
    if (platform::register_window_class(window_class) != platform::Win32Error::kSuccess) return 0;
    const std::string title = "KUV DBMS Server: " + name;
    auto window = platform::create_window(name, title, platform::window_style::kOverlappedWindow);
    if (!window) return 0;
    KuvSetServerWindow(*window);
    // A back end that fails to start is dropped: its connects then answer with its failure.
    if (KuvStartupError() == 0) KuvTry([&] { parts.start_backend(); });
    // The factory must be in place before the launcher starts, so that a connection arriving then
    // finds its driver service.
    KuvSetConnectionServiceFactory(NewDriverService);
    if (!KuvTry([&] {
            // The pointer is stored before Start runs, so a launcher that fails to start can still
            // be deleted below.
            launcher = new CKuvLauncher;
            launcher->Start(CKuvUcStr(command_line));
        })) {
        parts.stop_backend();
        DeleteLauncher();
        return 0;
    }
    KuvLog("%s: serving\n", name.c_str());
    platform::Message message;
    while (platform::get_message(message)) platform::dispatch_message(message);
    // Connection threads must finish before the back end stops, the same order as in the destroy
    // case.
    KuvWaitForConnectionThreads();
    parts.stop_backend();
    DeleteLauncher();
    // The message that ended the loop carries the exit code in its wparam.
    return static_cast<int>(message.wparam);
}
