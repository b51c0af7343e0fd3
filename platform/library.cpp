// Shared libraries over dlopen, dlsym and dlclose.
#include "platform/library.h"

#include <dlfcn.h>

#include <utility>

#include "platform/os_failure.h"
#include "platform/path.h"
#include "platform/syscalls.h"

namespace platform {
namespace {

// The loader's text for its last failure (dlerror), cleared by reading it.
std::string loader_error() {
    // dlerror gives null when no failure is pending, and a std::string must not be built from
    // null.
    const char* text = syscalls().dlerror();
    return text != nullptr ? text : "unknown loader failure";
}

}  // namespace

// The source is left with a null handle, so its destructor does not close the library a second
// time.
SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), name_(std::move(other.name_)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    // Without this test a self-move would unload the library it is meant to keep.
    if (this != &other) {
        // The old library has to go before its handle is overwritten, or nothing could close it
        // any more.
        if (is_loaded()) unload();
        handle_ = std::exchange(other.handle_, nullptr);
        name_ = std::move(other.name_);
    }
    return *this;
}

SharedLibrary::~SharedLibrary() {
    // Tested first because unload records a failure when nothing is loaded, which would overwrite
    // the last error.
    if (is_loaded()) unload();
}

Result<SharedLibrary> SharedLibrary::load(std::string_view name) {
    SharedLibrary library;
    const bool is_path = name.find_first_of("/\\") != std::string_view::npos;
    library.name_ = is_path ? native_path(name) : std::string(name);
    syscalls().dlerror();  // forget an earlier failure
    library.handle_ = syscalls().dlopen(library.name_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library.handle_ == nullptr) {
        return detail::record_failure("dlopen", library.name_, Win32Error::kModNotFound,
                                      loader_error());
    }
    return library;
}

Result<void*> SharedLibrary::symbol(const std::string& name) const {
    if (!is_loaded()) {
        return detail::record_failure("dlsym", name, Win32Error::kInvalidHandle, "not loaded");
    }
    // Clears any older text, so that what loader_error reads below belongs to this lookup.
    syscalls().dlerror();
    void* address = syscalls().dlsym(handle_, name.c_str());
    if (address == nullptr) {
        return detail::record_failure("dlsym", name_ + ":" + name, Win32Error::kProcNotFound,
                                      loader_error());
    }
    return address;
}

Win32Error SharedLibrary::unload() {
    if (!is_loaded()) {
        return detail::record_failure("dlclose", name_, Win32Error::kInvalidHandle, "not loaded");
    }
    // The handle is cleared before the result is known: even when dlclose fails the object counts
    // as not loaded, and the destructor does not try again. name_ stays for the failure text.
    if (syscalls().dlclose(std::exchange(handle_, nullptr)) != 0) {
        return detail::record_failure("dlclose", name_, Win32Error::kGenFailure, loader_error());
    }
    return Win32Error::kSuccess;
}

}  // namespace platform
