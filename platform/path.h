// Path names as the system writes them, turned into names the host file system finds.
//
// The system writes paths with "\" or "/" and expects the original file system's case-blind
// lookup. native_path converts every "\" to "/", makes each run of separators one, and then,
// for each component that does not exist under its exact name, takes the entry of its parent
// directory that matches it case-blind (ASCII letters); once a component matches nothing, the
// rest stay as given, so a name of a file yet to be created keeps its spelling. Drive letters
// get no special treatment.
//
//   "Data\KUV.INI"   ->  "data/kuv.ini"   when the disk holds data/kuv.ini
//   "Data\New.ini"   ->  "data/New.ini"   when data/ exists but holds no new.ini
//   "a\\b//c/"       ->  "a/b/c/"         a trailing separator stays
#pragma once

#include <string>
#include <string_view>

#include "platform/error.h"

namespace platform {

// "\" replaced by "/"; nothing else changes.
std::string with_forward_slashes(std::string_view path);

// The host name of `path`, found case-blind as described above. Never fails: what cannot be
// matched is returned as given (after the separator conversion).
std::string native_path(std::string_view path);

// The absolute form of `name` (GetFullPathName): native_path, made absolute against the current
// directory, with "." and ".." components and repeated separators removed. The name need not
// exist; symbolic links are not followed. An empty name gives kInvalidParameter.
Result<std::string> full_path(std::string_view name);

}  // namespace platform
