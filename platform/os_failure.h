// Internal to the platform layer: how its implementation files record a failed call.
//
// Each records through one of these at the point where the call failed, so the mapping to a
// Win32 error, the per-thread last error and the text naming call, path and errno happen in
// one place.
#pragma once

#include <string_view>

#include "platform/error.h"

namespace platform::detail {

// Maps errno_value (with `path` for the file-versus-path distinction and `kind` for errno values
// that depend on the call), records it as the last error with the text
// `call("path"): strerror (errno N)` and returns it.
Win32Error record_errno_failure(std::string_view call, std::string_view path, int errno_value,
                                FailedCall kind = FailedCall::kOther);

// Records an error that does not come from errno (a dlopen failure, a bad argument) with the
// given detail text, and returns it.
Win32Error record_failure(std::string_view call, std::string_view path, Win32Error error,
                          std::string_view detail);

}  // namespace platform::detail
