/*
 * Runs one extension library through a fixed order of entry point messages: open() loads it and
 * sends 1 and 3, send() passes on 6 or 7, and close() sends 4 and 2 before unloading. An answer
 * other than 0 to a message is printed through the model and does not stop the sequence. When the
 * configuration names no LUCFACEDIR, open() makes a scratch folder that lives until close().
 */
#include "standins/host/quillhost/extension_lines.h"

#include <filesystem>
#include <system_error>

#include "platform/process.h"

namespace quillhost {

namespace {
// A new folder under the system's temporary folder; empty when none can be made.
std::string make_scratch_folder() {
    std::error_code error;
    const auto base = std::filesystem::temp_directory_path(error);
    if (error) return {};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto folder =
            base / ("quillhost-extension-" + std::to_string(platform::current_process_id()) + "-" +
                    std::to_string(attempt));
        // create_directory gives false for a folder that already exists, so a name left by an
        // earlier session moves on to the next number.
        if (std::filesystem::create_directory(folder, error)) return folder.string();
    }
    return {};
}
}  // namespace

std::unique_ptr<ExtensionLines> ExtensionLines::open(model::HostModel& model,
                                                     model::LispEvaluator& lisp,
                                                     const std::string& library,
                                                     ExtensionHost::Options options,
                                                     std::string& failure) {
    // A reference into `options`: the folder must be entered before `options` is moved into the
    // new object below.
    std::map<std::string, std::string>& config = options.config;
    std::string scratch;
    if (config.count("LUCFACEDIR") == 0) {
        scratch = make_scratch_folder();
        if (scratch.empty()) {
            failure = "cannot make a scratch folder for the extension";
            return nullptr;
        }
        config["LUCFACEDIR"] = scratch + "/";
    }
    std::unique_ptr<ExtensionLines> lines(
        new ExtensionLines(model, lisp, std::move(options), scratch));
    // On a failed load, `lines` is destroyed on return, and its close() removes the scratch
    // folder.
    if (!lines->host_.load(library, failure)) return nullptr;
    lines->message(1);
    lines->message(3);
    return lines;
}

ExtensionLines::~ExtensionLines() {
    close();
}

std::vector<std::string> ExtensionLines::close() {
    if (closed_) return {};
    // Set before any message goes out, so the destructor's call after an explicit close() does
    // nothing.
    closed_ = true;
    message(4);
    message(2);
    host_.unload();
    // Only a folder made by open() is named here; one given in the configuration is left alone.
    if (!scratch_folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(scratch_folder_, ignored);
    }
    // Read after the unload, so that blocks still held at that point are among the faults.
    return host_.faults();
}

void ExtensionLines::message(int code) {
    const int answer = host_.send(code);
    if (answer != 0) {
        model_.print("[entry point " + std::to_string(code) + " answered " +
                     std::to_string(answer) + "]");
    }
}

std::string ExtensionLines::send(const std::string& word) {
    if (word == "reconfigure") {
        message(6);
    } else if (word == "end") {
        message(7);
    } else {
        return "an extension line takes reconfigure or end, not \"" + word + "\"";
    }
    return {};
}

}  // namespace quillhost
