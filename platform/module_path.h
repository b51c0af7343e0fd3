// Where the running code lives (GetModuleFileName): the path of the executable, and the path of
// the shared library (or the executable) that holds a given address.
#pragma once

#include <string>

#include "platform/error.h"

namespace platform {

// The absolute path of the running executable.
Result<std::string> executable_path();

// The path of the module that holds `address`: a shared library's path as it was loaded, or
// executable_path() for the executable itself. kModNotFound when no module holds the address.
// Pass a function as reinterpret_cast<const void*>(&function).
Result<std::string> module_path_of(const void* address);

}  // namespace platform
