// Module paths through /proc/self/exe and dladdr1.
#include "platform/module_path.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>

#include <cerrno>

#include "platform/os_failure.h"
#include "platform/syscalls.h"

namespace platform {

// Takes the executable's path from the kernel and a library's path from the dynamic loader's link
// map; module_path_of turns to executable_path when the loader has no name for the module.
Result<std::string> executable_path() {
    constexpr const char* kSelf = "/proc/self/exe";
    char buffer[PATH_MAX];
    const ssize_t length = syscalls().readlink(kSelf, buffer, sizeof buffer);
    if (length < 0) return detail::record_errno_failure("readlink", kSelf, errno);
    // readlink cuts a long path without an error and adds no terminator, so a completely filled
    // buffer may hold only part of the path and is refused.
    if (static_cast<std::size_t>(length) == sizeof buffer) {
        return detail::record_failure("readlink", kSelf, Win32Error::kFilenameExcedRange,
                                      "path longer than PATH_MAX");
    }
    return std::string(buffer, static_cast<std::size_t>(length));
}

Result<std::string> module_path_of(const void* address) {
    Dl_info info{};
    void* map = nullptr;
    // The map is checked as well as the return value because its l_name is read below.
    if (syscalls().dladdr_linkmap(address, &info, &map) == 0 || map == nullptr) {
        return detail::record_failure("dladdr", "", Win32Error::kModNotFound,
                                      "no module holds the address");
    }
    // The executable's own entry in the link map has an empty name.
    const char* name = static_cast<const struct link_map*>(map)->l_name;
    if (name == nullptr || name[0] == '\0') return executable_path();
    return std::string(name);
}

}  // namespace platform
