// Binding an optional routine of another module by name, through the platform's modules.
#include "graphics/dynamic_routine.h"

#include <utility>
#include <vector>

#include "platform/library.h"

ZT_Dynamic_Routine ZD_Load_Dynamic_Routine(const char* library_file_name,
                                           const char* routine_name) {
    auto library = platform::SharedLibrary::load(library_file_name);
    if (!library) library = platform::SharedLibrary::load(library_file_name);
    if (!library) return nullptr;
    auto routine = library->symbol(routine_name);
    if (!routine) return nullptr;  // the library is unloaded with its handle
    // Found: the library stays loaded for as long as the process runs.
    static auto* const kept = new std::vector<platform::SharedLibrary>;
    kept->push_back(std::move(*library));
    return reinterpret_cast<ZT_Dynamic_Routine>(*routine);
}
