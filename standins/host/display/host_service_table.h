// The host's service table for display drivers (OrbelHostServices), as the stand-in offers it.
//
// The table's callbacks carry no state of their own, so they answer from the one table of the
// process: the ini path that the host (or a test) sets, and the texts that drivers show, kept
// for reading back. A yes/no question is the platform's message box (MB_YESNO with the question
// icon, captioned "Quillmark"), answered by the user-interface script (platform/ui_script.h). Every
// slot the drivers must not use is a trap: a call reports the fault on stderr and ends the process,
// so a driver that strays is caught.
#pragma once

#include <string>
#include <vector>

#include "drivers/common/orbel_host_services.h"

namespace quillhost {

class HostServiceTable {
  public:
    // The table of the process, with the ini path "quillmark.ini" and no texts.
    static HostServiceTable& instance();

    OrbelHostServices* services() { return &services_; }

    void set_ini_path(std::string path) { ini_path_ = std::move(path); }
    // Texts the drivers showed (slot 0x70).
    const std::vector<std::string>& texts() const { return texts_; }
    // Back to the state of a new table.
    void reset();

  private:
    HostServiceTable();

    static void text_output(const char* text);
    static int ask_yes_no(const char* question, int flags);
    static const char* ini_path();

    OrbelHostServices services_{};
    std::string ini_path_;
    std::vector<std::string> texts_;
};

}  // namespace quillhost
