// Environment variables through the call table.
#include "platform/environment.h"

#include "platform/syscalls.h"

namespace platform {

const char* environment_variable(const char* name) {
    return syscalls().getenv(name);
}

}  // namespace platform
