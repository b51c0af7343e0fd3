// Menus (MENU resources) kept as C++ tables of the module that owns them, LoadMenu, the menu
// of a window (SetMenu, GetMenu), its items (GetSubMenu, GetMenuItemCount, GetMenuItemID,
// GetMenuString, AppendMenu, DeleteMenu, EnableMenuItem, CheckMenuItem, GetMenuState), and a
// command chosen as the user would: the window gets kInitMenu, then kCommand when the item is
// enabled.
//
// A library declares its menus once, at namespace scope in a source file of the library:
//
//     constexpr platform::MenuItemResource kFileItems[] = {{100, "&Abrir..."}, {101, "&Guardar..."}};
//     constexpr platform::MenuPopupResource kPopups[] = {{"&Archivo", kFileItems}};
//     constexpr platform::MenuResource kMenus[] = {{401, kPopups}};
//     const platform::MenuTableRegistration kMenuTable(kMenus);
//
// A menu bar holds pop-up menus, a pop-up menu holds command items (id 0 with no text: a
// separator). Commands are found by id in the menu and its pop-ups (MF_BYCOMMAND) or by
// position in the menu itself (MF_BYPOSITION). A menu given to a window is destroyed with it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/messages.h"
#include "platform/module_handle.h"
#include "platform/module_tables.h"

namespace platform {

struct MenuItemResource {
    std::uint32_t id = 0;
    std::string_view text;
};
struct MenuPopupResource {
    std::string_view text;
    std::span<const MenuItemResource> items;
};
struct MenuResource {
    std::uint32_t id = 0;
    std::span<const MenuPopupResource> popups;
};

template <>
detail::ModuleTables<MenuResource>& detail::tables_of<MenuResource>();
using MenuTableRegistration = detail::TableRegistration<MenuResource>;

// A menu of this process (0: none).
using MenuHandle = std::uint32_t;

// Flags with the original's values.
namespace menu_flag {
inline constexpr std::uint32_t kByCommand = 0x0000;   // MF_BYCOMMAND
inline constexpr std::uint32_t kByPosition = 0x0400;  // MF_BYPOSITION
inline constexpr std::uint32_t kEnabled = 0x0000;     // MF_ENABLED
inline constexpr std::uint32_t kGrayed = 0x0001;      // MF_GRAYED
inline constexpr std::uint32_t kDisabled = 0x0002;    // MF_DISABLED
inline constexpr std::uint32_t kUnchecked = 0x0000;   // MF_UNCHECKED
inline constexpr std::uint32_t kChecked = 0x0008;     // MF_CHECKED
inline constexpr std::uint32_t kPopup = 0x0010;       // MF_POPUP (in a state: the item opens one)
inline constexpr std::uint32_t kSeparator = 0x0800;   // MF_SEPARATOR
}  // namespace menu_flag

namespace message {
inline constexpr std::uint32_t kInitMenu = 0x0116;  // WM_INITMENU: wparam the menu bar
}  // namespace message

// LoadMenu: a new menu bar made from the module's table; the caller destroys it unless a
// window takes it. kResourceNameNotFound when the module has no such menu.
Result<MenuHandle> load_menu(ModuleHandle module, std::uint32_t id);
// CreatePopupMenu: an empty pop-up menu.
MenuHandle create_popup_menu();
// DestroyMenu: the menu and its pop-ups. kInvalidHandle for no such menu.
Win32Error destroy_menu(MenuHandle menu);
bool is_menu(MenuHandle menu);

// SetMenu (0 takes the menu away, the old one is kept) and GetMenu (0: none).
Win32Error set_menu(WindowHandle window, MenuHandle menu);
MenuHandle window_menu(WindowHandle window);

// GetSubMenu: the pop-up at `position`; 0 when the item opens none.
MenuHandle sub_menu(MenuHandle menu, int position);
// GetMenuItemCount: -1 for no such menu.
int menu_item_count(MenuHandle menu);
// GetMenuItemID: the command of the item at `position`; -1 for a pop-up or no such item.
int menu_item_id(MenuHandle menu, int position);
// GetMenuString: the item's text; kInvalidParameter for no such item.
Result<std::string> menu_item_text(MenuHandle menu, std::uint32_t item, std::uint32_t flags);
// AppendMenu: a command item (kSeparator: a separator), enabled and checked as `flags` say.
Win32Error append_menu(MenuHandle menu, std::uint32_t flags, std::uint32_t id,
                       std::string_view text);
// DeleteMenu: removes the item (a pop-up it opens is destroyed). kInvalidParameter for none.
Win32Error delete_menu(MenuHandle menu, std::uint32_t item, std::uint32_t flags);

// EnableMenuItem (kEnabled, kGrayed, kDisabled) and CheckMenuItem (kChecked, kUnchecked): the
// item's former enabling or check flags; -1 for no such item.
int enable_menu_item(MenuHandle menu, std::uint32_t item, std::uint32_t flags);
int check_menu_item(MenuHandle menu, std::uint32_t item, std::uint32_t flags);
// GetMenuState: kGrayed, kDisabled, kChecked, kSeparator and kPopup of the item; -1 for none.
int menu_item_state(MenuHandle menu, std::uint32_t item, std::uint32_t flags);

// Opens the window's menu bar as the user does: sends kInitMenu with the bar.
// kInvalidParameter when the window has no menu.
Win32Error open_window_menu(WindowHandle window);
// Chooses the command `id` of the window's menu as the user does: the menu is opened, then
// kCommand (wparam the id) is sent. kAccessDenied, without kCommand, for a grayed or disabled
// item; kInvalidParameter when the menu has no such command.
Win32Error choose_menu_command(WindowHandle window, std::uint32_t id);

}  // namespace platform
