// quillhost's "display" lines: requests in the request-script syntax sent to the display
// driver of the run, on its drawing window; its session also serves a loaded extension.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "standins/host/display/display_session.h"
#include "standins/host/model/host_model.h"
#include "standins/host/quillhost/script.h"

namespace quillhost {

class DisplayLines : public ScriptDisplay {
  public:
    // Opens the driver library `driver` on a drawing window of the default size, to show
    // `model`'s drawing; null, with `failure` saying why, when it cannot be opened.
    static std::unique_ptr<DisplayLines> open(std::string_view driver,
                                              const model::HostModel& model,
                                              std::string& failure);

    // One step of a request script; each request's reply line ("<code> +<offset>=<byte> ..."
    // or "<code> unchanged") is added to `replies`. "configure STEP" sends the step's packet to
    // the configure entry instead; "stats" shows the driver's statistics box (DlAv_Stats) and
    // replies "stats ANSWER"; "regen" sends the drawing's entities (host_regen.h) and replies
    // "regen REQUESTS"; "expose" repaints the wiped window (display_expose.h) and replies
    // "expose REPAINTS"; "aerial VP X0 Y0 X1 Y1 FILE" draws viewport VP's aerial view of that
    // world rectangle into the host's aerial window (DlAv_Draw), writes its PNG to FILE and
    // replies "aerial ANSWER".
    std::string send(const std::string& step, std::vector<std::string>& replies) override;

    DisplaySession& session() { return *session_; }

    // The drawing window's surface as a PNG file; false when it cannot be written.
    bool write_png(std::string_view path) const;

  private:
    std::string send_aerial(const std::string& step, std::vector<std::string>& replies);
    DisplayLines(std::unique_ptr<DisplaySession> session, const model::HostModel& model)
        : session_(std::move(session)), model_(model) {}

    std::unique_ptr<DisplaySession> session_;
    const model::HostModel& model_;
};

}  // namespace quillhost
