// Directory search: wildcard matching and the listing itself.
#include "platform/directory_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/case_blind.h"
#include "platform/os_failure.h"
#include "platform/path.h"
#include "platform/syscalls.h"

namespace platform {
namespace {

// Glob matching with backtracking to the last "*": linear in practice, no recursion.
bool glob_match(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0;
    // The place of the last "*" in the pattern, and the first character of the name after those it
    // has taken so far.
    std::size_t star = std::string_view::npos, star_n = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || ascii_lower(pattern[p]) == ascii_lower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_n = n;
        } else if (star != std::string_view::npos) {
            // On a mismatch the last "*" takes one character more and the rest of the pattern is
            // tried again from there. "*.ini" on "a.b.ini" first pairs the "." at 1, fails at "b",
            // and goes on until the star holds "a.b".
            p = star + 1;
            n = ++star_n;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

bool matches_wildcard(std::string_view pattern, std::string_view name) {
    if (glob_match(pattern, name)) return true;
    // "kuv.*" fails on "kuv" above because its dot finds no partner; without the last two
    // characters the pattern is "kuv" and matches. Names with a dot are kept out of this second
    // try, or "kuv*.*" would be judged by "kuv*" for them too.
    return pattern.ends_with(".*") && name.find('.') == std::string_view::npos &&
           glob_match(pattern.substr(0, pattern.size() - 2), name);
}

Result<std::vector<DirectoryEntry>> find_files(std::string_view pattern_path) {
    const std::string given = with_forward_slashes(pattern_path);
    const std::size_t slash = given.rfind('/');
    const std::string pattern = slash == std::string::npos ? given : given.substr(slash + 1);
    // "Config\\*.ini" splits into the directory "Config/" and the pattern "*.ini". The slash stays
    // with the directory because entry names are appended to it directly below.
    const std::string directory =
        slash == std::string::npos ? "./" : native_path(given.substr(0, slash + 1));  // ends in "/"

    // The failure names the pattern inside the directory, so a missing directory maps to
    // kPathNotFound.
    DIR* listing = syscalls().opendir(directory.c_str());
    if (listing == nullptr) {
        return detail::record_errno_failure("opendir", directory + pattern, errno);
    }
    std::vector<DirectoryEntry> entries;
    while (const struct dirent* entry = syscalls().readdir(listing)) {
        if (!matches_wildcard(pattern, entry->d_name)) continue;
        const std::string full = directory + entry->d_name;
        struct stat status {};
        // stat follows symbolic links, so a link is described by its target, and a link whose
        // target is missing is left out as well.
        if (syscalls().stat(full.c_str(), &status) != 0) continue;  // gone since it was listed
        DirectoryEntry found;
        found.name = entry->d_name;
        found.is_directory = S_ISDIR(status.st_mode);
        found.size = found.is_directory ? 0 : static_cast<std::uint64_t>(status.st_size);
        found.last_write = file_time_from_unix(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
        entries.push_back(std::move(found));
    }
    syscalls().closedir(listing);
    // readdir gives no useful order. Names that differ only in case compare equal here, so their
    // order among themselves is not fixed.
    std::sort(entries.begin(), entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
        return less_case_blind(a.name, b.name);
    });
    return entries;
}

}  // namespace platform
