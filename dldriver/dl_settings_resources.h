// The resources of the settings dialogs, the about box and the aerial view: their strings, the
// dialogs 130 (settings), 131 (modules) and 132 (about box) with their item ids, the eight
// frames of the about box's animation (bitmaps 142 to 149) and the library's version.
#pragma once

#include <cstdint>

#include "platform/module_handle.h"

enum DL_Settings_String_Id : int {
    DL_STRING_CONFIGURE_QUESTION = 1,  // "¿Desea configurar el gestor Skarv?"
    DL_STRING_DEVICE_TITLE = 2,        // the file dialog's title for the device module
    DL_STRING_RENDERER_TITLE = 3,      // and for the renderer module
    DL_STRING_ABOUT_NAME = 1018,       // the driver's name in the about box
    DL_STRING_VERSION_LABEL = 1019,    // "Versión: "
    DL_STRING_CREDIT_FIRST = 1020,
    DL_STRING_CREDIT_SECOND = 1021,
    DL_STRING_AERIAL_TITLE = 1100,  // the title of the host's aerial window
};

inline constexpr std::uint32_t kDL_Settings_Dialog = 130;
inline constexpr std::uint32_t kDL_Modules_Dialog = 131;
inline constexpr std::uint32_t kDL_About_Dialog = 132;

namespace dl_item {
inline constexpr int kAccept = 1;
inline constexpr int kCancel = 2;
inline constexpr int kHelp = 3;
inline constexpr int kAdvanced = 6;
inline constexpr int kAbout = 7;
inline constexpr int kFrameBufferGroup = 1000;
inline constexpr int kAlways = 1001;
inline constexpr int kNever = 1002;
inline constexpr int kAbove = 1003;
inline constexpr int kThreshold = 1004;
inline constexpr int kEraseRepair = 1005;
inline constexpr int kRendererModule = 1006;
inline constexpr int kBrowseRenderer = 1007;
inline constexpr int kModulesGroup = 1008;
inline constexpr int kDeviceModule = 1009;
inline constexpr int kBrowseDevice = 1010;
inline constexpr int kAnimation = 1017;
inline constexpr int kVersion = 1019;
inline constexpr int kCreditFirst = 1023;
inline constexpr int kName = 1024;
inline constexpr int kCreditSecond = 1025;
}  // namespace dl_item

// The animation: bitmaps kDL_First_Frame .. kDL_First_Frame + kDL_Frames - 1.
inline constexpr std::uint32_t kDL_First_Frame = 142;
inline constexpr int kDL_Frames = 8;

// The module that holds these resources (the driver's library, or a program linking it).
platform::ModuleHandle DL_Resource_Module();
