// brisca's string table; its message boxes are the platform's (platform/message_box.h).
#pragma once

#include <string_view>

namespace brisca {

// The strings of brisca's string table, by resource id (6 is the device name of the render
// replies, drivers::kGdiDeviceName).
inline constexpr std::string_view kBrsErrorCaption = "Error";  // 1
inline constexpr std::string_view kBrsNoMemory =
    "Imposible atribuir memoria\nDLLMAIN.AllocBlock\n";  // 2
inline constexpr const char* kBrsStatsLine =
    "Ventana gráfica %d : %ld KB utilizados por la lista de presentación";             // 3
inline constexpr std::string_view kBrsStatsCaption = "Mostrar datos sobre el gestor";  // 5

}  // namespace brisca
