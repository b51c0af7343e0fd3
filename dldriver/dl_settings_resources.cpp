// The settings dialogs' string table, dialog templates, animation frames and version.
#include "dldriver/dl_settings_resources.h"

#include <array>
#include <utility>

#include "platform/bitmap_resources.h"
#include "platform/dialog_controls.h"
#include "platform/dialog_resources.h"
#include "platform/string_resources.h"
#include "platform/version_resources.h"
#include "platform/window_family.h"

namespace {

using namespace platform::control_style;
using platform::family_style::kGroup;
using platform::family_style::kPopup;
using platform::family_style::kTabStop;

// Holds the texts, dialog layouts, animation frames and version of the settings dialogs as
// constant tables. Each table goes to a registration object built during static initialisation,
// and the dialog code then refers to entries by id. The frames are computed at compile time, from
// make_frame through kFrames to kDL_Bitmaps. DL_Resource_Module gives the module handle under
// which the dialog code opens its templates.
constexpr int kNoId = -1;

constexpr platform::StringResource kDL_Settings_Strings[] = {
    {DL_STRING_CONFIGURE_QUESTION, "¿Desea configurar el gestor Skarv?"},
    {DL_STRING_DEVICE_TITLE, "Ubicar el módulo del gestor del hardware"},
    {DL_STRING_RENDERER_TITLE, "Ubicar el módulo del modelizador"},
    {DL_STRING_ABOUT_NAME, "Gestor de lista de presentación Skarv de Velmoran"},
    {DL_STRING_VERSION_LABEL, "Versión: "},
    {DL_STRING_CREDIT_FIRST, "Listas de presentación por ventana gráfica"},
    {DL_STRING_CREDIT_SECOND, "Dibujo sin regeneración para Quillmark"},
    {DL_STRING_AERIAL_TITLE, "Vista aérea"},
};
const platform::StringTableRegistration kDL_Settings_String_Table(kDL_Settings_Strings);

// Group boxes come last, below the items they frame (a group box here is drawn opaque).
constexpr platform::DialogItemResource kSettingsItems[] = {
    {dl_item::kAlways, "BUTTON", kRadioButton | kGroup | kTabStop, "&Siempre", {14, 16, 80, 10}},
    {dl_item::kNever, "BUTTON", kRadioButton, "&Nunca", {14, 28, 80, 10}},
    {dl_item::kAbove,
     "BUTTON",
     kRadioButton,
     "Sól&o cuando el número de elementos excede",
     {14, 40, 200, 10}},
    {dl_item::kThreshold, "EDIT", kGroup | kTabStop, "", {26, 52, 50, 12}},
    {dl_item::kEraseRepair,
     "BUTTON",
     kCheckBox | kGroup | kTabStop,
     "&Reparación automática de imperfecciones del borrado",
     {7, 74, 214, 10}},
    {dl_item::kAccept, "BUTTON", kDefPushButton | kGroup | kTabStop, "Aceptar", {227, 6, 86, 14}},
    {dl_item::kCancel, "BUTTON", kPushButton | kTabStop, "Cancelar", {227, 23, 86, 14}},
    {dl_item::kHelp, "BUTTON", kPushButton | kTabStop, "Ay&uda", {227, 40, 86, 14}},
    {dl_item::kAdvanced, "BUTTON", kPushButton | kTabStop, "Advanced...", {227, 57, 86, 14}},
    {dl_item::kAbout, "BUTTON", kPushButton | kTabStop, "&Acerca de  Skarv...", {227, 74, 86, 14}},
    {dl_item::kFrameBufferGroup, "BUTTON", kGroupBox, "Utilizar Frame Buffer", {7, 4, 214, 64}},
};

// The two captions take kNoId because no code addresses them. Both edit boxes start empty and are
// filled by modules_dlgproc from the object, so a default name doesn't belong in this table.
constexpr platform::DialogItemResource kModulesItems[] = {
    {kNoId, "STATIC", kLeft, "Modelizador:", {14, 18, 50, 8}},
    {dl_item::kRendererModule, "EDIT", kGroup | kTabStop, "", {66, 16, 100, 12}},
    {dl_item::kBrowseRenderer, "BUTTON", kPushButton | kTabStop, "Examinar...", {170, 15, 44, 14}},
    {kNoId, "STATIC", kLeft, "Gestor:", {14, 38, 50, 8}},
    {dl_item::kDeviceModule, "EDIT", kGroup | kTabStop, "", {66, 36, 100, 12}},
    {dl_item::kBrowseDevice, "BUTTON", kPushButton | kTabStop, "Examinar...", {170, 35, 44, 14}},
    {dl_item::kAccept, "BUTTON", kDefPushButton | kGroup | kTabStop, "Aceptar", {226, 6, 50, 14}},
    {dl_item::kCancel, "BUTTON", kPushButton | kTabStop, "Cancelar", {226, 23, 50, 14}},
    {dl_item::kModulesGroup, "BUTTON", kGroupBox, "Módulos admitidos", {7, 4, 212, 54}},
};

constexpr platform::DialogItemResource kAboutItems[] = {
    {dl_item::kAnimation, "STATIC", kBlackFrame, "", {10, 10, 30, 30}},
    {dl_item::kName, "STATIC", kLeft, "", {56, 10, 204, 8}},
    {dl_item::kVersion, "STATIC", kLeft, "", {56, 22, 204, 8}},
    {dl_item::kCreditFirst, "STATIC", kLeft, "", {56, 38, 204, 8}},
    {dl_item::kCreditSecond, "STATIC", kLeft, "", {56, 50, 204, 8}},
    {dl_item::kAccept, "BUTTON", kDefPushButton | kGroup | kTabStop, "Aceptar", {110, 68, 50, 14}},
};

// Positions and sizes are dialog units, which scale with the font given here, so changing "Helv" 8
// changes the size in pixels. The settings and module dialogs can sit at 0, 0 because their
// procedures centre them on opening.
constexpr platform::DialogResource kDL_Dialogs[] = {
    {kDL_Settings_Dialog,
     "",
     "Configuración del gestor Skarv de Quillmark® ",
     kPopup,
     {0, 0, 320, 96},
     "Helv",
     8,
     kSettingsItems},
    {kDL_Modules_Dialog,
     "",
     "Configuración avanzada",
     kPopup,
     {0, 0, 283, 64},
     "Helv",
     8,
     kModulesItems},
    {kDL_About_Dialog, "", "Acerca de Skarv", kPopup, {0, 0, 270, 88}, "Helv", 8, kAboutItems},
};
const platform::DialogTableRegistration kDL_Dialog_Table(kDL_Dialogs);

// The animation: a yellow disc going round a grey ring on dark blue, one eighth of a turn a
// frame. Rows bottom-up, three bytes a pixel (blue, green, red).
constexpr int kFrameSize = 32;
// 32 pixels make 96 bytes, a multiple of four, so the bitmap rows need no padding. A width that
// isn't a multiple of four would need it.
constexpr int kRowBytes = kFrameSize * 3;
using Frame_Bits = std::array<std::uint8_t, kRowBytes * kFrameSize>;

// The frame must be an index into kOrbit. As rows run bottom-up, a positive y offset is up on
// screen, so the disc starts at the right and goes anticlockwise: (10, 0), then (7, 7), then (0,
// 10) at the top.
constexpr Frame_Bits make_frame(int frame) {
    // The disc's centre, round the middle at a radius of 10, for each eighth of a turn.
    constexpr int kOrbit[kDL_Frames][2] = {{10, 0},  {7, 7},   {0, 10},  {-7, 7},
                                           {-10, 0}, {-7, -7}, {0, -10}, {7, -7}};
    constexpr int kMiddle = kFrameSize / 2;
    Frame_Bits bits{};
    for (int y = 0; y < kFrameSize; ++y) {
        for (int x = 0; x < kFrameSize; ++x) {
            const int dx = x - kMiddle - kOrbit[frame][0];
            const int dy = y - kMiddle - kOrbit[frame][1];
            const int rx = x - kMiddle;
            const int ry = y - kMiddle;
            const int ring = rx * rx + ry * ry;
            std::uint8_t blue = 96, green = 0, red = 0;
            // Distances stay squared to avoid roots: 16 is a disc radius of 4, and 81 to 121 a
            // ring from 9 to 11. The disc is tested first so that it covers the ring. Pixel (26,
            // 16) is yellow in frame 0 but grey in frame 4, where ring is 100.
            if (dx * dx + dy * dy <= 16) {
                blue = 0, green = 224, red = 255;
            } else if (ring >= 81 && ring <= 121) {
                blue = green = red = 128;
            }
            // Pixel (26, 16) starts at byte 16 * 96 + 78 = 1614, and the last pixel ends at 3071,
            // the array's last index.
            const int at = y * kRowBytes + x * 3;
            bits[at] = blue;
            bits[at + 1] = green;
            bits[at + 2] = red;
        }
    }
    return bits;
}

// The index sequence expands to one make_frame call for each frame, in order, so array position
// and frame number agree.
template <std::size_t... N>
constexpr std::array<Frame_Bits, kDL_Frames> make_frames(std::index_sequence<N...>) {
    return {make_frame(N)...};
}
constexpr std::array<Frame_Bits, kDL_Frames> kFrames =
    make_frames(std::make_index_sequence<kDL_Frames>{});

// Ids run on from kDL_First_Frame without gaps, so frame 3 is bitmap kDL_First_Frame + 3.
template <std::size_t... N>
constexpr std::array<platform::BitmapResource, kDL_Frames> make_bitmaps(std::index_sequence<N...>) {
    return {platform::BitmapResource{
        kDL_First_Frame + N, kFrameSize, kFrameSize, 24, {}, kFrames[N]}...};
}
constexpr std::array<platform::BitmapResource, kDL_Frames> kDL_Bitmaps =
    make_bitmaps(std::make_index_sequence<kDL_Frames>{});
const platform::BitmapTableRegistration kDL_Bitmap_Table(kDL_Bitmaps);

constexpr platform::VersionResource kDL_Version[] = {{{1, 29, 0, 1}, {1, 29, 0, 1}}};
const platform::VersionTableRegistration kDL_Version_Table(kDL_Version);

}  // namespace

// The address of a table in this library picks the module, so the answer is the library itself and
// not the host program that loaded it. DL_Settings_Dialog also derives the help path and version
// from this handle.
platform::ModuleHandle DL_Resource_Module() {
    return platform::detail::module_holding(kDL_Dialogs);
}
