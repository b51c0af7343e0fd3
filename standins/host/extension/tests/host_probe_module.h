// The probe module (host_probe.h) as the library's tests load it: the module loaded into the
// process, its entries found by name, and a host whose table is bound to the calling thread.
#pragma once

#include "platform/library.h"
#include "render/frame/rnd.h"
#include "standins/host/extension/tests/host_probe.h"

// The entry `name` of the loaded module as `Function`; null when it has none.
template <class Function>
Function* quillhost_probe_entry(platform::SharedLibrary& module, const char* name) {
    auto address = module.symbol(name);
    return address.ok() ? reinterpret_cast<Function*>(*address) : nullptr;
}

// Loads the module at `path` into `module` and makes a host (quillhost_probe_new) whose table
// the library's routines of this thread then call; null when either fails.
inline QuillHostProbe* quillhost_probe_open(platform::SharedLibrary& module, const char* path,
                                            const char* library, const char* support) {
    auto loaded = platform::SharedLibrary::load(path);
    if (!loaded.ok()) return nullptr;
    module = std::move(*loaded);
    QuillHostProbe* probe = quillhost_probe_entry<decltype(quillhost_probe_new)>(
        module, "quillhost_probe_new")(library, support);
    if (probe == nullptr) return nullptr;
    rnd_bind_host_table(quillhost_probe_entry<decltype(quillhost_probe_table)>(
        module, "quillhost_probe_table")(probe));
    hostclass_forget();
    return probe;
}

#define PROBE(name) (*quillhost_probe_entry<decltype(name)>(probe_library_, #name))
