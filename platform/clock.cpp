// The local calendar clock over the call table.
#include "platform/clock.h"

#include "platform/syscalls.h"

namespace platform {

LocalTime local_time() {
    struct timespec now {};
    syscalls().clock_gettime(CLOCK_REALTIME, &now);
    syscalls().tzset();  // TZ may have changed since the last reading
    const std::time_t seconds = now.tv_sec;
    LocalTime local;
    syscalls().localtime_r(&seconds, &local.fields);
    local.offset_east_seconds = local.fields.tm_gmtoff;
    return local;
}

}  // namespace platform
