// The entry of a list of named entries (each with a `name`) that has the name; null when none.
#pragma once

#include <algorithm>
#include <span>
#include <string_view>

namespace kuv_differential {

template <class Entry>
const Entry* FindNamed(std::span<const Entry> entries, std::string_view name) {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const Entry& entry) { return entry.name == name; });
    return found == entries.end() ? nullptr : &*found;
}

}  // namespace kuv_differential
