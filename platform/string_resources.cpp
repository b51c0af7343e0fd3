// String tables by module, behind one lock: registrations come and go as libraries load.
#include "platform/string_resources.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/module_tables.h"
#include "platform/os_failure.h"

namespace platform {
// Looks up a module's text by number and copies it into caller buffers; the tables live in a
// function-local static, so they exist as soon as a registration first asks for them.
template <>
detail::ModuleTables<StringResource>& detail::tables_of<StringResource>() {
    static detail::ModuleTables<StringResource> tables;
    return tables;
}

std::string_view find_string(ModuleHandle module, std::uint32_t id) {
    const StringResource* found = detail::tables_of<StringResource>().find(
        module, [id](const StringResource& resource) { return resource.id == id; });
    if (found != nullptr) return found->text;
    detail::record_failure("LoadString", "", Win32Error::kResourceNameNotFound,
                           "string " + std::to_string(id) + " is in no table of the module");
    return {};
}

int load_string(ModuleHandle module, std::uint32_t id, char* buffer, int size) {
    if (size < 1 || buffer == nullptr) return 0;
    const std::string_view text = find_string(module, id);
    // One byte is kept for the zero: a 7-byte text and a size of 5 copy 4 bytes.
    const std::size_t copied = std::min(text.size(), static_cast<std::size_t>(size - 1));
    // A missing string comes back as an empty view with a null data pointer, which memcpy must not
    // be given.
    if (copied > 0) std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
}

}  // namespace platform
