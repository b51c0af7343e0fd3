// The host's service table for display drivers (OrbelHostServices), as the stand-in offers it.
//
// The table's callbacks carry no state of their own, so they answer from the one table of the
// process: the ini path and the yes/no answer that the host (or a test) sets, and the texts
// that drivers show, kept for reading back. Every slot the drivers must not use is a trap: a
// call reports the fault on stderr and ends the process, so a driver that strays is caught.
#pragma once

#include <string>
#include <vector>

#include "drivers/common/orbel_host_services.h"

namespace quillhost {

class HostServiceTable {
  public:
    // The table of the process, with the ini path "quillmark.ini", answer "no" and no texts.
    static HostServiceTable& instance();

    OrbelHostServices* services() { return &services_; }

    void set_ini_path(std::string path) { ini_path_ = std::move(path); }
    void set_yes_no_answer(bool yes) { answer_yes_ = yes; }
    // Texts the drivers showed (slot 0x70) and the questions they asked (slot 0x9c).
    const std::vector<std::string>& texts() const { return texts_; }
    const std::vector<std::string>& questions() const { return questions_; }
    // Back to the state of a new table.
    void reset();

  private:
    HostServiceTable();

    static void text_output(const char* text);
    static int ask_yes_no(const char* question, int flags);
    static const char* ini_path();

    OrbelHostServices services_{};
    std::string ini_path_;
    bool answer_yes_ = false;
    std::vector<std::string> texts_;
    std::vector<std::string> questions_;
};

}  // namespace quillhost
