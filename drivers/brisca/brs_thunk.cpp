// Registering the universal thunk and calling through it.
#include "drivers/brisca/brs_thunk.h"

namespace brisca {

namespace {

// Links the driver to its 16-bit companion through entry points looked up in KERNEL32 at run time.
// Registration fills the members, calls pass through the stored thunk, and unregistration clears
// them so that registering again is possible. A non-null `thunk_` is the sign that all this is in
// force.
constexpr const char* kCompanionLibrary = "Tharp16.DLL";
constexpr const char* kCompanionEntry = "UT16PROC";

}  // namespace

void BrsThunk::register_thunk(platform::ModuleHandle module) {
    if (thunk_ != nullptr) return;
    const auto register_entry = platform::system_procedure("KERNEL32.DLL", "UTRegister");
    const auto unregister_entry = platform::system_procedure("KERNEL32.DLL", "UTUnRegister");
    // Without UTRegister the object just stays unregistered; a missing UTUnRegister is tolerated.
    if (!register_entry.ok()) return;
    const auto ut_register =
        reinterpret_cast<platform::UtRegisterFunction>(register_entry.value());
    platform::Ut32Procedure thunk = nullptr;
    if (ut_register(module, kCompanionLibrary, nullptr, kCompanionEntry, &thunk, nullptr,
                    nullptr) == 0 ||
        thunk == nullptr) {
        return;
    }
    // Members are set only after success, so a failed attempt leaves nothing half registered.
    module_ = module;
    thunk_ = thunk;
    unregister_ = unregister_entry.ok()
                      ? reinterpret_cast<platform::UtUnregisterFunction>(unregister_entry.value())
                      : nullptr;
}

void BrsThunk::unregister_thunk() {
    if (thunk_ == nullptr) return;
    // Needs `module_`, so it runs before the members are cleared.
    if (unregister_ != nullptr) unregister_(module_);
    thunk_ = nullptr;
    unregister_ = nullptr;
    module_ = {};
}

std::uint32_t BrsThunk::call(BrsThunkBuffer& buffer, std::uint32_t code) const {
    if (thunk_ == nullptr) return 0;
    return thunk_(buffer.data(), code, nullptr);
}

}  // namespace brisca
