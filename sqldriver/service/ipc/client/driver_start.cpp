// The start of a driver executable and its error codes.
#include "sqldriver/service/ipc/client/driver_start.h"

#include "sqldriver/runtime/raise.h"
#include "sqldriver/service/ipc/client/channel.h"

// Launches the executable and hands the started process to the caller, or turns the Win32 error of
// a failed start into the driver's own condition code and raises it. A caller therefore needs no
// check of the returned process.
platform::Process KuvStartDriver(const std::string& path) {
    auto process = platform::Process::start(path);
    if (process) return std::move(process).value();
    switch (process.error()) {
        case platform::Win32Error::kFileNotFound:
            KuvRaise(kKuvErrDriverFile);
            break;
        case platform::Win32Error::kPathNotFound:
            KuvRaise(kKuvErrPathNotFound);
            break;
        case platform::Win32Error::kTooManyOpenFiles:
            KuvRaise(kKuvErrTooManyFiles);
            break;
        case platform::Win32Error::kAccessDenied:
            KuvRaise(kKuvErrAccessDenied);
            break;
        case platform::Win32Error::kNotEnoughMemory:
            KuvRaise(kKuvErrVirtualMemory);
            break;
        case platform::Win32Error::kBadEnvironment:
            KuvRaise(kKuvErrBadEnvironment);
            break;
        case platform::Win32Error::kBadFormat:
            KuvRaise(kKuvErrDriverFormat);
            break;
        default:
            // An error without a case of its own must still reach the caller, so it is raised as a
            // general operating system failure.
            KuvRaise(kKuvErrOperatingSystem);
    }
    // Gives the function a return value after the switch, where each case has already raised.
    return platform::Process();
}
