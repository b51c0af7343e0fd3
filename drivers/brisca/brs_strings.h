// brisca's string table (the library's STRINGTABLE), filed under the module that holds it, and
// its texts found by id.
#pragma once

#include <string>
#include <string_view>

namespace brisca {

namespace brs_string_id {
inline constexpr int kErrorCaption = 1;      // "Error"
inline constexpr int kNoMemory = 2;          // the failed block allocation
inline constexpr int kStatisticsLine = 3;    // one viewport's line of the statistics
inline constexpr int kConfigureQuestion = 4;  // asked before the settings dialog
inline constexpr int kStatisticsCaption = 5;
inline constexpr int kDeviceName = 6;  // of the 2001 and 2005 replies
}  // namespace brs_string_id

// String `id` of brisca's table.
std::string_view brs_string(int id);

// The statistics line of viewport `number` using `kilobytes`.
std::string brs_statistics_line(int number, long kilobytes);

}  // namespace brisca
