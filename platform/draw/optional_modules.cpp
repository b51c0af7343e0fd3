// Loading modules by name, the optional modules reported absent, and WinG.
#include "platform/draw/optional_modules.h"

#include <array>
#include <atomic>
#include <map>
#include <mutex>

#include "platform/case_blind.h"
#include "platform/draw/device_context.h"
#include "platform/os_failure.h"

namespace platform {
namespace {

// Loads shared libraries by name, with a short list of names treated as optional: those load only
// from a path registered for them and otherwise fail as not found. load_wing uses the same route,
// then looks up the entry points and tries one of them. The registered paths are shared by the
// whole process under one mutex, while the error mode is an atomic value that is merely kept and
// handed back.
constexpr std::array<std::string_view, 2> kOptionalModules = {"wing32.dll", "Tharp16.dll"};

// The case-blind order makes "WING32.DLL" and "wing32.dll" the same key, in step with is_optional.
struct StandIns {
    std::mutex mutex;
    std::map<std::string, std::string,
             decltype([](std::string_view a, std::string_view b) { return less_case_blind(a, b); })>
        paths;
};

StandIns& stand_ins() {
    static StandIns instance;
    return instance;
}

std::atomic<std::uint32_t> error_mode{0};

bool is_optional(std::string_view name) {
    for (const std::string_view optional : kOptionalModules) {
        if (equal_case_blind(name, optional)) return true;
    }
    return false;
}

// Entry is deduced from the member being filled, so the pointer type declared in WinGEntries
// decides how the symbol is called. On failure `entry` keeps its old value.
template <class Entry>
Win32Error find_entry(const SharedLibrary& library, const char* name, Entry& entry) {
    auto address = library.symbol(name);
    if (!address) return address.error();
    entry = reinterpret_cast<Entry>(address.value());
    return Win32Error::kSuccess;
}

}  // namespace

Result<SharedLibrary> load_module(std::string_view name) {
    if (!is_optional(name)) return SharedLibrary::load(name);
    std::string path;
    {
        // The path is copied out under the lock and the library loaded after its release, so a
        // slow load does not hold up other callers.
        std::lock_guard lock(stand_ins().mutex);
        const auto found = stand_ins().paths.find(std::string(name));
        if (found != stand_ins().paths.end()) path = found->second;
    }
    if (path.empty()) {
        return detail::record_failure("LoadLibrary", name, Win32Error::kModNotFound,
                                      "an optional module this platform does not have");
    }
    return SharedLibrary::load(path);
}

void set_optional_module(std::string_view name, std::string path) {
    std::lock_guard lock(stand_ins().mutex);
    if (path.empty()) {
        stand_ins().paths.erase(std::string(name));
    } else {
        stand_ins().paths[std::string(name)] = std::move(path);
    }
}

std::uint32_t set_error_mode(std::uint32_t mode) {
    return error_mode.exchange(mode);
}

Result<WinG> load_wing() {
    const std::uint32_t previous_mode = set_error_mode(0x8000);  // SEM_NOOPENFILEERRORBOX
    auto library = load_module("wing32.dll");
    // Restored before the result is looked at, so a failed load leaves the caller's mode in place
    // too.
    set_error_mode(previous_mode);
    if (!library) return library.error();
    // The library moves into the result before the lookups, so the entry points come from the very
    // object that is returned with them.
    WinG wing{std::move(library.value()), {}};
    WinGEntries& entries = wing.entries;
    // The braced list runs all five lookups, in order, before the loop starts; the first failure
    // in that order is the one returned.
    for (const Win32Error error :
         {find_entry(wing.library, "WinGRecommendDIBFormat", entries.recommend_dib_format),
          find_entry(wing.library, "WinGCreateBitmap", entries.create_bitmap),
          find_entry(wing.library, "WinGSetDIBColorTable", entries.set_dib_color_table),
          find_entry(wing.library, "WinGBitBlt", entries.bit_blt),
          find_entry(wing.library, "WinGCreateDC", entries.create_dc)}) {
        if (error != Win32Error::kSuccess) return error;
    }
    const DeviceContext test_dc = entries.create_dc();
    if (test_dc == DeviceContext{}) {
        return detail::record_failure("WinGCreateDC", "wing32.dll", Win32Error::kGenFailure,
                                      "no device context");
    }
    delete_dc(test_dc);
    return wing;
}

}  // namespace platform
