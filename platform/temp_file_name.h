// Temporary files (GetTempPath, GetTempFileName).
//
// The temporary folder is $TMP, else $TEMP, else $TMPDIR, else "/tmp", ending in "/". A
// temporary name is the folder, the first three bytes of the prefix, a number of four hex
// digits and ".TMP": with a number given, that number (its low 16 bits) and nothing is created;
// with 0, numbers from one taken from the clock are tried in turn until a file of that name
// can be created new (empty), which then exists.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace platform {

std::string temp_path();

// kPathNotFound when the folder does not exist; kFileExists when every number is taken.
Result<std::string> temp_file_name(std::string_view folder, std::string_view prefix,
                                   std::uint32_t number);

}  // namespace platform
