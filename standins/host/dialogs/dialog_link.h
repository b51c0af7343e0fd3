// The dialog service's front door for the extension programs: request 81 records decoded into
// calls of the engine, and its events written back as answers or callbacks (host code 84).
#pragma once

#include "standins/host/dialogs/dialog_service.h"
#include "standins/host/link/host_session.h"

namespace quillhost::dialogs {

class DialogLink : public DialogRequests {
  public:
    explicit DialogLink(DialogService& service) : service_(service) {}
    void serve(qlk::Area area) override;

  private:
    void answer_event(qlk::Area area, const RunEvent& event);

    DialogService& service_;
};

}  // namespace quillhost::dialogs
