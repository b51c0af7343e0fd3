// Win32s's universal thunk (UTRegister, UTUnRegister), by which a 32-bit library calls the
// 16-bit procedure of a companion library, and the 16-bit handle words that cross with it.
//
// The system module "KERNEL32.DLL" offers the two entries only where the platform reports
// Win32s (os_version.h); elsewhere looking them up gives kProcNotFound, as on Windows NT.
// Registering loads the 16-bit library as an optional module (optional_modules.h): absent
// unless a test stands a library in for it. The 16-bit procedure it names is called with the
// caller's buffer and code; in one flat address space nothing needs translating, so the
// translation list is not read. Initialisation routines and 32-bit callbacks are not offered
// (registering with one fails with kInvalidParameter).
//
// Handles cross as 16-bit words, as on Win32s: handle_word enters a context or palette in
// the thunk layer's table and gives its word; the companion asks for the context or palette
// behind a word. A word stays while its object lives; when all 65,535 are taken, the words of
// objects that are gone are taken back.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/draw/gdi_types.h"
#include "platform/error.h"
#include "platform/module_handle.h"

namespace platform {

// The 32-bit side of a registered thunk: (buffer, the caller's code, translation list) to the
// 16-bit procedure's answer.
using Ut32Procedure = std::uint32_t (*)(void* buffer, std::uint32_t code, void** translation_list);
// The 16-bit procedure a companion exports: (buffer, code) to its answer.
using Ut16Procedure = std::uint32_t (*)(void* buffer, std::uint32_t code);

// UTRegister(module, 16-bit library, initialisation routine, 16-bit procedure, thunk out,
// callback, buffer): nonzero when registered, the thunk in *thunk.
using UtRegisterFunction = int (*)(ModuleHandle module, const char* library16,
                                   const char* init_name, const char* procedure_name,
                                   Ut32Procedure* thunk, void* callback, void* buffer);
// UTUnRegister(module).
using UtUnregisterFunction = void (*)(ModuleHandle module);

// LoadLibrary and GetProcAddress on a system module: the address of `name` in `module`.
// kModNotFound for a module other than "KERNEL32.DLL" (compared case-blind); kProcNotFound for
// an entry it does not offer here.
Result<void*> system_procedure(std::string_view module, std::string_view name);

// The word of a context or palette, entered in the table when new; 0 for none, for an object
// that is not a live context or palette, and when the table is full.
std::uint16_t handle_word(DeviceContext dc);
std::uint16_t handle_word(GdiObject palette);

// The context or palette behind a word; none when the word names no live one.
std::optional<DeviceContext> device_context_of_word(std::uint16_t word);
std::optional<GdiObject> palette_of_word(std::uint16_t word);

}  // namespace platform
