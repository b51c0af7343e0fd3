// Running extension programs: starting and loading them, calling their functions, ending them.
#include "standins/host/quillhost/applications.h"

#include <algorithm>

#include "hostlink/qlk_setup.h"
#include "platform/case_blind.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/process.h"
#include "standins/host/link/host_char_table.h"
#include "standins/host/link/link_host.h"
#include "standins/host/quillhost/host_groups.h"
#include "standins/host/quillhost/model_answers.h"

namespace quillhost {

using model::LispError;
using model::LispValue;

namespace {

constexpr int kLastBuffer = 32767;  // link buffers are numbered 0 to 32767
constexpr int kBufferTries = 64;

// A function's result list (after the mark that a list follows): its one value, or the list of
// its values when it gave several.
LispValue result_of(const HostList& result, const std::string& name) {
    std::vector<LispValue> values;
    for (std::size_t at = !result.empty() && result[0].type == kListFollows ? 1 : 0;
         at < result.size();) {
        const auto value = lisp_of(result, at);
        if (!value) throw LispError("; error: " + name + " gave a malformed result");
        values.push_back(*value);
    }
    if (values.size() == 1) return values[0];
    return LispValue::list(std::move(values));
}

}  // namespace

// One running program: its session, link and answers. Between actions it waits at its main
// loop, its hand-over not yet served.
struct Applications::Program {
    Program(std::string name, const std::string& path, model::HostModel& model,
            model::LispEvaluator& lisp)
        : name(std::move(name)), session(session_options(path)), answers(model, lisp) {
        answers.install(session);
    }

    static HostSession::Options session_options(const std::string& path) {
        HostSession::Options options;
        options.program_path = path;
        options.char_table = ascii_char_table();
        return options;
    }

    qlk::ConstArea area() const {
        return qlk::ConstArea(link->mapping() + qlk::kAreaOffset, qlk::kAreaSize);
    }

    // Whether serving the waiting hand-over would give the program its next action.
    bool at_turn() const { return session.at_turn(area()); }

    // Serves the program's requests up to its next main-loop turn; false when it left or ended
    // on the way. What it prints reaches the model as it comes, in order with the prompts.
    bool run_to_turn(model::HostModel& model) {
        for (;;) {
            if (!link->wait_for_request()) return false;
            if (at_turn()) return parked = true;
            const bool served = link->serve_request();
            show_printed(model);
            if (!served) return false;
        }
    }

    // Moves what the program printed to the model's output.
    void show_printed(model::HostModel& model) {
        for (const auto& printed = session.printed(); printed_seen < printed.size(); ++printed_seen)
            model.print(printed[printed_seen]);
    }

    // Gives the program `action` at its turn and serves it up to the next one; false when it
    // left, ended, or its turn reports a failure (3, or -3 from a handler).
    bool act(HostAction action, model::HostModel& model) {
        session.add_action(std::move(action));
        busy = true;
        parked = false;
        const bool served = link->serve_request() && run_to_turn(model);
        busy = false;
        show_printed(model);
        const int turn = served ? qlk::code(area()) : 0;
        return served && turn != 3 && turn != -3;
    }

