// The host model serving an extension program in one process.
#include "hostlink/tests/program_host.h"

#include <utility>

#include "platform/module_path.h"
#include "standins/host/link/host_char_table.h"

namespace qlk::testing {

// Runs an extension program's main on the calling thread, with its link served by a host session
// in the same process. Calls are queued first, run_program then lets the program work through
// them, and printed searches what the session recorded. The link outlives this object, so it is
// reset before the area is attached and again at destruction.
ProgramHost::ProgramHost(QelMain main, const char* name) : main_(main), name_(name) {
    answers_.install(session_);
    reset_link();
    use_area(area_.data(), &wakeup_);
}

ProgramHost::~ProgramHost() {
    reset_link();
}

quillhost::HostSession::Options ProgramHost::session_options() {
    quillhost::HostSession::Options options;
    const auto self = platform::executable_path();
    if (self.ok()) options.program_path = *self;
    options.char_table = quillhost::ascii_char_table();
    return options;
}

void ProgramHost::call(int code, quillhost::HostList arguments) {
    session_.add_action(quillhost::HostAction::call(code, std::move(arguments)));
}

int ProgramHost::run_program() {
    char* argv[] = {name_.data(), nullptr};
    try {
        return main_(1, argv);
    } catch (const quillhost::testing::ProgramEnded& ended) {
        // An ended program arrives here as an exception; a main that returns gives its result
        // directly.
        return ended.exit_code;
    }
}

bool ProgramHost::printed(const std::string& part) const {
    for (const std::string& text : session_.printed()) {
        if (text.find(part) != std::string::npos) return true;
    }
    return false;
}

}  // namespace qlk::testing
