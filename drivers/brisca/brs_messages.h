// brisca's string table and its message boxes.
//
// The platform has no message boxes yet: brisca shows them through one function that a test
// can replace; by default it writes "caption: text" to standard error and answers IDOK.
#pragma once

#include <string_view>

#include "platform/messages.h"

namespace brisca {

// The strings of brisca's string table, by resource id (6 is the device name of the render
// replies, drivers::kGdiDeviceName).
inline constexpr std::string_view kBrsErrorCaption = "Error";  // 1
inline constexpr std::string_view kBrsNoMemory =
    "Imposible atribuir memoria\nDLLMAIN.AllocBlock\n";  // 2
inline constexpr const char* kBrsStatsLine =
    "Ventana gráfica %d : %ld KB utilizados por la lista de presentación";             // 3
inline constexpr std::string_view kBrsStatsCaption = "Mostrar datos sobre el gestor";  // 5

// Message box styles.
inline constexpr unsigned kBrsIconError = 0x10;        // MB_ICONERROR
inline constexpr unsigned kBrsIconInformation = 0x40;  // MB_ICONINFORMATION
inline constexpr int kBrsAnswerOk = 1;                 // IDOK

using BrsMessageBoxFunction = int (*)(platform::WindowHandle owner, std::string_view text,
                                      std::string_view caption, unsigned style);

// Shows a message box and returns its answer.
int brs_message_box(platform::WindowHandle owner, std::string_view text, std::string_view caption,
                    unsigned style);

// Test hook: replaces the message box; null restores the default.
void brs_set_message_box(BrsMessageBoxFunction function);

}  // namespace brisca
