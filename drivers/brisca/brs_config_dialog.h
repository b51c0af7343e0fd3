// brisca's settings dialog "BRISCACONFIG": the check boxes "&Ignorar GDI" (Bypass, Win32s only;
// unchecked and disabled elsewhere) and "&Lista de presentación" (DisplayList), "Aceptar",
// "Cancelar" and "Ay&uda" (the help file "BRISCA.HLP" at its contents).
#pragma once

#include <string_view>

#include "drivers/brisca/brs_settings.h"

namespace brisca {

// The ids of the dialog's items.
namespace brs_config_item {
inline constexpr int kAccept = 1;
inline constexpr int kCancel = 2;
inline constexpr int kHelp = 200;
inline constexpr int kBypass = 201;
inline constexpr int kDisplayList = 203;
}  // namespace brs_config_item

// Runs the dialog, owned by the window that has the focus (which gets it back afterwards) and
// centred on it. "Aceptar" stores the dialog's values in `settings`, writes them all to
// `ini_path` and answers 1; "Cancelar" changes nothing and answers 0.
int brs_config_dialog(BrsSettings& settings, std::string_view ini_path);

}  // namespace brisca
