// quillhost's runtime extension (--extension): the library loaded into the host's process and
// served by the host model, with the entry point's messages around the script: 1 (load) and 3
// (drawing opened) before it, 4 (drawing closed) and 2 (unload) after it, and 6 or 7 from the
// script's "extension reconfigure" and "extension end" lines.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standins/host/extension/extension_host.h"
#include "standins/host/quillhost/script.h"

namespace quillhost {

class ExtensionLines : public ScriptExtension {
  public:
    // Loads the library and sends 1 and 3. The configuration values are the extension's
    // (--config); LUCFACEDIR, when not given, is a folder of the session's own that goes with
    // it. Null, with `failure` saying why, when the library cannot be loaded.
    static std::unique_ptr<ExtensionLines> open(model::HostModel& model, model::LispEvaluator& lisp,
                                                const std::string& library,
                                                ExtensionHost::Options options,
                                                std::string& failure);
    ~ExtensionLines() override;  // closes when close() was not called

    // Sends 4 and 2 and unloads: the faults of the extension (foreign blocks, blocks held at
    // unload).
    std::vector<std::string> close();

    std::string send(const std::string& word) override;

    // A call of a function the extension defined; nothing when it defines none of the name.
    std::optional<model::LispValue> call(const std::string& name,
                                         const std::vector<model::LispValue>& arguments) {
        return host_.call(name, arguments);
    }

  private:
    ExtensionLines(model::HostModel& model, model::LispEvaluator& lisp,
                   ExtensionHost::Options options, std::string scratch_folder)
        : model_(model),
          host_(model, lisp, std::move(options)),
          scratch_folder_(std::move(scratch_folder)) {}
    void message(int code);

    model::HostModel& model_;
    ExtensionHost host_;
    bool closed_ = false;
    std::string scratch_folder_;  // made for the session; empty when LUCFACEDIR was given
};

}  // namespace quillhost
