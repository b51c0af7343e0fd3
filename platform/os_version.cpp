// The reported Windows flavour: QUILL_OS read once, overridable by the test hook.
#include "platform/os_version.h"

#include <atomic>
#include <string_view>

#include "platform/syscalls.h"

namespace platform {
namespace {

// Keeps one process-wide flavour in an atomic that the getter, the setter and the version word all
// go through. The environment is consulted when that atomic is first touched.
OsFlavour flavour_from_environment() {
    const char* value = syscalls().getenv("QUILL_OS");
    if (value == nullptr) return OsFlavour::kWindowsNT;
    const std::string_view name(value);
    if (name == "95") return OsFlavour::kWindows95;
    if (name == "win32s") return OsFlavour::kWin32s;
    return OsFlavour::kWindowsNT;
}

std::atomic<OsFlavour>& current_flavour() {
    // A function-local static is initialised once even when threads race here. A first call from
    // the setter also reads the environment, then overwrites the result.
    static std::atomic<OsFlavour> flavour{flavour_from_environment()};
    return flavour;
}

}  // namespace

OsFlavour os_flavour() {
    // Relaxed order is enough because the flavour publishes no other data.
    return current_flavour().load(std::memory_order_relaxed);
}

void set_os_flavour(OsFlavour flavour) {
    current_flavour().store(flavour, std::memory_order_relaxed);
}

std::uint32_t version_word() {
    switch (os_flavour()) {
        case OsFlavour::kWindows95:
            return 0xC3B60004u;
        case OsFlavour::kWin32s:
            return 0x80000A03u;
        case OsFlavour::kWindowsNT:
            break;
    }
    return 0x05650004u;
}

}  // namespace platform
