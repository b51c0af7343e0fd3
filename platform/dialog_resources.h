// Dialog templates (DIALOG resources) kept as C++ tables in the module that owns them, found by
// number or by name, and dialog units turned into pixels (MapDialogRect).
//
// A library declares its templates once, at namespace scope in a source file of the library:
//
//     constexpr platform::DialogItemResource kSettingsItems[] = {
//         {1, "BUTTON", kPushButton | kTabStop, "Aceptar", {10, 60, 40, 14}}, ...};
//     constexpr platform::DialogResource kDialogs[] = {
//         {130, "", "Configuración", kPopup | kCaption, {0, 0, 180, 80}, "Helv", 8,
//          kSettingsItems}};
//     const platform::DialogTableRegistration kDialogTable(kDialogs);
//
// Texts stay as the resource gives them (UTF-8); styles carry the original's bit values.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/draw/gdi_types.h"
#include "platform/module_handle.h"
#include "platform/module_tables.h"

namespace platform {

// A rectangle in dialog units: x, y, width, height as a template gives them.
struct DialogUnitsRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t cx = 0;
    std::int32_t cy = 0;
};

struct DialogItemResource {
    int id = 0;
    std::string_view class_name;  // "BUTTON", "EDIT", "STATIC", "SCROLLBAR" or a registered class
    std::uint32_t style = 0;
    std::string_view text;
    DialogUnitsRect rect;
};

struct DialogResource {
    std::uint32_t number = 0;  // 0 for a template known by name only
    std::string_view name;     // "" for a template known by number only
    std::string_view caption;
    std::uint32_t style = 0;
    DialogUnitsRect rect;
    std::string_view font;
    int point_size = 0;
    std::span<const DialogItemResource> items;
};

// The registration that files a table while it lives, under the module holding the table or a
// module given (module_tables.h).
template <>
detail::ModuleTables<DialogResource>& detail::tables_of<DialogResource>();
using DialogTableRegistration = detail::TableRegistration<DialogResource>;

// A template by number (MAKEINTRESOURCE) or by name (compared case-blind).
struct DialogName {
    std::uint32_t number = 0;
    std::string_view name;
};

// The template `which` of `module`; null (kResourceNameNotFound) when there is none.
const DialogResource* find_dialog_resource(ModuleHandle module, DialogName which);

// MapDialogRect: dialog units as pixels, from the system font's cell (text.h): x and cx by a
// quarter of its width, y and cy by an eighth of its height.
Rect map_dialog_rect(DialogUnitsRect units);

}  // namespace platform
