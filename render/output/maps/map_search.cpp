// The map search path: the current directory, the drawing's folder and the host's value
// LUCMAPS, joined by ";"; and a map opened along it. Without LUCMAPS the path holds no
// directory, so no map is found.
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/file_stream.h"
#include "platform/path.h"
#include "render/frame/rnd.h"
#include "render/output/maps/maps.h"

namespace {

constexpr std::size_t kCurrentDirectoryMax = 90;

// `next` is the offset where the following entry starts; size() + 1 marks a finished walk.
struct SearchPath {
    std::string entries;
    std::size_t next = 0;
};

// One walk serves every caller, so a new start drops the one in progress.
SearchPath& search_path() {
    static SearchPath path;
    return path;
}

std::string drawing_folder() {
    QelItem value{};
    std::string folder;
    if (qel_getvar("DWGPREFIX", &value) == RTNORM && value.type == RV_STRING &&
        value.value.string != nullptr) {
        // Copied first, because the string has to be given back with qel_free.
        folder = value.value.string;
        qel_free(value.value.string);
    }
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder;
}

bool ends_in_separator(const std::string& text) {
    return !text.empty() && (text.back() == '\\' || text.back() == '/');
}

}  // namespace

// A name restarts the walk and null continues it. The result points into a static string that the
// next call overwrites.
const char* map_path_next(const char* first_name) {
    SearchPath& path = search_path();
    if (first_name != nullptr) {
        path = SearchPath{};
        const char* value = host_getenv_str(first_name);
        if (value == nullptr) {
            // Gives two empty entries, which map_open_on_path skips.
            path.entries = ";";
        } else {
            char directory[4096] = {};
            if (getcwd(directory, sizeof directory) == nullptr) directory[0] = '\0';
            directory[kCurrentDirectoryMax] = '\0';
            path.entries = std::string(directory) + ";" + drawing_folder() + ";" + value;
        }
    }
    // Not >=, so that an empty last entry still counts: "a;b" has size 3, its entries leave `next`
    // at 2 and then 4, and 4 ends the walk.
    if (path.next > path.entries.size()) {
        return nullptr;
    }
    static std::string entry;
    const std::size_t semicolon = std::min(path.entries.find(';', path.next), path.entries.size());
    entry = path.entries.substr(path.next, semicolon - path.next);
    path.next = semicolon + 1;
    return entry.c_str();
}

std::FILE* map_open_on_path(char* directory, const char* name) {
    for (const char* entry = map_path_next("LUCMAPS"); entry != nullptr;
         entry = map_path_next(nullptr)) {
        std::string folder = entry;
        if (folder.empty()) {
            continue;
        }
        // "c:" becomes "c:.\", the current directory of that drive, where "c:\" would be its root.
        if (folder.size() > 1 && folder.back() == ':') folder += '.';
        if (!ends_in_separator(folder)) folder += '\\';
        const std::string candidate = folder + name;
        // Skipping long candidates keeps directory plus name, with the terminator, within
        // kMapPathSize; redir_probe copies both into a reader's path unchecked.
        if (candidate.size() >= kMapPathSize) {
            continue;
        }
        std::FILE* file = platform::open_stream(platform::native_path(candidate).c_str(), "rb");
        if (file != nullptr) {
            // The folder keeps its trailing separator, so callers can append the name directly.
            std::memcpy(directory, folder.c_str(), folder.size() + 1);
            return file;
        }
    }
    directory[0] = '\0';
    return nullptr;
}
