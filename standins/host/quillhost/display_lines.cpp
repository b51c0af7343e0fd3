// Sending quillhost's "display" lines to the run's display driver.
#include "standins/host/quillhost/display_lines.h"

#include <optional>
#include <sstream>

#include "drivers/common/orbel_fields.h"
#include <string>

#include "standins/host/display/display_expose.h"
#include "standins/host/display/host_regen.h"
#include "standins/host/display/request_script.h"

namespace quillhost {

std::unique_ptr<DisplayLines> DisplayLines::open(std::string_view driver,
                                                 const model::HostModel& model,
                                                 std::string& failure) {
    // `failure` is filled in by the session's own open, so a null session is passed on without
    // adding a reason here.
    auto session = DisplaySession::open(driver, DrawingWindowOptions{}, failure);
    if (session == nullptr) return nullptr;
    // The constructor is private, which rules out make_unique. The new object keeps a reference to
    // `model`, so the model must outlive it.
    return std::unique_ptr<DisplayLines>(new DisplayLines(std::move(session), model));
}

// The returned text is the fault and is empty on success; answers go only into `replies`. The
// fixed words are tested first, and whatever is left is parsed as a request script.
std::string DisplayLines::send(const std::string& step, std::vector<std::string>& replies) {
    if (step == "stats") {
        // An empty answer means the driver lacks the entry. An answer of 0 is still an answer and
        // is replied as "stats 0".
        const std::optional<int> answer = session_->show_statistics();
        if (!answer) return "the display driver has no statistics (DlAv_Stats)";
        replies.push_back("stats " + std::to_string(*answer));
        return {};
    }
    if (step.starts_with("aerial ")) return send_aerial(step, replies);
    if (step == "regen") {
        // The regen takes the window's right edge and top from the driver's own reply to
        // initialize, so the two agree on the layout.
        const OrbelPacket& layout = session_->initialize_reply();
        const int sent = send_regen(model_, layout.get(OrbelLayoutFields::kRightEdge),
                                    layout.get(OrbelLayoutFields::kTop),
                                    [this](OrbelPacket& packet) { session_->send(packet); });
        replies.push_back("regen " + std::to_string(sent));
        return {};
    }
    if (step == "expose") {
        replies.push_back("expose " + std::to_string(send_expose(*session_)));
        return {};
    }
    constexpr std::string_view kConfigure = "configure ";
    // The prefix only picks the entry that gets the packet; the rest of the step is parsed by the
    // same rules either way.
    const bool configure = step.starts_with(kConfigure);
    RequestScript script;
    std::string failure;
    if (!parse_request_script(configure ? step.substr(kConfigure.size()) : step, script, failure)) {
        // The parser names the line of the fault; a display line is a script of one line.
        constexpr std::string_view kLineOne = "line 1: ";
        if (failure.starts_with(kLineOne)) failure.erase(0, kLineOne.size());
        return "bad display request: " + failure;
    }
    std::ostringstream out;
    session_->run(script, &out,
                  configure ? DisplaySession::Entry::kConfigure : DisplaySession::Entry::kRequest);
    // The session writes its replies as text, split here into one entry per line. A run that
    // writes nothing adds no reply.
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) replies.push_back(line);
    return {};
}

std::string DisplayLines::send_aerial(const std::string& step, std::vector<std::string>& replies) {
    std::istringstream words(step.substr(std::string_view("aerial ").size()));
    int viewport = 0;
    std::int32_t source[4] = {};
    std::string png;
    // All six fields must be read before anything is drawn. FILE is read as one word, so it ends
    // at the first blank.
    if (!(words >> viewport >> source[0] >> source[1] >> source[2] >> source[3] >> png)) {
        return "bad display request: aerial VP X0 Y0 X1 Y1 FILE";
    }
    const std::optional<int> answer = session_->draw_aerial(viewport, source, png);
    if (!answer) return "the display driver has no aerial view (DlAv_Draw)";
    replies.push_back("aerial " + std::to_string(*answer));
    return {};
}

bool DisplayLines::write_png(std::string_view path) const {
    return session_->window().write_png(path) == platform::Win32Error::kSuccess;
}

}  // namespace quillhost
