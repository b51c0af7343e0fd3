// The extension programs a host runs: each started in its own process through the link,
// handshaken, loaded and kept waiting at its main loop until the host calls one of the functions
// it registered, unloaded and ended by name. Their requests are answered by the host model, and
// a function call of one program (request 104) reaches another program's function through the
// LISP evaluator.
//
// A program is found by its name: a name with a folder ("/" or "\") is a path; a plain name is
// looked for in the folders of the search path, in order. Nothing else is searched.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standins/host/link/host_session.h"
#include "standins/host/model/host_model.h"
#include "standins/host/model/lisp.h"

namespace quillhost {

class Applications {
  public:
    struct Options {
        std::vector<std::string> search_path;  // folders plain names are looked for in
        std::uint32_t timeout_ms = 30000;      // for each wait on a program
        DialogRequests* dialogs = nullptr;     // serves the programs' dialogs (request 81)
    };

    // Becomes the model's application loader and the evaluator's external functions; both
    // must outlive this.
    Applications(model::HostModel& model, model::LispEvaluator& lisp, Options options);
    // Ends the programs still running, the last loaded first.
    ~Applications();
    Applications(const Applications&) = delete;
    Applications& operator=(const Applications&) = delete;

    // Finds, starts and loads the program (false, with the reason printed, when it cannot be
    // found, does not answer or refuses the load), or unloads and ends it.
    bool load(const std::string& name);
    bool unload(const std::string& name);

    // Calls the function `name` (as registered, case-blind) of a running program with the
    // arguments: its result (nil when it gave none); nothing when no program defines it.
    // Throws LispError when the program fails the call, ends, or is busy in a call of its own.
    std::optional<model::LispValue> call(const std::string& name,
                                         const std::vector<model::LispValue>& arguments);

  private:
    struct Program;

    std::optional<std::string> find(const std::string& name) const;
    Program* running(const std::string& name);

    model::HostModel& model_;
    model::LispEvaluator& lisp_;
    Options options_;
    std::vector<std::unique_ptr<Program>> programs_;
    int next_buffer_;  // the link buffer of the next program
};

}  // namespace quillhost
