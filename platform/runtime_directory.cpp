// The runtime directory: made or checked at each call.
#include "platform/runtime_directory.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/object_name.h"
#include "platform/os_failure.h"
#include "platform/syscalls.h"

namespace platform {

// Makes the per-user directory if it can and then inspects whatever stands at the path, so a
// directory just made and one found there go through the same test.
Result<std::string> runtime_directory() {
    const char* base = syscalls().getenv("XDG_RUNTIME_DIR");
    std::string path = base != nullptr && base[0] == '/' ? base : "/tmp";
    path += "/" + object_name("runtime");
    if (syscalls().mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return detail::record_errno_failure("mkdir", path, errno);
    }
    struct stat status {};
    // lstat does not follow a symbolic link, so a link here fails S_ISDIR below even when it
    // points to a directory.
    if (syscalls().lstat(path.c_str(), &status) != 0) {
        return detail::record_errno_failure("lstat", path, errno);
    }
    if (!S_ISDIR(status.st_mode) || status.st_uid != syscalls().getuid() ||
        (status.st_mode & 0077) != 0) {
        return detail::record_failure("lstat", path, Win32Error::kAccessDenied,
                                      "not a private directory of this user");
    }
    return path;
}

}  // namespace platform
