// brisca's side of the universal thunk to the 16-bit companion library "Tharp16.DLL" (Win32s
// only): registered at library attach, unregistered at detach, and the calls that pass it a
// message buffer with a code (brs_thunk_message.h gives the buffers).
#pragma once

#include <array>
#include <cstdint>

#include "platform/draw/universal_thunk.h"
#include "platform/module_handle.h"

namespace brisca {

// A message buffer: 2048 16-bit words, little-endian.
using BrsThunkBuffer = std::array<std::uint8_t, 4096>;

// The codes of the thunk's messages.
namespace brs_thunk_code {
inline constexpr std::uint32_t kDraw = 1001;        // records drawn into the DC (window pixels)
inline constexpr std::uint32_t kScreenClip = 1002;  // {left, top, right, bottom} on the screen
inline constexpr std::uint32_t kDrawScreen = 1003;  // records drawn on the screen
inline constexpr std::uint32_t kPalette = 1004;     // {DC, palette}
}  // namespace brs_thunk_code

class BrsThunk {
  public:
    BrsThunk() = default;
    BrsThunk(const BrsThunk&) = delete;
    BrsThunk& operator=(const BrsThunk&) = delete;
    ~BrsThunk() { unregister_thunk(); }

    // Looks up "UTRegister" and "UTUnRegister" in KERNEL32 and, when the first is there,
    // registers "Tharp16.DLL" with its entry "UT16PROC" for `module`; once.
    void register_thunk(platform::ModuleHandle module);
    // "UTUnRegister" when a thunk was registered.
    void unregister_thunk();

    bool registered() const { return thunk_ != nullptr; }

    // The companion's answer to `buffer` with `code`; 0 when no thunk is registered.
    std::uint32_t call(BrsThunkBuffer& buffer, std::uint32_t code) const;

  private:
    platform::ModuleHandle module_{};
    platform::UtUnregisterFunction unregister_ = nullptr;
    platform::Ut32Procedure thunk_ = nullptr;
};

}  // namespace brisca
