// The local calendar clock: the machine's local date and time in whole seconds and its offset
// from UTC, as the database driver's CURRENT_DATE, CURRENT_TIME, CURRENT_TIMESTAMP, time-zone
// displacement and stop report read them. It reads the real-time clock through the
// clock_gettime entry of the call table (syscalls.h) and breaks it down through the tzset and
// localtime_r entries, so the TZ environment variable in force is honoured; a test injects a
// clock by swapping clock_gettime.
#pragma once

#include <ctime>

namespace platform {

struct LocalTime {
    std::tm fields{};               // the local calendar fields, as localtime_r gives them
    long offset_east_seconds = 0;   // seconds east of UTC (negative west of it)
};

LocalTime local_time();

}  // namespace platform
