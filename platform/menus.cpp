// Menus behind handles, their items, the menus of windows, and commands chosen as the user's.
#include "platform/menus.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/os_failure.h"
#include "platform/window.h"

namespace platform {
namespace {

// The bits an item may store; their union is 0x080B. kByPosition and kPopup are left out, since
// the first only says how to look an item up and the second is worked out from MenuItem::popup.
constexpr std::uint32_t kStateFlags =
    menu_flag::kGrayed | menu_flag::kDisabled | menu_flag::kChecked | menu_flag::kSeparator;

struct MenuItem {
    std::uint32_t id = 0;
    std::string text;
    std::uint32_t flags = 0;  // kStateFlags
    // Nonzero for an item that opens a pop-up. Such an item is reached by position only, because
    // the search by command looks inside its pop-up instead of at its own id.
    MenuHandle popup = 0;
};

// Shared by all the functions here and guarded by `lock`. Menus refer to each other and to windows
// by handle, so a handle left over from a destroyed menu is just not found.
struct MenuTable {
    // Recursive because locked functions call others that lock again: load_menu calls new_menu,
    // and delete_menu calls itself for a pop-up.
    std::recursive_mutex lock;
    std::map<MenuHandle, std::vector<MenuItem>> menus;
    std::map<WindowHandle, MenuHandle> of_window;
    // Starts at 1 so that 0 can stand for "no menu"; it only counts up, so destroying a menu does
    // not free its handle for the next one.
    MenuHandle next = 1;
};

void destroy_menu_of(WindowHandle window);

MenuTable& menu_table() {
    // Never destroyed: windows may still be destroyed while statics are.
    static auto* table = [] {
        // Registered inside the static's initialiser, so it happens once, before the first window
        // can be given a menu.
        add_window_destroy_hook(&destroy_menu_of);
        return new MenuTable;
    }();
    return *table;
}

MenuHandle new_menu() {
    const std::lock_guard guard(menu_table().lock);
    const MenuHandle made = menu_table().next++;
    // The subscript is there for its side effect: it inserts an empty item list, which is what
    // makes the handle exist for items_of.
    menu_table().menus[made];
    return made;
}

// Uses find, not the subscript, so asking about an unknown handle does not create it. The caller
// holds the lock; the pointer holds until that menu is erased, as adding other menus does not move
// map entries.
std::vector<MenuItem>* items_of(MenuHandle menu) {
    auto found = menu_table().menus.find(menu);
    return found == menu_table().menus.end() ? nullptr : &found->second;
}

// The item named by command (searched through the pop-ups too) or by position. menu_table().lock
// held.
MenuItem* find_item(MenuHandle menu, std::uint32_t item, std::uint32_t flags) {
    std::vector<MenuItem>* items = items_of(menu);
    if (items == nullptr) return nullptr;
    if ((flags & menu_flag::kByPosition) != 0) {
        return item < items->size() ? &(*items)[item] : nullptr;
    }
    // Depth first in item order, so with duplicate ids a match in an earlier pop-up wins over a
    // later item of the menu itself. Separators are passed over, otherwise command 0 would match
    // those load_menu makes.
    for (MenuItem& entry : *items) {
        if (entry.popup != 0) {
            if (MenuItem* inner = find_item(entry.popup, item, flags)) return inner;
        } else if (entry.id == item && (entry.flags & menu_flag::kSeparator) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

// Destroys the menu and, recursively, its pop-ups. Handle 0 or an unknown one ends the recursion,
// which is why command items need no check. Entries in of_window are left to the callers.
void destroy_menu_locked(MenuHandle menu) {
    std::vector<MenuItem>* items = items_of(menu);
    if (items == nullptr) return;
    // The items are moved out first because erasing the menu frees the list that `items` points
    // to, and the pop-up handles are still needed afterwards.
    const std::vector<MenuItem> kept = std::move(*items);
    menu_table().menus.erase(menu);
    for (const MenuItem& entry : kept) destroy_menu_locked(entry.popup);
}

void destroy_menu_of(WindowHandle window) {
    const std::lock_guard guard(menu_table().lock);
    auto found = menu_table().of_window.find(window);
    if (found == menu_table().of_window.end()) return;
    destroy_menu_locked(found->second);
    menu_table().of_window.erase(found);
}

// Sets or clears the bits of `mask` in the item's flags; the former bits, or -1 for no item.
int change_flags(MenuHandle menu, std::uint32_t item, std::uint32_t flags, std::uint32_t mask) {
    const std::lock_guard guard(menu_table().lock);
    MenuItem* entry = find_item(menu, item, flags);
    if (entry == nullptr) return -1;
    const int former = static_cast<int>(entry->flags & mask);
    // Only the masked bits change. With a checked item (0x8), enabling with kGrayed returns 0 and
    // leaves 0x9; then kEnabled returns 1 and leaves 0x8.
    entry->flags = (entry->flags & ~mask) | (flags & mask);
    return former;
}

Win32Error no_item(std::string_view call, std::uint32_t item) {
    return detail::record_failure(call, std::to_string(item), Win32Error::kInvalidParameter,
                                  "no such menu item");
}

}  // namespace

template <>
detail::ModuleTables<MenuResource>& detail::tables_of<MenuResource>() {
    // Built on first use, so a registration running in another source file's static initialisation
    // finds it ready whatever the order.
    static detail::ModuleTables<MenuResource> tables;
    return tables;
}

Result<MenuHandle> load_menu(ModuleHandle module, std::uint32_t id) {
    const MenuResource* resource = detail::tables_of<MenuResource>().find(
        module, [id](const MenuResource& menu) { return menu.id == id; });
    if (resource == nullptr) {
        return detail::record_failure("LoadMenu", std::to_string(id),
                                      Win32Error::kResourceNameNotFound,
                                      "no such menu in the module");
    }
    // Held until the bar is complete, so no other thread sees a half-built menu.
    const std::lock_guard guard(menu_table().lock);
    const MenuHandle bar = new_menu();
    for (const MenuPopupResource& popup_resource : resource->popups) {
        const MenuHandle popup = new_menu();
        for (const MenuItemResource& item : popup_resource.items) {
            const bool separator = item.id == 0 && item.text.empty();
            menu_table().menus[popup].push_back(
                {item.id, std::string(item.text), separator ? menu_flag::kSeparator : 0, 0});
        }
        // A bar item has id 0 and carries the pop-up's handle. For the example in menus.h on an
        // empty table, the bar is 1 and its pop-up 2: sub_menu(1, 0) gives 2 and menu_item_id(2,
        // 1) gives 101.
        menu_table().menus[bar].push_back({0, std::string(popup_resource.text), 0, popup});
    }
    return bar;
}

MenuHandle create_popup_menu() {
    return new_menu();
}

Win32Error destroy_menu(MenuHandle menu) {
    const std::lock_guard guard(menu_table().lock);
    if (items_of(menu) == nullptr) {
        return detail::record_failure("DestroyMenu", std::to_string(menu),
                                      Win32Error::kInvalidHandle, "no such menu");
    }
    destroy_menu_locked(menu);
    // Every window showing this menu loses it here, so window_menu answers 0 rather than a dead
    // handle.
    std::erase_if(menu_table().of_window, [menu](const auto& entry) { return entry.second == menu; });
    return Win32Error::kSuccess;
}

bool is_menu(MenuHandle menu) {
    const std::lock_guard guard(menu_table().lock);
    return items_of(menu) != nullptr;
}

Win32Error set_menu(WindowHandle window, MenuHandle menu) {
    if (!is_window(window)) {
        return detail::record_failure("SetMenu", std::to_string(window),
                                      Win32Error::kInvalidWindowHandle, "no such window");
    }
    const std::lock_guard guard(menu_table().lock);
    if (menu == 0) {
        // Only the link goes; the menu stays in the table, and so does one replaced by another
        // below. Whoever holds its handle must destroy it, since the window's destruction no
        // longer will.
        menu_table().of_window.erase(window);
    } else if (items_of(menu) == nullptr) {
        return detail::record_failure("SetMenu", std::to_string(menu), Win32Error::kInvalidHandle,
                                      "no such menu");
    } else {
        menu_table().of_window[window] = menu;
    }
    return Win32Error::kSuccess;
}

MenuHandle window_menu(WindowHandle window) {
    const std::lock_guard guard(menu_table().lock);
    auto found = menu_table().of_window.find(window);
    return found == menu_table().of_window.end() ? 0 : found->second;
}

MenuHandle sub_menu(MenuHandle menu, int position) {
    const std::lock_guard guard(menu_table().lock);
    const MenuItem* entry =
        position < 0 ? nullptr
                     : find_item(menu, static_cast<std::uint32_t>(position), menu_flag::kByPosition);
    return entry == nullptr ? 0 : entry->popup;
}

int menu_item_count(MenuHandle menu) {
    const std::lock_guard guard(menu_table().lock);
    const std::vector<MenuItem>* items = items_of(menu);
    return items == nullptr ? -1 : static_cast<int>(items->size());
}

int menu_item_id(MenuHandle menu, int position) {
    const std::lock_guard guard(menu_table().lock);
    const MenuItem* entry =
        position < 0 ? nullptr
                     : find_item(menu, static_cast<std::uint32_t>(position), menu_flag::kByPosition);
    // A separator is not an error here: it yields its stored id, 0 for one made by load_menu.
    return entry == nullptr || entry->popup != 0 ? -1 : static_cast<int>(entry->id);
}

Result<std::string> menu_item_text(MenuHandle menu, std::uint32_t item, std::uint32_t flags) {
    const std::lock_guard guard(menu_table().lock);
    const MenuItem* entry = find_item(menu, item, flags);
    if (entry == nullptr) return no_item("GetMenuString", item);
    // The text is copied while the lock is held, so the result stays good if the item is deleted
    // later.
    return entry->text;
}

Win32Error append_menu(MenuHandle menu, std::uint32_t flags, std::uint32_t id,
                       std::string_view text) {
    const std::lock_guard guard(menu_table().lock);
    std::vector<MenuItem>* items = items_of(menu);
    if (items == nullptr) {
        return detail::record_failure("AppendMenu", std::to_string(menu),
                                      Win32Error::kInvalidHandle, "no such menu");
    }
    // Bits outside kStateFlags are dropped and the pop-up is 0, so an appended item never opens a
    // menu, even with kPopup in `flags`.
    items->push_back({id, std::string(text), flags & kStateFlags, 0});
    return Win32Error::kSuccess;
}

Win32Error delete_menu(MenuHandle menu, std::uint32_t item, std::uint32_t flags) {
    const std::lock_guard guard(menu_table().lock);
    std::vector<MenuItem>* items = items_of(menu);
    if (items != nullptr && (flags & menu_flag::kByPosition) == 0) {
        // By command: the menu itself first, then its pop-ups.
        for (std::size_t at = 0; at < items->size(); ++at) {
            const MenuItem& entry = (*items)[at];
            if (entry.popup == 0 && entry.id == item &&
                (entry.flags & menu_flag::kSeparator) == 0) {
                items->erase(items->begin() + static_cast<std::ptrdiff_t>(at));
                return Win32Error::kSuccess;
            }
        }
        // find_item searches nested pop-ups too, so the recursive call is made only where it will
        // succeed. It goes through its own items before deeper ones, and a failed search is
        // reported once, at the end.
        for (const MenuItem& entry : std::vector<MenuItem>(*items)) {
            if (entry.popup != 0 && find_item(entry.popup, item, flags) != nullptr) {
                return delete_menu(entry.popup, item, flags);
            }
        }
    } else if (items != nullptr && item < items->size()) {
        // Read before the erase, which destroys the item; for a command item it is 0 and the call
        // below does nothing.
        const MenuHandle popup = (*items)[item].popup;
        items->erase(items->begin() + static_cast<std::ptrdiff_t>(item));
        destroy_menu_locked(popup);
        return Win32Error::kSuccess;
    }
    return no_item("DeleteMenu", item);
}

int enable_menu_item(MenuHandle menu, std::uint32_t item, std::uint32_t flags) {
    return change_flags(menu, item, flags, menu_flag::kGrayed | menu_flag::kDisabled);
}

int check_menu_item(MenuHandle menu, std::uint32_t item, std::uint32_t flags) {
    return change_flags(menu, item, flags, menu_flag::kChecked);
}

int menu_item_state(MenuHandle menu, std::uint32_t item, std::uint32_t flags) {
    const std::lock_guard guard(menu_table().lock);
    const MenuItem* entry = find_item(menu, item, flags);
    if (entry == nullptr) return -1;
    return static_cast<int>(entry->flags | (entry->popup != 0 ? menu_flag::kPopup : 0));
}

Win32Error open_window_menu(WindowHandle window) {
    const MenuHandle menu = window_menu(window);
    if (menu == 0) {
        return detail::record_failure("open menu", std::to_string(window),
                                      Win32Error::kInvalidParameter, "the window has no menu");
    }
    // window_menu has released the lock by now, so the window's procedure runs without it and may
    // change the menu.
    return send_message(window, message::kInitMenu, menu, 0).error();
}

Win32Error choose_menu_command(WindowHandle window, std::uint32_t id) {
    if (const Win32Error opened = open_window_menu(window); opened != Win32Error::kSuccess) {
        return opened;
    }
    // Looked up after kInitMenu, and through window_menu again, because the procedure may have
    // grayed the item or set another menu in answering it. If it took the menu away, the handle is
    // 0 and the state -1.
    const int state = menu_item_state(window_menu(window), id, menu_flag::kByCommand);
    if (state < 0) return no_item("choose menu command", id);
    if ((state & (menu_flag::kGrayed | menu_flag::kDisabled)) != 0) {
        return detail::record_failure("choose menu command", std::to_string(id),
                                      Win32Error::kAccessDenied, "the item is not enabled");
    }
    return send_message(window, message::kCommand, id, 0).error();
}

}  // namespace platform
