// The shared library `unisess`: its load and unload run the library entry, and it exports
// CheckInst, which does nothing, for the host to import.
#include "unisess/session_guard.h"

namespace {

__attribute__((constructor)) void on_load() {
    unisess::library_entry(nullptr, unisess::kProcessAttach, nullptr);
}

__attribute__((destructor)) void on_unload() {
    unisess::library_entry(nullptr, unisess::kProcessDetach, nullptr);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void CheckInst() {}
