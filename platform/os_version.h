// Which Windows the platform reports: Windows NT by default, Windows 95 or Win32s when a test
// selects them, so the code paths the system keeps for those versions can be exercised.
//
// The flavour comes from the environment setting QUILL_OS, read once on first use:
//   unset or "nt"   Windows NT
//   "95"            Windows 95
//   "win32s"        Win32s
// Any other value counts as unset (Windows NT).
#pragma once

#include <cstdint>

namespace platform {

enum class OsFlavour { kWindowsNT, kWindows95, kWin32s };

// The flavour in force: the last set_os_flavour, else the one QUILL_OS names.
OsFlavour os_flavour();

// Test hook: overrides the flavour for the whole process from now on, so one test binary can run
// the Windows 95 and Win32s paths beside the NT ones. Production code never calls it.
void set_os_flavour(OsFlavour flavour);

// The version word, shaped like the original's GetVersion:
//   bits 0-7 major version, bits 8-15 minor version, bits 16-30 build number,
//   bit 31 (0x80000000) set for Windows 95 and Win32s, clear for NT.
// Values: NT 4.0 build 1381 = 0x05650004, Windows 95 4.0 build 950 = 0xC3B60004,
// Win32s 3.10 = 0x80000A03.
std::uint32_t version_word();

// The top bit of a version word: set for Windows 95 and Win32s.
inline constexpr std::uint32_t kVersionNotNT = 0x80000000u;

}  // namespace platform
