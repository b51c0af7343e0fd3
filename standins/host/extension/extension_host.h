// The host's third door: a runtime extension (the rendering library) loaded into the host's
// process, handed the host function table and driven through its entry point.
//
// The table's entries are answered from the host model and its LISP: prompts and printing,
// selection sets, tables, entities, the UCS, system variables, host commands, LISP arguments
// and results, the character table, configuration values (set by the host, as quillhost's
// --config NAME=VALUE), files on the support path, help, redraws and menu commands (recorded),
// a scripted user break, the heap (ExtensionHeap) and the runtime objects (ExtensionRuntime:
// registry, class descriptors, services, dynamic linker), the drawing database's objects and
// reactors (ExtensionObjects) and the programmable dialogs (ExtensionDialogs, through the host's
// dialog service); the file dialog is answered by the model's next scripted answer, message
// boxes by the platform's user interface (platform/message_box.h, answered by its script).
//
// One extension is loaded at a time; the table's entries find it through ExtensionHost's
// current instance, on the thread that loaded it.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/library.h"
#include "standins/host/display/extension_display.h"
#include "render/frame/host_table.h"
#include "standins/host/extension/extension_dialogs.h"
#include "standins/host/extension/extension_heap.h"
#include "standins/host/extension/extension_objects.h"
#include "standins/host/extension/extension_runtime.h"
#include "standins/host/model/host_model.h"
#include "standins/host/model/lisp.h"

namespace quillhost {

// The queue area of the shared display request buffer: bytes queued at 4134, a second counter
// at 4136, the capacity at 4138, packets from 4142.
inline constexpr std::size_t kDisplayQueueAt = 4142;
inline constexpr std::size_t kDisplayQueueCapacity = 4096;

class ExtensionHost {
  public:
    struct Options {
        std::map<std::string, std::string> config;  // configuration values (entry 91)
        int break_after_polls = -1;                 // entry 112 answers 1 from this poll on
        ExtensionDisplay* display = nullptr;        // the display driver of entries 114, 116
        // The dialog service of the extension's dialogs; null: a service of the host's own.
        dialogs::DialogService* dialogs = nullptr;
    };

    ExtensionHost(model::HostModel& model, model::LispEvaluator& lisp, Options options);
    ~ExtensionHost();  // unloads
    ExtensionHost(const ExtensionHost&) = delete;
    ExtensionHost& operator=(const ExtensionHost&) = delete;

    // Loads the library at `path`, finds its two exports and hands it the table; false with
    // the reason in `error`.
    bool load(const std::string& path, std::string& error);
    bool loaded() const { return library_.is_loaded(); }

    // Sends an entry-point message; the library's answer (0, or 3 after a failure).
    int send(int message);
    // For tests of the library's routines linked into the host's process: messages go to
    // `entry_point` from now on instead of the loaded library's.
    void serve_with(int (*entry_point)(int)) { entry_point_ = entry_point; }
    int last_answer() const { return last_answer_; }  // of the last message sent

    // Calls a function the extension defined (name case-blind, "C:NAME" or plain): message 5
    // with its code and the arguments. The value it set (quiet: nothing printed, see
    // quiet_result); nothing when the extension defines no such function, or while one of its
    // calls is being served (the entry point is never re-entered).
    std::optional<model::LispValue> call(const std::string& name,
                                         const std::vector<model::LispValue>& arguments);
    bool quiet_result() const { return result_quiet_; }

    // Releases the library. The blocks it still held are listed in faults().
    void unload();

    const std::map<std::string, int>& functions() const { return functions_; }
    ExtensionHeap& heap() { return heap_; }
    ExtensionRuntime& runtime() { return runtime_; }
    ExtensionObjects& objects() { return objects_; }
    ExtensionDialogs& dialogs() { return dialogs_; }
    // Faults of the extension: foreign blocks freed or measured, blocks held and reactors still
    // added at unload, dialog tokens that came back unknown.
    std::vector<std::string> faults() const;
    // What the host showed or did for the extension that the model does not keep, in
    // [brackets] as the host's output also shows it: alerts, help, redraws, menu commands, the
    // host commands it ran, render state records.
    const std::vector<std::string>& events() const { return events_; }

    static ExtensionHost* current();
    // Sets a configuration value as the host's settings do (tests).
    void set_config(const std::string& name, std::string value) {
        options_.config[name] = std::move(value);
    }
    // Entry 112 answers 1 from `polls` more polls on (-1: never).
    void break_after_polls(int polls) {
        options_.break_after_polls = polls;
        break_polls_ = 0;
    }

  private:
    friend struct ExtensionEntries;
    void note(std::string event) {
        model_.print(event);
        events_.push_back(std::move(event));
    }

    model::HostModel& model_;
    model::LispEvaluator& lisp_;
    Options options_;
    ExtensionHeap heap_;
    ExtensionRuntime runtime_;
    ExtensionObjects objects_{model_, runtime_, heap_};
    std::unique_ptr<dialogs::DialogService> own_dialogs_;
    ExtensionDialogs dialogs_;
    HostFunctionTable table_{};
    platform::SharedLibrary library_;
    int (*entry_point_)(int) = nullptr;
    int last_answer_ = 0;
    std::map<std::string, int> functions_;  // upper-case name -> code
    std::vector<std::string> events_;
    std::vector<std::string> unload_faults_;
    int break_polls_ = 0;
    std::vector<unsigned char> display_buffer_;  // with a display: queue area and packets

    // The call being served.
    int call_code_ = -1;
    QelItem* call_arguments_ = nullptr;
    std::optional<model::LispValue> result_;
    bool result_quiet_ = false;
};

// The table the host hands over: every entry the library may call, and a trap that names the
// entry and ends the process in each other slot.
HostFunctionTable make_extension_table();

}  // namespace quillhost
