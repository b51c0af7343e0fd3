// The process's environment variables, read through the call table (its getenv entry), so a
// test can give the code under it any environment without changing the process's own.
#pragma once

namespace platform {

// The value of environment variable `name`; null when it is not set. Valid until the
// environment changes, as getenv's.
const char* environment_variable(const char* name);

}  // namespace platform
