// The render window's dialog templates, filed under the library's module.
#include "platform/dialog_controls.h"
#include "platform/dialog_resources.h"
#include "platform/window_family.h"
#include "render/output/rwin_dialogs.h"

namespace {

using namespace platform::control_style;
using platform::family_style::kGroup;
using platform::family_style::kPopup;
using platform::family_style::kTabStop;

// Labels and frames share this id, so none of them can be looked up by it. An item that the
// dialog's code must read or set needs an id of its own.
constexpr int kNoId = -1;

// Group boxes come last, below the items they frame.
constexpr platform::DialogItemResource kOptionsItems[] = {
    {rwin_item::kSize640, "BUTTON", kAutoRadioButton | kGroup | kTabStop, "&640 x 480",
     {14, 28, 70, 10}},
    {rwin_item::kSize1024, "BUTTON", kAutoRadioButton, "&1024 x 768", {14, 40, 70, 10}},
    {rwin_item::kSizeWindow, "BUTTON", kAutoRadioButton, "&Tamaño de ventana", {14, 52, 80, 10}},
    {rwin_item::kSizeUser, "BUTTON", kAutoRadioButton, "U&suario", {14, 64, 50, 10}},
    {kNoId, "STATIC", kLeft, "Horiz.", {24, 78, 26, 8}},
    {rwin_item::kUserWidth, "EDIT", kGroup | kTabStop, "", {52, 76, 32, 12}},
    {kNoId, "STATIC", kLeft, "Vert.", {24, 92, 26, 8}},
    {rwin_item::kUserHeight, "EDIT", kGroup | kTabStop, "", {52, 90, 32, 12}},
    {rwin_item::kColours8, "BUTTON", kAutoRadioButton | kGroup | kTabStop, "8 bits",
     {106, 28, 50, 10}},
    {rwin_item::kColours24, "BUTTON", kAutoRadioButton, "24 bits", {106, 40, 50, 10}},
    {rwin_item::kFitBits, "BUTTON", kAutoCheckBox | kGroup | kTabStop, "&Ajustar a la ventana",
     {106, 76, 90, 10}},
    {rwin_item::kWriteHeader, "BUTTON", kAutoCheckBox | kGroup | kTabStop,
     "&Guardar con cabecera", {14, 130, 100, 10}},
    {rwin_item::kKeepAspect, "BUTTON", kAutoCheckBox | kGroup | kTabStop,
     "&Mantener proporciones", {14, 142, 100, 10}},
    {rwin_item::kUsePalette, "BUTTON", kAutoRadioButton | kGroup | kTabStop, "Con &paleta",
     {120, 130, 70, 10}},
    {rwin_item::kNoPalette, "BUTTON", kAutoRadioButton, "Sin pa&leta", {120, 142, 70, 10}},
    {rwin_item::kBitRestore, "BUTTON", kAutoCheckBox | kGroup | kTabStop,
     "Copia de &respaldo en mapa de bits", {14, 154, 150, 10}},
    {1, "BUTTON", kDefPushButton | kGroup | kTabStop, "Aceptar", {216, 8, 50, 14}},
    {2, "BUTTON", kPushButton | kTabStop, "Cancelar", {216, 26, 50, 14}},
    {kNoId, "BUTTON", kGroupBox, "Tamaño en píxeles", {8, 16, 90, 92}},
    {kNoId, "BUTTON", kGroupBox, "Profundidad de color", {100, 16, 100, 40}},
    {kNoId, "BUTTON", kGroupBox, "Mapas de bits", {4, 4, 204, 110}},
    {kNoId, "BUTTON", kGroupBox, "Metaarchivos", {4, 118, 204, 50}},
};

// The first two texts carry printf conversions, one string and then two integers, so a new wording
// must keep their kind and order. Id 2 is the standard cancel id, which Windows also sends for the
// Escape key.
constexpr platform::DialogItemResource kAbortItems[] = {
    {rwin_item::kPrintingName, "STATIC", kCenter, "Imprimiendo %s", {8, 8, 144, 8}},
    {rwin_item::kPageCounter, "STATIC", kCenter, "Página %d de %d", {8, 20, 144, 8}},
    {2, "BUTTON", kDefPushButton | kTabStop, "Cancelar", {55, 36, 50, 14}},
};

// Order matters here: a label cannot take the focus, so its & letter moves to the next item that
// can, as "&Copias:" does to the copies field right after it. The letters C, M, F and L are each
// used once. The preview is an owner-drawn button, so it has no text and its parent window paints
// it.
constexpr platform::DialogItemResource kPrintItems[] = {
    {rwin_item::kPreview, "BUTTON", kOwnerDraw, "", {8, 8, 120, 96}},
    {kNoId, "STATIC", kLeft, "&Copias:", {136, 10, 40, 8}},
    {rwin_item::kCopies, "EDIT", kGroup | kTabStop, "", {180, 8, 30, 12}},
    {kNoId, "STATIC", kLeft, "Páginas en mosaico:", {136, 28, 90, 8}},
    {kNoId, "STATIC", kLeft, "Colu&mnas:", {136, 42, 40, 8}},
    {rwin_item::kColumns, "SCROLLBAR", kGroup | kTabStop, "", {180, 40, 50, 10}},
    {rwin_item::kColumnsValue, "STATIC", kLeft, "1", {234, 42, 20, 8}},
    {kNoId, "STATIC", kLeft, "&Filas:", {136, 56, 40, 8}},
    {rwin_item::kRows, "SCROLLBAR", kGroup | kTabStop, "", {180, 54, 50, 10}},
    {rwin_item::kRowsValue, "STATIC", kLeft, "1", {234, 56, 20, 8}},
    {rwin_item::kBrighten, "BUTTON", kAutoCheckBox | kGroup | kTabStop, "C&larear",
     {136, 72, 60, 10}},
    {1, "BUTTON", kDefPushButton | kGroup | kTabStop, "Aceptar", {136, 90, 50, 14}},
    {2, "BUTTON", kPushButton | kTabStop, "Cancelar", {196, 90, 50, 14}},
};

// Positions and sizes are dialog units, which Windows scales by the font named here, so another
// font or point size changes the whole layout. An item must fit its dialog's rectangle: in the
// options dialog the buttons end at 216 + 50 = 266 of 272 across, and the lowest frame at 118 + 50
// = 168 of 174 down.
constexpr platform::DialogResource kRwinDialogs[] = {
    {kRwinAbortDialog, "", "Impresión de modelizado", kPopup, {0, 0, 160, 56}, "Helv", 8,
     kAbortItems},
    {kRwinOptionsDialog, "", "Opciones de Render para Windows", kPopup, {0, 0, 272, 174},
     "Helv", 8, kOptionsItems},
    {kRwinPrintDialog, "", "Impresión", kPopup, {0, 0, 260, 112}, "Helv", 8, kPrintItems},
};
// Constructed during static initialisation, so the table is filed without a call from elsewhere.
// The table itself has static storage and stays valid as long as the module is loaded.
const platform::DialogTableRegistration kRwinDialogTable(kRwinDialogs);

}  // namespace

// The table's address lies inside the module that holds this code, so the lookup finds that module
// whether it is a library or the program itself. A failed lookup gives an empty handle instead of
// an error.
platform::ModuleHandle rwin_module() {
    const auto module = platform::module_of(&kRwinDialogs);
    return module.ok() ? module.value() : platform::ModuleHandle{};
}
