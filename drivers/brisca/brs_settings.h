// brisca's settings, kept in the section "BRISCA" of the host's ini file:
//
//   DisplayList   1     record and replay display lists
//   Bypass        1     replay through the 16-bit companion on the screen; Win32s only (read
//                       and written there alone, 0 elsewhere)
//   BlockSize     2048  bytes a display-list block
//
// Values are decimal integers.
#pragma once

#include <string_view>

namespace brisca {

// The smallest block: its seven header ints and one entry of two points (five ints).
inline constexpr int kBrsSmallestBlockSize = (7 + 5) * 4;

// A context's settings; brs_read_settings gives the defaults of the platform in force.
struct BrsSettings {
    int display_list = 1;
    int bypass = 0;
    int block_size = 2048;
};

// The settings of `ini_path`, the defaults for keys it lacks (and for no path); a BlockSize
// below the smallest block is raised to it.
BrsSettings brs_read_settings(std::string_view ini_path);

// Writes DisplayList, Bypass (on Win32s only) and BlockSize as decimal text; nothing without a
// path.
void brs_write_settings(const BrsSettings& settings, std::string_view ini_path);

}  // namespace brisca
