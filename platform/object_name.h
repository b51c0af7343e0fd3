// Names of the system's named objects (shared memory, and later semaphores, events, registered
// messages, the runtime directory), built in one place so that each user, and each test run
// with its own QUILL_NAMESPACE, sees only its own objects.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// "quill-<uid>-<base>", or "quill-<uid>-<namespace>-<base>" while the environment setting
// QUILL_NAMESPACE is set and not empty (read at each call). "/" and "\" in the namespace or the
// base become "_", so the result is one path component.
//   object_name("x.sys.shm")  ->  "quill-1000-x.sys.shm"
//                                 "quill-1000-test_1a2b3c4d_platform-x.sys.shm"
//                                 (QUILL_NAMESPACE=test_1a2b3c4d_platform)
std::string object_name(std::string_view base);

}  // namespace platform
