// Reading what the process holds: /proc/self/fd, /proc/self/maps and /dev/shm.
#include "testing/os_resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <system_error>

#include "platform/object_name.h"

namespace quill::testing {
namespace {

namespace fs = std::filesystem;

// The path a descriptor or mapping was opened on. The kernel marks a file removed while still
// held with " (deleted)"; the mark is dropped, so that an object held since `before` whose name
// goes meanwhile (the last holder of an earlier test's server removes the name just before it
// lets go) is still the same entry and does not count as one that appeared.
std::string opened_path(std::string path) {
    constexpr std::string_view kDeletedMark = " (deleted)";
    if (path.ends_with(kDeletedMark)) path.resize(path.size() - kDeletedMark.size());
    return path;
}

// The shared mappings of /proc/self/maps ("address perms offset device inode path"), by path.
std::multiset<std::string> read_shared_mappings() {
    std::multiset<std::string> mappings;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string address, perms, offset, device, inode, path;
        fields >> address >> perms >> offset >> device >> inode;
        std::getline(fields >> std::ws, path);
        if (perms.size() == 4 && perms[3] == 's') {
            mappings.insert(path.empty() ? "(anonymous)" : opened_path(path));
        }
    }
    return mappings;
}

template <class Set>
void append_difference(std::string& lines, const char* kind, const Set& from, const Set& to,
                       const char* sign) {
    Set only;
    std::set_difference(from.begin(), from.end(), to.begin(), to.end(),
                        std::inserter(only, only.end()));
    for (const std::string& item : only) lines += std::string(sign) + kind + " " + item + "\n";
}

template <class Set>
void append_changes(std::string& lines, const char* kind, const Set& before, const Set& after,
                    bool with_lost) {
    append_difference(lines, kind, after, before, "+ ");
    if (with_lost) append_difference(lines, kind, before, after, "- ");
}

std::string changes(const OsResources& before, const OsResources& after, bool with_lost) {
    std::string lines;
    append_changes(lines, "descriptor", before.descriptors, after.descriptors, with_lost);
    append_changes(lines, "shared mapping", before.shared_mappings, after.shared_mappings,
                   with_lost);
    append_changes(lines, "named object", before.named_objects, after.named_objects, with_lost);
    return lines;
}

}  // namespace

OsResources OsResources::now() {
    OsResources held;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
        std::error_code unreadable;
        const fs::path target = fs::read_symlink(entry.path(), unreadable);
        // A descriptor another thread closed while the listing ran is skipped.
        if (!unreadable) held.descriptors.insert(opened_path(target.string()));
    }
    held.shared_mappings = read_shared_mappings();
    const std::string prefix = platform::object_name("");
    for (const auto& entry : fs::directory_iterator("/dev/shm", error)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0) held.named_objects.insert(name);
    }
    return held;
}

std::string leaked(const OsResources& before, const OsResources& after) {
    return changes(before, after, true);
}

std::string appeared(const OsResources& before, const OsResources& after) {
    return changes(before, after, false);
}

}  // namespace quill::testing
