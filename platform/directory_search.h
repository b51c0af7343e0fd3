// Directory search (FindFirstFile / FindNextFile): the entries of a directory whose names match
// a wildcard pattern, case-blind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/file_time.h"

namespace platform {

struct DirectoryEntry {
    std::string name;  // the name in the directory, as stored there
    bool is_directory = false;
    std::uint64_t size = 0;  // bytes; 0 for a directory
    FileTime last_write;
};

// True when `name` matches `pattern`, ignoring ASCII case: "*" matches any run of characters,
// "?" any one character, every other character itself. As on the original, a pattern ending in
// ".*" also matches names without a dot ("*.*" matches every name, "kuv.*" matches "kuv").
//   "*.ini"  matches "kuv.ini", "KUV.INI", ".ini";  not "kuv.ini.bak", "kuvini"
//   "k?v.*"  matches "kuv.ini", "kav", "KXV.x"
bool matches_wildcard(std::string_view pattern, std::string_view name);

// The entries matching the last component of `pattern_path` in the directory its other
// components name (found as native_path finds it; none means the current directory), sorted by
// name ignoring case. "." and ".." are listed when the pattern matches them, as on the
// original. No match gives an empty list; a missing directory gives kPathNotFound.
//   find_files("Config\\*.ini"), find_files("/etc/kuv.ini"), find_files("*")
Result<std::vector<DirectoryEntry>> find_files(std::string_view pattern_path);

}  // namespace platform
