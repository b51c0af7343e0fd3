// Temporary folder and names.
#include "platform/temp_file_name.h"

#include <cstdio>

#include "platform/environment.h"
#include "platform/file.h"
#include "platform/tick_count.h"

namespace platform {
namespace {

// Finds the temporary folder and builds numbered names in it. A given number is only formatted
// into a name, while 0 starts a search that creates an empty file to claim the name it returns.
std::string name_of(std::string_view folder, std::string_view prefix, std::uint32_t number) {
    std::string name(folder);
    if (!name.empty() && name.back() != '/' && name.back() != '\\') name += '/';
    name += prefix.substr(0, 3);
    char digits[8];
    // The mask keeps the text at four digits, which fit the buffer: 0x12345 gives "2345".
    std::snprintf(digits, sizeof digits, "%04X", number & 0xFFFF);
    return name + digits + ".TMP";
}

}  // namespace

std::string temp_path() {
    for (const char* variable : {"TMP", "TEMP", "TMPDIR"}) {
        const char* value = environment_variable(variable);
        if (value != nullptr && *value != '\0') {
            std::string path(value);
            if (path.back() != '/') path += '/';
            return path;
        }
    }
    return "/tmp/";
}

Result<std::string> temp_file_name(std::string_view folder, std::string_view prefix,
                                   std::uint32_t number) {
    if (!is_directory(folder)) return Win32Error::kPathNotFound;
    if (number != 0) return name_of(folder, prefix, number);
    const std::uint32_t start = tick_count_ms();
    for (std::uint32_t step = 0; step < 0x10000; ++step) {
        // A number ending in 0000 is replaced by 1: from 0xFFFF the search goes on with 0001.
        const std::uint32_t candidate = ((start + step) & 0xFFFF) == 0 ? 1 : start + step;
        std::string name = name_of(folder, prefix, candidate);
        // Creating and claiming are one step, so two searches cannot both get the same name.
        auto made = File::open(name, FileAccess::kReadWrite, Disposition::kCreateNew);
        if (made.ok()) return name;
        if (made.error() != Win32Error::kFileExists) return made.error();
    }
    return Win32Error::kFileExists;
}

}  // namespace platform
