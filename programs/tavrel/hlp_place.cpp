// Where a help file's index is kept: beside the help file when that folder takes it, else
// found by the host's search path or made beside the host's "qmrk.ini".
#include <cstdio>

#include "hostlink/qel.h"
#include "programs/tavrel/hlp_file.h"
#include "programs/tavrel/tvr_support.h"

namespace {

constexpr int kIndexElsewhere = 16;
constexpr int kPathSize = 512;  // of a located file

std::size_t name_start(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

// `path` with its extension replaced by ".hdx", or ".hdx" appended when it has none.
std::string with_index_extension(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < name_start(path)) return path + ".hdx";
    return path.substr(0, dot) + ".hdx";
}

// Opens the file for update, or creates it when `create`; true when that worked.
bool opens(const std::string& path, bool create) {
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    if (file == nullptr && create) file = std::fopen(path.c_str(), "w+b");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

bool located(const std::string& name, std::string* path) {
    *path = hlp_locate(name);
    return !path->empty();
}

}  // namespace

std::string hlp_locate(const std::string& name) {
    char buffer[kPathSize] = {};
    if (name.empty() || qel_locatefile(name.c_str(), buffer, sizeof buffer) != RTNORM) return "";
    return buffer;
}

int hlp_place_index(const std::string& help_path, std::string* index_path) {
    const std::string beside = with_index_extension(help_path);
    if (opens(beside, true)) {
        *index_path = beside;
        return 0;
    }
    const std::string base = with_index_extension(help_path.substr(name_start(help_path)));
    std::string elsewhere;
    if (!located(base, &elsewhere) || !opens(elsewhere, false)) {
        std::string ini;
        if (!located("qmrk.ini", &ini)) return kHlpNoIndex;
        elsewhere = ini.substr(0, name_start(ini)) + base;
        if (!opens(elsewhere, true)) return kHlpNoIndex;
    }
    qel_printf(tvr_text(kTvrHelpModule, kIndexElsewhere), elsewhere.c_str());
    *index_path = elsewhere;
    return 0;
}
