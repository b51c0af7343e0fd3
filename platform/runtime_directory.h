// The per-user runtime directory: where the layer keeps the sockets of the processes' message
// endpoints and the table of registered message names.
#pragma once

#include <string>

#include "platform/error.h"

namespace platform {

// "<base>/" + object_name("runtime"), so per user and per QUILL_NAMESPACE, where <base> is
// $XDG_RUNTIME_DIR when that is an absolute path, else /tmp. Made with mode 0700 when missing.
// An existing entry is used only when it is a directory (not a symbolic link) owned by the
// calling user and closed to everyone else; otherwise kAccessDenied, so another user cannot
// plant or watch the layer's files.
Result<std::string> runtime_directory();

}  // namespace platform
