// Module handles (HINSTANCE / HMODULE) and a library's attach and detach notifications
// (DllMain's DLL_PROCESS_ATTACH and DLL_PROCESS_DETACH) without a DLL entry point.
//
// A module handle is the load address of a shared library or of the executable, so it is the
// same for every address inside one module and differs between modules. A library that wants
// the notifications defines one LibraryAttachment at namespace scope in a source file of its
// own shared library: the dynamic loader constructs it when the library is loaded (attach) and
// destroys it when the library is unloaded (detach), each time with the library's handle. In a
// static library linked into a program, the object would be built before the program's other
// statics are ready; keep it in the shared library's own source file.
#pragma once

#include <cstdint>

#include "platform/error.h"

namespace platform {

enum class ModuleHandle : std::uintptr_t {};  // ModuleHandle{} is none

// The module that holds `address` (pass a function or an object of the module);
// kModNotFound when no module does.
Result<ModuleHandle> module_of(const void* address);

class LibraryAttachment {
  public:
    using Notification = void (*)(ModuleHandle module);

    // Calls `attach` with the module that holds this object. Either function may be null.
    LibraryAttachment(Notification attach, Notification detach);
    // Calls `detach` with the same module.
    ~LibraryAttachment();
    LibraryAttachment(const LibraryAttachment&) = delete;
    LibraryAttachment& operator=(const LibraryAttachment&) = delete;

    ModuleHandle module() const { return module_; }

  private:
    Notification detach_;
    ModuleHandle module_{};
};

}  // namespace platform
