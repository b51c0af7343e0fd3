// Profile (ini) files: GetPrivateProfileString, GetPrivateProfileInt and
// WritePrivateProfileString.
//
// A file is lines of "[section]" and "key=value"; other lines (comments, blank lines) are kept
// as they are when the file is written again. Sections and keys are found case-blind; keys,
// values and section names are taken without the blanks around them, and a value in matching
// double quotes without its quotes. The first of two equal sections or keys counts.
//
// A file named without a folder ("qmrk.ini") lives in the per-user profile folder: the value
// of QUILL_PROFILE_DIR, else $HOME/.config/quill (made when a file is first written there).
// Tests point QUILL_PROFILE_DIR at a temporary folder. Other names are paths ("\" or "/").
//
// Every text copied to the caller takes the caller's size and is cut with its terminator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace platform {

// The path a profile file name stands for (see above).
std::string profile_file_path(std::string_view file);

// GetPrivateProfileString: the value of `key` in `section` (`default_value` when there is
// none, without its trailing blanks) into `buffer`, cut to `size` - 1 bytes and ended with a
// zero; returns the bytes copied without the zero. With a null `key`: the section's keys, each
// ended with a zero and the list with a second one; when they do not fit, the list is cut
// (with its two zeros) and the answer is `size` - 2. Nothing is written for a `size` of 0.
std::uint32_t get_private_profile_string(std::string_view section, const char* key,
                                         std::string_view default_value, char* buffer,
                                         std::uint32_t size, std::string_view file);

// GetPrivateProfileInt: the value's leading decimal number (with an optional sign); 0 for a
// value that does not start with one; `default_value` when there is no such key.
int get_private_profile_int(std::string_view section, std::string_view key, int default_value,
                            std::string_view file);

// WritePrivateProfileString: sets `key` in `section` to `value`, making the file and the section
// when missing (a new key goes at the end of its section; a key there keeps its spelling). A null
// `value` deletes the key, a null `key` the whole section. The file is written whole to a new file
// that then replaces it. The error of the failed file call otherwise.
Win32Error write_private_profile_string(std::string_view section, const char* key,
                                        const char* value, std::string_view file);

}  // namespace platform
