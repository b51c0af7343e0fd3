// The per-user, per-namespace names of named objects.
#include "platform/object_name.h"

#include "platform/syscalls.h"

namespace platform {
namespace {

// Joins a fixed prefix, the user id, the optional namespace and the base with dashes; only the
// namespace and base pass through the separator filter, because those two come from outside.
void append_component(std::string& name, std::string_view part) {
    for (const char c : part) name += c == '/' || c == '\\' ? '_' : c;
}

}  // namespace

std::string object_name(std::string_view base) {
    std::string name = "quill-" + std::to_string(syscalls().getuid()) + "-";
    const char* space = syscalls().getenv("QUILL_NAMESPACE");
    if (space != nullptr && space[0] != '\0') {
        append_component(name, space);
        name += '-';
    }
    append_component(name, base);
    return name;
}

}  // namespace platform
