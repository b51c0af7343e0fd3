// String tables (STRINGTABLE resources and LoadString) kept as C++ tables in the module that
// owns them.
//
// A library declares its table once, at namespace scope in a source file of the library:
//
//     constexpr platform::StringResource kStrings[] = {{6, "Gestor ..."}, {103, "..."}};
//     const platform::StringTableRegistration kStringTable(kStrings);
//
// The registration files the table under the module that holds it (module_handle.h) while the
// module is loaded, so load_string(module, id, ...) finds the text as LoadString finds it in
// the module's resources. A program or test may register a table for any module handle.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/module_handle.h"
#include "platform/module_tables.h"

namespace platform {

struct StringResource {
    std::uint32_t id;
    std::string_view text;  // exactly as the resource gives it
};

// The registration that files a table while it lives, under the module holding the table or a
// module given (module_tables.h).
template <>
detail::ModuleTables<StringResource>& detail::tables_of<StringResource>();
using StringTableRegistration = detail::TableRegistration<StringResource>;

// The text of string `id` of `module`'s table; kResourceNameNotFound (last error) and an empty
// view when the module has no table or the table no such string.
std::string_view find_string(ModuleHandle module, std::uint32_t id);

// LoadString: copies at most `size` - 1 bytes of string `id` into `buffer`, ends them with a
// zero byte and returns the number of bytes copied; 0 (with nothing written but the zero)
// when there is no such string, and 0 with nothing written at all when `size` is below 1.
int load_string(ModuleHandle module, std::uint32_t id, char* buffer, int size);

}  // namespace platform
