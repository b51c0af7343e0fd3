// The directory of the library's module file, kept when the library loads.
#include <string>

#include "platform/module_path.h"
#include "render/output/rout.h"
#include "render/output/rwin_maths.h"

namespace {
// Finds the module that holds this code on the first call and hands out the same string from then
// on.
constexpr std::size_t kModuleNameLimit = 67;
}  // namespace

std::string rwin_module_dir_of(const std::string& module_file) {
    const std::string name = module_file.substr(0, kModuleNameLimit);
    // The separator is kept: "C:\lib\a.dll" gives "C:\lib\", while a name without a separator
    // gives an empty string.
    const std::size_t cut = name.find_last_of("\\/:");
    return cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
}

const std::string& rwin_module_dir() {
    static const std::string kept = [] {
        const auto file =
            platform::module_path_of(reinterpret_cast<const void*>(&rwin_module_dir));
        return file ? rwin_module_dir_of(*file) : std::string();
    }();
    return kept;
}
