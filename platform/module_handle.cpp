// Module handles through dladdr: the load base of the object that holds an address.
#include "platform/module_handle.h"

#include <dlfcn.h>

#include "platform/os_failure.h"
#include "platform/syscalls.h"

namespace platform {

// Turns an address into the load base of the module around it. LibraryAttachment applies this to
// its own address to learn which library it is part of.
Result<ModuleHandle> module_of(const void* address) {
    Dl_info info{};
    void* map = nullptr;
    if (syscalls().dladdr_linkmap(address, &info, &map) == 0 || info.dli_fbase == nullptr) {
        return detail::record_failure("dladdr", "", Win32Error::kModNotFound,
                                      "no module holds the address");
    }
    return ModuleHandle{reinterpret_cast<std::uintptr_t>(info.dli_fbase)};
}

LibraryAttachment::LibraryAttachment(Notification attach, Notification detach) : detach_(detach) {
    // When the lookup fails, module_ stays ModuleHandle{} and both notifications still run, with
    // that empty handle.
    if (auto module = module_of(this)) module_ = *module;
    if (attach != nullptr) attach(module_);
}

LibraryAttachment::~LibraryAttachment() {
    if (detach_ != nullptr) detach_(module_);
}

}  // namespace platform
