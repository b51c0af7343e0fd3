/*
 * Wraps a host model, its LISP evaluator and an extension host in one handle that plain C
 * functions drive and observe. A test makes the handle, prepares what the host will meet (dialog
 * steps, prompt answers, variables, a break), runs library code through the table or by calling a
 * defined function, and then reads the counters and the printed text. The handle owns all of this
 * state, so pointers obtained from it end with it. Values cross the boundary as LISP text, and bad
 * text comes back as 0 instead of an exception.
 */
#include "standins/host/extension/tests/host_probe.h"

#include <memory>
#include <optional>
#include <string>

#include "standins/host/dialogs/dialog_text.h"

#include "standins/host/extension/extension_host.h"

// The order of the members matters: `lisp` refers to `model`, and `host` is built on both, so it
// is destroyed before them. `host` is a pointer because the model needs its support path before
// the host is made.
struct QuillHostProbe {
    quillhost::model::HostModel model;
    quillhost::model::LispEvaluator lisp{model};
    std::unique_ptr<quillhost::ExtensionHost> host;
    HostFunctionTable table{};
    // How many of the model's output lines have been handed out already.
    std::size_t printed = 0;
    std::string output;
    std::string dialog_script;  // the steps so far
};

namespace {

// A value written as LISP ("(1 2 3)", "2.5", "\"text\""); none for a bad one.
std::optional<quillhost::model::GroupValue> value_written_as_lisp(const char* value) {
    // Reading and converting both stay inside the try, so a LispError becomes an empty result here
    // and does not leave through the C functions that call this.
    try {
        const auto read = quillhost::model::read_lisp(value);
        // The text must hold exactly one value: "(1 2 3)" is one list and passes, while "1 2"
        // reads as two values and is refused.
        if (read.size() != 1) return std::nullopt;
        return quillhost::model::value_of_lisp(read.front());
    } catch (const quillhost::model::LispError&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" {

// Answers null when the library does not load. The unique_ptr still owns the probe at that point,
// so the model and the host are freed, and the error text is dropped. Neither argument may be
// null, and on success the caller must give the probe back to quillhost_probe_free.
__attribute__((visibility("default"))) QuillHostProbe* quillhost_probe_new(const char* library,
                                                                            const char* support) {
    auto probe = std::make_unique<QuillHostProbe>();
    probe->model.set_support_path({support});
    quillhost::ExtensionHost::Options options;
    // The slash is added here, so `support` is passed without one at its end.
    options.config["LUCFACEDIR"] = std::string(support) + "/";
    probe->host = std::make_unique<quillhost::ExtensionHost>(probe->model, probe->lisp, options);
    std::string error;
    if (!probe->host->load(library, error)) return nullptr;
    probe->table = quillhost::make_extension_table();
    return probe.release();
}

// Null is accepted and does nothing. The table and the output text live inside the probe, so
// pointers to them must not be used afterwards.
__attribute__((visibility("default"))) void quillhost_probe_free(QuillHostProbe* probe) {
    delete probe;
}

__attribute__((visibility("default"))) const HostFunctionTable* quillhost_probe_table(
    QuillHostProbe* probe) {
    return &probe->table;
}

__attribute__((visibility("default"))) std::size_t quillhost_probe_held_blocks(
    QuillHostProbe* probe) {
    return probe->host->heap().held_count();
}

__attribute__((visibility("default"))) std::size_t quillhost_probe_heap_faults(
    QuillHostProbe* probe) {
    return probe->host->heap().faults().size();
}

__attribute__((visibility("default"))) std::size_t quillhost_probe_open_objects(
    QuillHostProbe* probe) {
    return probe->host->objects().open_count();
}

// Continues from where the last call stopped. If three lines were printed and fetched and two more
// follow, the next call gives just those two. With nothing new the answer is an empty string, not
// null.
__attribute__((visibility("default"))) const char* quillhost_probe_output(QuillHostProbe* probe) {
    const auto& lines = probe->model.output();
    probe->output.clear();
    for (; probe->printed < lines.size(); ++probe->printed) {
        probe->output += lines[probe->printed] + "\n";
    }
    return probe->output.c_str();
}

__attribute__((visibility("default"))) int quillhost_probe_lose_entry(QuillHostProbe* probe,
                                                                      const char* dictionary,
                                                                      const char* entry) {
    auto& objects = probe->model.named_objects();
    const auto found = objects.lookup(objects.root(), dictionary);
    // A dictionary that is not found or is entry 0 stops the test before store_lost runs, so
    // nothing is changed in that case.
    return found && *found != 0 && objects.store_lost(*found, entry) ? 1 : 0;
}

__attribute__((visibility("default"))) void quillhost_probe_refuse_stores_after(
    QuillHostProbe* probe, int count) {
    probe->host->objects().refuse_stores_after(count);
}

// The whole script is parsed again with the new step at its end: after "run probe", adding "press
// help" parses both lines. The longer text is kept only once it parses, so a bad step leaves the
// earlier steps and the service's script as they were.
__attribute__((visibility("default"))) int quillhost_probe_dialog_step(QuillHostProbe* probe,
                                                                       const char* step) {
    std::string error;
    const std::string text = probe->dialog_script + step + "\n";
    auto script = quillhost::dialogs::parse_script(text, error);
    if (!script) return 0;
    probe->dialog_script = text;
    probe->host->dialogs().service().set_script(std::move(*script));
    return 1;
}

__attribute__((visibility("default"))) std::size_t quillhost_probe_dialog_failures(
    QuillHostProbe* probe) {
    return probe->host->dialogs().service().failures().size();
}

__attribute__((visibility("default"))) std::size_t quillhost_probe_faults(QuillHostProbe* probe) {
    return probe->host->faults().size();
}

// The function must stay callable while the host may still send messages, so the module it comes
// from has to remain loaded.
__attribute__((visibility("default"))) void quillhost_probe_serve_with(QuillHostProbe* probe,
                                                                       int (*entry_point)(int)) {
    probe->host->serve_with(entry_point);
}

// The function is called with no arguments. An entry point that itself answers -1 looks the same
// as a name that was not found.
__attribute__((visibility("default"))) int quillhost_probe_call(QuillHostProbe* probe,
                                                                const char* name) {
    return probe->host->call(name, {}) ? probe->host->last_answer() : -1;
}

__attribute__((visibility("default"))) int quillhost_probe_undo_depth(QuillHostProbe* probe) {
    return probe->model.undo_depth();
}

__attribute__((visibility("default"))) int quillhost_probe_set_variable(QuillHostProbe* probe,
                                                                        const char* name,
                                                                        const char* value) {
    const auto converted = value_written_as_lisp(value);
    // A value that did not convert ends the test here, so the variable keeps its old value.
    return converted && probe->model.variables().update(name, *converted) ? 1 : 0;
}

__attribute__((visibility("default"))) void quillhost_probe_set_config(QuillHostProbe* probe,
                                                                       const char* name,
                                                                       const char* value) {
    probe->host->set_config(name, value);
}

// The sign is checked before the cast to unsigned. Any negative number means a cancel, where a
// bare cast would turn -1 into entity 4294967295.
__attribute__((visibility("default"))) void quillhost_probe_answer_pick(QuillHostProbe* probe,
                                                                        int entity) {
    using quillhost::model::PromptAnswer;
    probe->model.add_answer(entity == 0   ? PromptAnswer::empty()
                            : entity < 0 ? PromptAnswer::cancel()
                                         : PromptAnswer::of(quillhost::model::EntityRef{
                                               static_cast<std::uint32_t>(entity)}));
}

__attribute__((visibility("default"))) int quillhost_probe_answer(QuillHostProbe* probe,
                                                                  const char* value) {
    const auto converted = value_written_as_lisp(value);
    // A bad value adds no answer, so the script of answers stays as it was.
    if (!converted) return 0;
    probe->model.add_answer(quillhost::model::PromptAnswer::of(*converted));
    return 1;
}

__attribute__((visibility("default"))) void quillhost_probe_break_after(QuillHostProbe* probe,
                                                                        int polls) {
    probe->host->break_after_polls(polls);
}
}
