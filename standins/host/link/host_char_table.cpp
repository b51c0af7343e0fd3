// The ASCII character table.
#include "standins/host/link/host_char_table.h"

namespace quillhost {

// Builds the 256 entries in byte order, so that an entry's index is its character, working out
// classes by plain ASCII ranges independent of the locale.
std::vector<HostCharEntry> ascii_char_table() {
    std::vector<HostCharEntry> table;
    for (int c = 0; c < 256; ++c) {
        const bool lower = c >= 'a' && c <= 'z';
        const bool upper = c >= 'A' && c <= 'Z';
        const bool digit = c >= '0' && c <= '9';
        const bool space = c == ' ' || (c >= '\t' && c <= '\r');
        const bool hex_letter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        // Classes add up: 'a' gets 2 + 0x40 = 0x42, while '5' gets 4 without the hexadecimal bit.
        const int flags = (upper ? 1 : 0) | (lower ? 2 : 0) | (digit ? 4 : 0) | (space ? 8 : 0) |
                          (hex_letter ? 0x40 : 0);
        const int mapped = lower ? c - 32 : upper ? c + 32 : c;
        table.push_back({static_cast<std::uint8_t>(c), static_cast<std::int16_t>(flags),
                         static_cast<std::int16_t>(mapped), 0});
    }
    return table;
}

}  // namespace quillhost
