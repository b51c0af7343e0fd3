// The window entries of the runtime directory.
#include "platform/window_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/case_blind.h"
#include "platform/os_failure.h"
#include "platform/runtime_directory.h"
#include "platform/syscalls.h"
#include "platform/window_table.h"

namespace platform::detail {
namespace {

// Lets processes find each other's windows through the file system. publish_window writes a class
// name into a file whose name carries the window handle; find_published_window later scans those
// names, drops entries of other owners and of dead processes, and opens a file only for the rest.
// No state is kept in memory: the directory is what processes share, so a search must reckon with
// files that outlived their process.
constexpr std::size_t kClassNameLimit = 256;

// The class name in an entry; "" when it cannot be read.
std::string read_entry(const std::string& path) {
    const int fd =
        retry_on_eintr([&] { return syscalls().open(path.c_str(), O_RDONLY | O_CLOEXEC, 0); });
    if (fd < 0) return "";
    char buffer[kClassNameLimit];
    // publish_window refuses names over 256 bytes, so this buffer has room for a whole name.
    const ssize_t got = retry_on_eintr([&] { return syscalls().read(fd, buffer, sizeof buffer); });
    syscalls().close(fd);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : "";
}

bool process_alive(ProcessId process) {
    // Signal 0 delivers nothing and just tests that the process exists; EPERM still means it does,
    // under another user.
    return syscalls().kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM;
}

}  // namespace

std::string publish_window(WindowHandle window, std::string_view class_name) {
    auto directory = runtime_directory();
    if (!directory || class_name.size() > kClassNameLimit) return "";
    const std::string entry = *directory + "/window-" + std::to_string(window);
    const int fd = retry_on_eintr([&] {
        return syscalls().open(entry.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    });
    if (fd < 0) return "";
    const ssize_t written =
        retry_on_eintr([&] { return syscalls().write(fd, class_name.data(), class_name.size()); });
    syscalls().close(fd);
    // A short write would leave a cut-off class name that a search could match, so the entry is
    // removed and the caller gets an empty path.
    if (written != static_cast<ssize_t>(class_name.size())) {
        syscalls().unlink(entry.c_str());
        return "";
    }
    return entry;
}

void unpublish_window(const std::string& entry) {
    if (!entry.empty()) syscalls().unlink(entry.c_str());
}

Result<WindowHandle> find_published_window(std::string_view class_name, ProcessId owner) {
    auto directory = runtime_directory();
    if (!directory) return directory.error();
    DIR* entries = syscalls().opendir(directory->c_str());
    if (entries == nullptr) return record_errno_failure("opendir", *directory, errno);
    WindowHandle found = 0;
    while (const struct dirent* entry = syscalls().readdir(entries)) {
        unsigned long window = 0;
        int end = 0;
        // %n is not counted as a conversion, so 1 means the number was read, and end tells where
        // it stopped. For "window-12x" end is 9, where an 'x' stands, so the name is skipped.
        if (std::sscanf(entry->d_name, "window-%lu%n", &window, &end) != 1 ||
            entry->d_name[end] != '\0') {
            continue;
        }
        const ProcessId process = process_of_window(static_cast<WindowHandle>(window));
        if ((owner != 0 && process != owner) || !process_alive(process)) continue;
        if (equal_case_blind(read_entry(*directory + "/" + entry->d_name), class_name)) {
            found = static_cast<WindowHandle>(window);
            break;
        }
    }
    syscalls().closedir(entries);
    if (found == 0) {
        return record_failure("find_window", std::string(class_name), Win32Error::kFileNotFound,
                              "no such window");
    }
    return found;
}

ProcessId process_of_entry(const char* name) {
    unsigned long number = 0;
    int end = 0;
    // For "msg-42.tmp" sscanf also returns 1 but stops before %n, so end stays 0 and name[0], an
    // 'm', fails the test; "msg-42.sock" sets end to 11, the terminator.
    if (std::sscanf(name, "msg-%lu.sock%n", &number, &end) == 1 && name[end] == '\0') {
        return static_cast<ProcessId>(number);
    }
    if (std::sscanf(name, "window-%lu%n", &number, &end) == 1 && name[end] == '\0') {
        return process_of_window(static_cast<WindowHandle>(number));
    }
    return 0;
}

}  // namespace platform::detail
