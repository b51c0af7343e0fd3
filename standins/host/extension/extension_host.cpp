/*
 * Drives a loaded extension by integer messages and collects what went wrong along the way. load
 * finds the two exports and hands over the table, after which send passes messages to the entry
 * point. call leaves a function code and an argument list in members, sends message 5 and returns
 * whatever result_ then holds. unload takes this down in a fixed order and records what the
 * extension left behind for faults.
 */
#include "standins/host/extension/extension_host.h"

#include <cctype>

#include "platform/endian.h"

#include "standins/host/extension/extension_lists.h"

namespace quillhost {

namespace {
// Null until a load succeeds; unload clears it if it still points to the host being unloaded.
ExtensionHost* current_host = nullptr;

std::string upper(std::string text) {
    for (char& c : text) {
        // toupper is undefined for negative values, so a char above 127 must pass through unsigned
        // char first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}
}  // namespace

ExtensionHost* ExtensionHost::current() {
    return current_host;
}

ExtensionHost::ExtensionHost(model::HostModel& model, model::LispEvaluator& lisp, Options options)
    : model_(model),
      lisp_(lisp),
      options_(std::move(options)),
      runtime_(heap_, [&model](const std::string& name) { return model.locate_file(name); }),
      own_dialogs_(options_.dialogs == nullptr ? std::make_unique<dialogs::DialogService>("")
                                               : nullptr),
      dialogs_(options_.dialogs != nullptr ? *options_.dialogs : *own_dialogs_),
      table_(make_extension_table()) {
    // With a display the buffer is 4142 + 4096 = 8238 zero bytes, so both queue counters start at
    // 0 and only the capacity word at 4138 needs a value. Without one it stays empty.
    if (options_.display != nullptr) {
        display_buffer_.assign(kDisplayQueueAt + kDisplayQueueCapacity, 0);
        platform::store_le16(display_buffer_.data() + kDisplayQueueAt - 4,
                             static_cast<std::uint16_t>(kDisplayQueueCapacity));
    }
}

ExtensionHost::~ExtensionHost() {
    unload();
}

bool ExtensionHost::load(const std::string& path, std::string& error) {
    auto library = platform::SharedLibrary::load(path);
    if (!library.ok()) {
        error = "cannot load " + path;
        return false;
    }
    auto set_table = library->symbol("_SetzulpPtp");
    auto entry_point = library->symbol("zulpEntryPoint");
    // Both exports are checked before any member changes, so a failed load leaves the host as it
    // was.
    if (!set_table.ok() || !entry_point.ok()) {
        error = path + " lacks _SetzulpPtp or zulpEntryPoint";
        return false;
    }
    library_ = std::move(*library);
    entry_point_ = reinterpret_cast<int (*)(int)>(*entry_point);
    // Set before the table is handed over, so an entry the library calls from inside that export
    // already finds this host.
    current_host = this;
    runtime_.set_registering_module(&library_);
    reinterpret_cast<int (*)(const HostFunctionTable*)> (*set_table)(&table_);
    return true;
}

int ExtensionHost::send(int message) {
    // With no entry point the host answers 3 itself, the same value as a failed message.
    last_answer_ = entry_point_ != nullptr ? entry_point_(message) : 3;
    return last_answer_;
}

std::optional<model::LispValue> ExtensionHost::call(
    const std::string& name, const std::vector<model::LispValue>& arguments) {
    std::string key = upper(name);
    auto found = functions_.find(key);
    // Keys are upper case: "foo" is tried as "FOO" and then "C:FOO", while "c:foo" is tried once,
    // as "C:FOO".
    if (found == functions_.end() && key.rfind("C:", 0) != 0) {
        found = functions_.find("C:" + key);
    }
    // The entry point serves one message at a time: a call that comes back to the extension
    // from inside one of its own commands is not its to serve.
    if (found == functions_.end() || entry_point_ == nullptr || call_code_ != -1) {
        return std::nullopt;
    }
    // Any code but -1 marks a call in progress, which is what turns nested calls away above. The
    // argument list belongs to this call and is freed as soon as the message returns.
    call_code_ = found->second;
    call_arguments_ = list_of_lisp(heap_, arguments);
    result_.reset();
    result_quiet_ = false;
    send(5);
    free_list(heap_, call_arguments_);
    call_arguments_ = nullptr;
    call_code_ = -1;
    // The message's answer is not examined here: a function that set no result gives nil, and
    // last_answer() tells whether it failed.
    return result_.value_or(model::LispValue::nil());
}

void ExtensionHost::unload() {
    if (!library_.is_loaded()) {
        return;
    }
    // Services and reactors go first, while the library is still loaded.
    runtime_.release_services();
    if (const std::size_t reactors = objects_.reactors().drop_all(); reactors != 0) {
        unload_faults_.push_back(std::to_string(reactors) + " reactors still added at unload");
    }
    library_.unload();
    entry_point_ = nullptr;
    functions_.clear();
    // Counted after the library is gone, so blocks it frees during its own unloading are not
    // reported.
    if (heap_.held_count() != 0) {
        unload_faults_.push_back(std::to_string(heap_.held_count()) + " blocks (" +
                                 std::to_string(heap_.held_bytes()) + " bytes) held at unload");
    }
    if (current_host == this) {
        current_host = nullptr;
    }
}

std::vector<std::string> ExtensionHost::faults() const {
    std::vector<std::string> all = heap_.faults();
    all.insert(all.end(), unload_faults_.begin(), unload_faults_.end());
    all.insert(all.end(), dialogs_.faults().begin(), dialogs_.faults().end());
    return all;
}

}  // namespace quillhost
