// Separator conversion, case-blind lookup and full paths.
#include "platform/path.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/case_blind.h"
#include "platform/os_failure.h"
#include "platform/syscalls.h"

namespace platform {
namespace {

// Resolves names against the disk one component at a time, then makes them absolute by editing
// text. The public full_path builds on native_path, and both split names with the same helper. The
// existence test uses stat, which follows symbolic links, so a dangling link counts as absent.
bool exists(const std::string& path) {
    struct stat status {};
    return syscalls().stat(path.c_str(), &status) == 0;
}

std::string joined(const std::string& directory, std::string_view name) {
    // An empty directory stands for the start of a relative path; adding a slash here would make
    // it absolute.
    if (directory.empty()) return std::string(name);
    std::string result = directory;
    if (result.back() != '/') result += '/';
    result += name;
    return result;
}

// The entry of `directory` that equals `name` ignoring case; the smallest such name when there
// are several, so the choice does not depend on the directory's order.
std::optional<std::string> entry_case_blind(const std::string& directory, std::string_view name) {
    DIR* listing = syscalls().opendir(directory.empty() ? "." : directory.c_str());
    if (listing == nullptr) return std::nullopt;
    std::optional<std::string> found;
    while (const struct dirent* entry = syscalls().readdir(listing)) {
        const std::string_view candidate(entry->d_name);
        if (equal_case_blind(candidate, name) && (!found || candidate < *found)) {
            // Copied, since the entry's storage may be reused by the next readdir and is gone
            // after closedir.
            found = std::string(candidate);
        }
    }
    syscalls().closedir(listing);
    return found;
}

// The parts are views into `path`, which must outlive them. Empty pieces are dropped, so "/a//b/"
// gives "a" and "b".
std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

std::string with_forward_slashes(std::string_view path) {
    std::string result(path);
    for (char& c : result) {
        if (c == '\\') c = '/';
    }
    return result;
}

std::string native_path(std::string_view path) {
    std::string given = with_forward_slashes(path);
    given.erase(std::unique(given.begin(), given.end(),
                            [](char a, char b) { return a == '/' && b == '/'; }),
                given.end());
    // An exact hit skips the directory scans.
    if (given.empty() || exists(given)) return given;

    std::string resolved = given.front() == '/' ? "/" : "";
    bool matching = true;  // false once a component matched nothing: no later one can exist
    for (const std::string_view part : components(given)) {
        std::string candidate = joined(resolved, part);
        // An exact name wins over a case-blind one. With only "data" on disk, "Data/New.ini" first
        // becomes "data"; "New.ini" then matches nothing and keeps its spelling.
        if (matching && part != "." && part != ".." && !exists(candidate)) {
            if (const auto entry = entry_case_blind(resolved, part)) {
                candidate = joined(resolved, *entry);
            } else {
                matching = false;
            }
        }
        resolved = std::move(candidate);
    }
    // Splitting lost the trailing slash, so it is put back here. Neither back() meets an empty
    // string, because an empty name returned earlier.
    if (given.back() == '/' && resolved.back() != '/') resolved += '/';
    return resolved;
}

Result<std::string> full_path(std::string_view name) {
    if (name.empty()) {
        return detail::record_failure("full_path", name, Win32Error::kInvalidParameter,
                                      "empty name");
    }
    std::string path = native_path(name);
    if (path.front() != '/') {
        char directory[PATH_MAX];
        if (syscalls().getcwd(directory, sizeof directory) == nullptr) {
            return detail::record_errno_failure("getcwd", name, errno);
        }
        path = joined(directory, path);
    }
    // These views point into `path`, so it must stay unchanged until the result is built.
    std::vector<std::string_view> kept;
    for (const std::string_view part : components(path)) {
        if (part == ".") continue;
        if (part == "..") {
            // A ".." at the root is dropped: "/../a" gives "/a", and "/a/b/../" gives "/a/".
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string result;
    for (const std::string_view part : kept) {
        result += '/';
        result += part;
    }
    if (result.empty()) return std::string("/");
    if (path.back() == '/') result += '/';
    return result;
}

}  // namespace platform
