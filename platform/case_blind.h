// Case-blind comparison of names as the original file system and profile files compare them:
// ASCII letters fold to lower case, every other byte compares as itself.
#pragma once

#include <algorithm>
#include <string_view>

namespace platform {

constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool equal_case_blind(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

// Orders names as equal_case_blind compares them.
constexpr bool less_case_blind(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return ascii_lower(x) < ascii_lower(y);
    });
}

}  // namespace platform
