// C streams over a descriptor opened through the call table.
#include "platform/file_stream.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstring>

#include "platform/os_failure.h"
#include "platform/syscalls.h"

namespace platform {
namespace {

constexpr mode_t kNewStreamMode = 0666;  // less the umask, as fopen creates

// The open(2) flags of a stream mode; -1 for a mode outside the table.
int stream_open_flags(const char* mode) {
    const bool update = std::strchr(mode, '+') != nullptr;  // Reading and writing both.
    switch (mode[0]) {
        case 'r':
            return update ? O_RDWR : O_RDONLY;  // Neither create nor truncate.
        case 'w':
            return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;  // Create, or empty it.
        case 'a':
            return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;  // Every write at the end.
        default:
            return -1;
    }
}

}  // namespace

std::FILE* open_stream(const char* path, const char* mode) {
    const int flags = stream_open_flags(mode);
    if (flags < 0) {
        detail::record_failure("fopen", path, Win32Error::kInvalidParameter, mode);
        return nullptr;
    }
    const int fd = retry_on_eintr([&] { return syscalls().open(path, flags, kNewStreamMode); });
    if (fd < 0) {
        detail::record_errno_failure("open", path, errno);
        return nullptr;
    }
    std::FILE* stream = fdopen(fd, mode);
    if (stream == nullptr) {
        detail::record_errno_failure("fdopen", path, errno);
        syscalls().close(fd);
    }
    return stream;
}

}  // namespace platform
