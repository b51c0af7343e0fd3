// A shared library for the attach tests: it counts its attach and detach notifications and
// reports its own module handle, so a test can check that they came with the right one.
#include <cstdint>

#include "platform/module_handle.h"

namespace {

std::uintptr_t attached_module = 0;
std::uintptr_t* detached_module = nullptr;  // where the test wants the detach reported

void attached(platform::ModuleHandle module) {
    attached_module = static_cast<std::uintptr_t>(module);
}

void detached(platform::ModuleHandle module) {
    if (detached_module != nullptr) *detached_module = static_cast<std::uintptr_t>(module);
}

const platform::LibraryAttachment kAttachment(&attached, &detached);

}  // namespace

extern "C" __attribute__((visibility("default"))) std::uintptr_t attach_module_attached() {
    return attached_module;
}

extern "C" __attribute__((visibility("default"))) void attach_module_report_detach(
    std::uintptr_t* where) {
    detached_module = where;
}
