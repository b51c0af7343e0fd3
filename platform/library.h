// Shared libraries by name (LoadLibrary / GetProcAddress / FreeLibrary) over dlopen.
#pragma once

#include <string>
#include <string_view>

#include "platform/error.h"

namespace platform {

// A loaded library, or none. Move-only; the destructor unloads it (the system unloads the code
// when the last holder lets go).
class SharedLibrary {
  public:
    SharedLibrary() = default;
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    ~SharedLibrary();

    // Loads `name`, binding all its symbols now. A name with "/" or "\" is a path (found as
    // native_path finds it); a bare name ("libm.so.6") is searched for as the dynamic loader
    // searches. kModNotFound when it cannot be loaded; last_error_text() then holds the
    // loader's reason.
    static Result<SharedLibrary> load(std::string_view name);

    bool is_loaded() const { return handle_ != nullptr; }

    // The address of the exported symbol `name`; kProcNotFound when there is none, and
    // kInvalidHandle when no library is loaded.
    Result<void*> symbol(const std::string& name) const;

    // Unloads; then not loaded. kInvalidHandle when not loaded.
    Win32Error unload();

  private:
    void* handle_ = nullptr;
    std::string name_;  // as passed to the loader, for failure texts
};

}  // namespace platform
