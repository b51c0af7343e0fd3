// The places the shader list and the preset files are looked for: the current folder, the
// folder of SHADE, the folders of QMRK; paths joined with "\" and shown shortened.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/path.h"
#include "render/data/shaders.h"

namespace shader_paths {

inline constexpr std::size_t kShownPathWidth = 48;

inline std::string join_backslash(const std::string& folder, const char* name) {
    return folder + '\\' + name;
}

inline std::FILE* open_file(const std::string& path, const char* mode) {
    return std::fopen(platform::native_path(path).c_str(), mode);
}

// A place looked in, as the alerts show it: shortened and upper-cased.
inline std::string shown(const std::string& path) {
    char text[4096];
    std::snprintf(text, sizeof text, "%s", path.c_str());
    path_shorten(text, kShownPathWidth);
    text_upper_sbcs(text);
    return text;
}

// The ";"-separated folders of a configuration value, until `visit` answers true.
template <class Visit>
void for_each_folder(const char* list, Visit&& visit) {
    if (list == nullptr) return;
    const std::string folders = list;
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(';', start), folders.size());
        if (end > start && visit(folders.substr(start, end - start))) return;
        start = end + 1;
    }
}

inline std::string config_text(const char* name) {
    const char* value = host_getenv_str(name);
    return value != nullptr ? value : "";
}

}  // namespace shader_paths