    std::string name;
    HostSession session;
    ModelAnswers answers;
    std::unique_ptr<LinkHost> link;
    bool parked = false;           // waiting at its main loop for an action
    bool busy = false;             // in an action: a call of its own cannot reach it meanwhile
    std::size_t printed_seen = 0;  // of the session's printed texts
};

Applications::Applications(model::HostModel& model, model::LispEvaluator& lisp, Options options)
    : model_(model),
      lisp_(lisp),
      options_(std::move(options)),
      // Buffers by number are the user's: another host running at the same time starts
      // elsewhere, and a number still in use is skipped.
      next_buffer_(static_cast<int>(platform::current_process_id() % (kLastBuffer + 1))) {
    model_.set_application_loader([this](const std::string& name, bool loading) {
        return loading ? load(name) : unload(name);
    });
    lisp_.set_external([this](const std::string& name, const std::vector<LispValue>& arguments) {
        return call(name, arguments);
    });
}

Applications::~Applications() {
    model_.set_application_loader({});
    lisp_.set_external({});
    while (!programs_.empty()) unload(programs_.back()->name);
}

std::optional<std::string> Applications::find(const std::string& name) const {
    if (name.find_first_of("/\\") != std::string::npos) {
        if (platform::file_exists(name)) return name;
        return std::nullopt;
    }
    for (const std::string& folder : options_.search_path) {
        const std::string path = folder + "/" + name;
        if (platform::file_exists(path)) return path;
    }
    return std::nullopt;
}

Applications::Program* Applications::running(const std::string& name) {
    for (auto& program : programs_) {
        if (platform::equal_case_blind(program->name, name)) return program.get();
    }
    return nullptr;
}

bool Applications::load(const std::string& name) {
    if (running(name)) return false;
    const auto path = find(name);
    if (!path) {
        model_.print("Application not found: " + name);
        return false;
    }
    auto program = std::make_unique<Program>(name, platform::native_path(*path), model_, lisp_);
    program->session.set_dialogs(options_.dialogs);
    LinkHost::Options options;
    options.timeout_ms = options_.timeout_ms;
    auto link = platform::Result<std::unique_ptr<LinkHost>>(platform::Win32Error::kAlreadyExists);
    // A number in use by another host is skipped.
    for (int tries = 0;
         tries < kBufferTries && link.error() == platform::Win32Error::kAlreadyExists; ++tries) {
        options.buffer_number = next_buffer_;
        next_buffer_ = (next_buffer_ + 1) % (kLastBuffer + 1);
        link = LinkHost::start(*path, program->session, options);
    }
    if (!link.ok()) {
        model_.print("Application " + name +
                     " did not start: " + platform::error_name(link.error()));
        return false;
    }
    program->link = std::move(*link);
    Program& started = *programs_.emplace_back(std::move(program));
    if (started.run_to_turn(model_) && started.act(HostAction::load(), model_)) return true;
    model_.print("Application " + name + " refused the load.");
    unload(name);
    return false;
}

bool Applications::unload(const std::string& name) {
    Program* program = running(name);
    if (!program || program->busy) return false;
    if (program->parked) {
        program->session.add_action(HostAction::unload());
        program->session.add_action(HostAction::terminate());
        if (program->link->serve_request()) program->link->serve_until_left();
    }
    program->link->wait_for_end();
    program->show_printed(model_);
    programs_.erase(std::find_if(programs_.begin(), programs_.end(),
                                 [&](const auto& p) { return p.get() == program; }));
    return true;
}

std::optional<LispValue> Applications::call(const std::string& name,
                                            const std::vector<LispValue>& arguments) {
    // The first program that defines the function and is not busy in a call of its own.
    Program* found = nullptr;
    const FunctionDefinition* function = nullptr;
    bool busy = false;
    for (auto& program : programs_) {
        const auto& functions = program->session.functions();
        const auto defined = std::find_if(functions.begin(), functions.end(), [&](const auto& f) {
            return platform::equal_case_blind(f.name, name);
        });
        if (defined == functions.end()) continue;
        busy = busy || program->busy;
        if (program->busy) continue;
        found = program.get();
        function = &*defined;
        break;
    }
    if (!found && busy) throw LispError("; error: " + name + " is busy");
    if (!found) return std::nullopt;
    HostList values;
    for (const LispValue& argument : arguments) append_lisp(argument, values);
    const std::size_t results = found->session.results().size();
    if (!found->act(HostAction::call(function->code, std::move(values)), model_)) {
        throw LispError("; error: " + name + " failed in " + found->name);
    }
    if (found->session.results().size() == results) return LispValue::nil();
    return result_of(found->session.results().back(), name);
}

}  // namespace quillhost
