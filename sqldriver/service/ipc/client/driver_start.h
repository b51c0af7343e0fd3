// Starting a driver executable detached, with the start failures as condition codes.
#pragma once

#include <string>

#include "platform/process.h"

// Starts `path`; raises 45057 (not found), 45058 (path not found), 45060 (too many files),
// 45061 (access denied), 45072 (memory), 45083 (environment), 45059 (not an executable), 45090
// (any other failure).
platform::Process KuvStartDriver(const std::string& path);
