// The MDI client: its children, activation, maximising, arranging and the window list.
#include "platform/mdi.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

#include "platform/os_failure.h"
#include "platform/system_metrics.h"
#include "platform/window.h"
#include "platform/window_family.h"
#include "platform/window_state.h"

namespace platform {
namespace {

// Runs a multiple-document area: a client window that owns child windows, keeps one of them
// active, and lists them in a menu of the frame. Requests arrive as messages at client_procedure,
// which hands them to the helpers; the frame and child default procedures turn menu commands,
// resizing and closing into the same operations. All state sits in one table behind one mutex.
// Helpers copy what they need under the lock and release it before sending messages, because a
// window procedure may call back in and change the table. A destroy hook drops windows from the
// table as they go.
constexpr std::string_view kClientClass = "mdiclient";

struct ClientRecord {
    MdiClientCreate create;
    // Measured once, at the first refresh, so items the program added to the menu before then are
    // kept; whatever follows them is treated as the list.
    int menu_base = -1;                  // the window menu's items before the list; -1: none
    std::vector<WindowHandle> children;  // creation order
    WindowHandle active = 0;
};

struct MdiTable {
    std::recursive_mutex lock;
    std::map<WindowHandle, ClientRecord> clients;
    // Being in this map is what makes a child maximised. The rectangles are in the client's
    // coordinates, as move_window takes them for a child.
    std::map<WindowHandle, Rect> zoomed;  // maximised children and their restored rectangles
};

void forget_mdi_window(WindowHandle window);

MdiTable& mdi() {
    // Never destroyed: windows may still be destroyed while statics are.
    static auto* table = [] {
        add_window_destroy_hook(&forget_mdi_window);
        return new MdiTable;
    }();
    return *table;
}

// Call with the lock held, and drop the pointer when the lock is released: forget_mdi_window may
// erase the record.
ClientRecord* client_of(WindowHandle client) {
    auto found = mdi().clients.find(client);
    return found == mdi().clients.end() ? nullptr : &found->second;
}

// The client's size moved to the origin, which is the form child positions need; an empty
// rectangle when the window is gone.
Rect client_area(WindowHandle client) {
    auto rect = window_rect(client);
    if (!rect) return {};
    return {0, 0, rect->right - rect->left, rect->bottom - rect->top};
}

void send_size(WindowHandle child, std::uintptr_t kind) {
    auto rect = window_rect(child);
    if (!rect) return;
    // Width goes in the low 16 bits and height in the high 16: 640 by 480 is sent as 0x01E00280.
    // The height is widened to unsigned before the shift, so a height of 32768 or more does not
    // run into a sign bit.
    const auto width = static_cast<std::uint16_t>(rect->right - rect->left);
    const auto height = static_cast<std::uint16_t>(rect->bottom - rect->top);
    (void)send_message(child, message::kSize, kind,
                       static_cast<std::intptr_t>(width | (static_cast<std::uint32_t>(height) << 16)));
}

void place(WindowHandle child, Rect rect) {
    (void)move_window(child, rect);
    send_size(child, size_kind::kRestored);
}

// Rebuilds the list from scratch: copies the record under the lock, cuts the menu back to its own
// items, then adds a separator and one item per child in creation order.
void refresh_window_list(WindowHandle client) {
    std::vector<WindowHandle> children;
    MdiClientCreate create;
    WindowHandle active = 0;
    int base = 0;
    {
        const std::lock_guard guard(mdi().lock);
        ClientRecord* record = client_of(client);
        if (record == nullptr || !is_menu(record->create.window_menu)) return;
        if (record->menu_base < 0) record->menu_base = menu_item_count(record->create.window_menu);
        children = record->children;
        create = record->create;
        active = record->active;
        base = record->menu_base;
    }
    const MenuHandle menu = create.window_menu;
    // Deletes from the end, so the positions of the items still to be removed do not shift.
    while (menu_item_count(menu) > base) {
        (void)delete_menu(menu, static_cast<std::uint32_t>(menu_item_count(menu) - 1),
                          menu_flag::kByPosition);
    }
    if (children.empty()) return;
    (void)append_menu(menu, menu_flag::kSeparator, 0, "");
    for (std::size_t at = 0; at < children.size(); ++at) {
        auto title = window_title(children[at]);
        // The item's command is first_child plus the child's index, which default_frame_procedure
        // turns back into that index. With first_child 100, the second child shows as "&2 title"
        // and sends 101.
        const std::string text =
            "&" + std::to_string(at + 1) + " " + (title ? *title : std::string());
        (void)append_menu(menu, children[at] == active ? menu_flag::kChecked : 0,
                          create.first_child + static_cast<std::uint32_t>(at), text);
    }
}

void restore(WindowHandle child) {
    Rect restored;
    {
        const std::lock_guard guard(mdi().lock);
        auto found = mdi().zoomed.find(child);
        if (found == mdi().zoomed.end()) return;
        restored = found->second;
        // Erased before the move, so a child that asks is_zoomed while handling its size message
        // already gets false.
        mdi().zoomed.erase(found);
    }
    place(child, restored);
}

void maximize(WindowHandle client, WindowHandle child) {
    std::vector<WindowHandle> others;
    {
        const std::lock_guard guard(mdi().lock);
        // A second maximise must stop here: it would save the client-filling rectangle as the one
        // to restore.
        if (mdi().zoomed.contains(child)) return;
        // Collected first and restored after the loop, because restore erases from the map being
        // walked and sends messages.
        for (const auto& [window, rect] : mdi().zoomed) {
            if (parent_window(window) == client) others.push_back(window);
        }
    }
    for (const WindowHandle other : others) restore(other);
    auto rect = window_rect(child);
    // window_rect is in screen coordinates, while the saved rectangle must be in the client's.
    // With the client's origin at (100, 50), a child at 130, 90 to 330, 240 is saved as 30, 40 to
    // 230, 190.
    auto origin = screen_to_client(client, rect ? Point{rect->left, rect->top} : Point{});
    Rect restored{};
    if (rect && origin) {
        restored = {origin->x, origin->y, origin->x + rect->right - rect->left,
                    origin->y + rect->bottom - rect->top};
    }
    {
        const std::lock_guard guard(mdi().lock);
        // Recorded before the move, so that a handler of the size message finds the child already
        // maximised.
        mdi().zoomed[child] = restored;
    }
    (void)set_iconic(child, false);
    (void)move_window(child, client_area(client));
    send_size(child, size_kind::kMaximized);
}

// Makes `child` the active one, or none when it is 0. The record changes first, so handlers that
// ask for the active child during the messages below get the new one.
void activate(WindowHandle client, WindowHandle child) {
    WindowHandle old = 0;
    {
        const std::lock_guard guard(mdi().lock);
        ClientRecord* record = client_of(client);
        // Activating the active child again does nothing, which also ends any loop of handlers
        // activating each other's window in reply.
        if (record == nullptr || record->active == child) return;
        old = record->active;
        record->active = child;
    }
    if (child != 0) {
        (void)bring_window_to_top(child);
        // The maximised state passes along with activation: maximize restores the old child and
        // fills the client with the new one.
        if (old != 0 && is_zoomed(old)) maximize(client, child);
    }
    const auto wparam = static_cast<std::uintptr_t>(old);
    const auto lparam = static_cast<std::intptr_t>(child);
    // Both windows get the same pair, old then new, so each can tell from its own handle whether
    // it is losing or gaining activation.
    if (old != 0) (void)send_message(old, message::kMdiActivate, wparam, lparam);
    if (child != 0) (void)send_message(child, message::kMdiActivate, wparam, lparam);
    refresh_window_list(client);
}

// The client's children of the Z order, top first, that are (not) minimised.
std::vector<WindowHandle> children_shown(WindowHandle client, bool minimised) {
    std::vector<WindowHandle> found;
    for (const WindowHandle child : child_windows(client)) {
        if (is_iconic(child) == minimised) found.push_back(child);
    }
    return found;
}

// Lays the children that are not minimised out in a near-square grid. Five children give 3 columns
// and 2 rows: three in the first row and two wider ones in the second.
void tile(WindowHandle client) {
    const std::vector<WindowHandle> children = children_shown(client, false);
    if (children.empty()) return;
    // Clears the maximised state first; a child left in the zoomed map would still count as
    // maximised after being placed in its cell.
    for (const WindowHandle child : children) restore(child);
    Rect area = client_area(client);
    // Leaves one row of icon height free at the bottom when there are minimised children.
    if (!children_shown(client, true).empty()) {
        area.bottom -= system_metrics(system_metric::kMinimizedHeight);
    }
    const int count = static_cast<int>(children.size());
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const int rows = (count + columns - 1) / columns;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    for (int at = 0; at < count; ++at) {
        const int row = at / columns;
        const int in_row = std::min(columns, count - row * columns);
        const int column = at % columns;
        // Each edge is multiplied before it is divided, so neighbours compute the same shared edge
        // and rounding leaves no gap. At width 100 with three in a row, the edges are 0, 33, 66
        // and 100.
        place(children[static_cast<std::size_t>(at)],
              {area.left + column * width / in_row, area.top + row * height / rows,
               area.left + (column + 1) * width / in_row, area.top + (row + 1) * height / rows});
    }
}

// Overlaps the children diagonally, each one caption height from the next so that the title bars
// stay visible.
void cascade(WindowHandle client) {
    const std::vector<WindowHandle> children = children_shown(client, false);
    if (children.empty()) return;
    for (const WindowHandle child : children) restore(child);
    const Rect area = client_area(client);
    const int step = system_metrics(system_metric::kCaptionHeight);
    const int count = static_cast<int>(children.size());
    // The size shrinks by one step for each further child, but not below half the client. For 800
    // by 600, three children and a step of 20, each is 760 by 560.
    const int width = std::max(area.right - step * (count - 1), area.right / 2);
    const int height = std::max(area.bottom - step * (count - 1), area.bottom / 2);
    for (int at = 0; at < count; ++at) {
        // The list runs from the top of the Z order, so the topmost child gets the largest offset
        // and the bottom one sits at 0. In the example above the offsets are 40, 20 and 0, and the
        // topmost child ends exactly at the client's corner.
        const int offset = (count - 1 - at) * step;
        place(children[static_cast<std::size_t>(at)],
              {offset, offset, offset + width, offset + height});
    }
}

// Sets the minimised children in rows that fill from the bottom left upwards, in creation order,
// so that activation does not reshuffle them.
void arrange_icons(WindowHandle client) {
    std::vector<WindowHandle> icons;
    {
        const std::lock_guard guard(mdi().lock);
        if (ClientRecord* record = client_of(client)) icons = record->children;
    }
    std::erase_if(icons, [](WindowHandle child) { return !is_iconic(child); });
    const Rect area = client_area(client);
    const int width = system_metrics(system_metric::kMinimizedWidth);
    const int height = system_metrics(system_metric::kMinimizedHeight);
    // At least one per row, since the count is a divisor below. With a client 500 wide and icons
    // 160 wide, three fit and the fourth starts a second row.
    const int per_row = std::max(1, area.right / width);
    for (std::size_t at = 0; at < icons.size(); ++at) {
        const int column = static_cast<int>(at) % per_row;
        const int row = static_cast<int>(at) / per_row;
        (void)move_window(icons[at], {column * width, area.bottom - (row + 1) * height,
                                      (column + 1) * width, area.bottom - row * height});
    }
}

WindowHandle create_child(WindowHandle client, const MdiChildCreate& create) {
    std::uint32_t id = 0;
    bool maximised = (create.style & mdi_style::kMaximize) != 0;
    {
        const std::lock_guard guard(mdi().lock);
        ClientRecord* record = client_of(client);
        if (record == nullptr) return 0;
        // The child's id is first_child plus the number of children so far: 102 for the third
        // child when first_child is 100.
        id = record->create.first_child + static_cast<std::uint32_t>(record->children.size());
        // A new child opens maximised when the active one is, even without the style bit.
        if (record->active != 0 && mdi().zoomed.contains(record->active)) maximised = true;
    }
    WindowPlacement placement{client, static_cast<int>(id), create.rect, create.instance};
    auto child = create_placed_window(
        create.class_name, create.title,
        create.style | family_style::kChild | family_style::kVisible, placement);
    if (!child) return 0;
    {
        const std::lock_guard guard(mdi().lock);
        // Looked up again because the lock was released while the window was created, and the
        // client may have gone in the meantime.
        ClientRecord* record = client_of(client);
        if (record == nullptr) return 0;
        record->children.push_back(*child);
    }
    if (maximised) {
        maximize(client, *child);
    } else {
        send_size(*child, size_kind::kRestored);
    }
    activate(client, *child);
    refresh_window_list(client);
    return *child;
}

void destroy_child(WindowHandle client, WindowHandle child) {
    bool was_active = false;
    {
        const std::lock_guard guard(mdi().lock);
        ClientRecord* record = client_of(client);
        // Only children of this client are destroyed; any other handle is ignored.
        if (record == nullptr || std::ranges::find(record->children, child) == record->children.end()) {
            return;
        }
        was_active = record->active == child;
    }
    // A successor is activated while the child still exists, so the child can receive its
    // deactivation message and a maximised state can pass on.
    if (was_active) {
        WindowHandle next = related_window(child, WindowRelation::kNext);
        // A child with no window after it gives way to the first one. If that is the child itself,
        // it was alone and nothing stays active.
        if (next == 0) next = related_window(child, WindowRelation::kFirst);
        activate(client, next == child ? 0 : next);
    }
    (void)destroy_window(child);
}

// Destroy hook, given windows of any kind: erasing a handle the table does not hold changes
// nothing. A client loses its record, and a child leaves its client's list.
void forget_mdi_window(WindowHandle window) {
    WindowHandle client = 0;
    {
        const std::lock_guard guard(mdi().lock);
        mdi().zoomed.erase(window);
        mdi().clients.erase(window);
        for (auto& [handle, record] : mdi().clients) {
            if (std::erase(record.children, window) > 0) {
                if (record.active == window) record.active = 0;
                client = handle;
            }
        }
    }
    // Done after the lock is released; the remaining children move up, so their menu commands are
    // numbered afresh.
    if (client != 0) refresh_window_list(client);
}

std::intptr_t client_procedure(WindowHandle client, std::uint32_t id, std::uintptr_t wparam,
                               std::intptr_t lparam) {
    // Meaningful for the messages that name a child in wparam; kMdiCreate instead carries a
    // pointer in lparam.
    const auto child = static_cast<WindowHandle>(wparam);
    switch (id) {
        case message::kMdiCreate:
            return lparam == 0 ? 0
                               : static_cast<std::intptr_t>(create_child(
                                     client, *reinterpret_cast<const MdiChildCreate*>(lparam)));
        case message::kMdiDestroy: destroy_child(client, child); return 0;
        case message::kMdiActivate: activate(client, child); return 0;
        case message::kMdiRestore:
            (void)set_iconic(child, false);
            restore(child);
            return 0;
        case message::kMdiMaximize: maximize(client, child); return 0;
        case message::kMdiTile: tile(client); return 1;
        case message::kMdiCascade: cascade(client); return 1;
        case message::kMdiIconArrange: arrange_icons(client); return 0;
        case message::kMdiRefreshMenu: refresh_window_list(client); return 0;
        case message::kMdiGetActive: {
            const std::lock_guard guard(mdi().lock);
            const ClientRecord* record = client_of(client);
            const WindowHandle active = record == nullptr ? 0 : record->active;
            // The caller may pass the address of a bool to learn whether the active child is
            // maximised, or 0 to skip that.
            if (lparam != 0) *reinterpret_cast<bool*>(lparam) = mdi().zoomed.contains(active);
            return static_cast<std::intptr_t>(active);
        }
        default: return default_window_procedure(client, id, wparam, lparam);
    }
}

}  // namespace

Result<WindowHandle> create_mdi_client(WindowHandle frame, Rect rect, std::uint32_t style,
                                       const MdiClientCreate& create) {
    // The static's initialiser runs once even with several threads, so the class is registered
    // before the first client and not again.
    static const bool registered = [] {
        (void)register_window_class({std::string(kClientClass), &client_procedure, 0});
        return true;
    }();
    (void)registered;
    auto client = create_placed_window(kClientClass, "",
                                       style | family_style::kChild | family_style::kVisible,
                                       {frame, 0, rect, {}});
    if (client) {
        const std::lock_guard guard(mdi().lock);
        // The record exists only once the window does, so MDI messages that reach the client
        // during its creation find no record.
        mdi().clients[*client] = ClientRecord{create, -1, {}, 0};
    }
    return client;
}

Result<WindowHandle> create_mdi_child(WindowHandle client, const MdiChildCreate& create) {
    {
        const std::lock_guard guard(mdi().lock);
        // Checked before sending, so a handle that is no client is reported as such and not as a
        // child that could not be made.
        if (client_of(client) == nullptr) {
            return detail::record_failure("MDI create", std::to_string(client),
                                          Win32Error::kInvalidWindowHandle, "no MDI client");
        }
    }
    auto answer = send_message(client, message::kMdiCreate, 0,
                               reinterpret_cast<std::intptr_t>(&create));
    if (!answer) return answer.error();
    // The message can answer only with a number, so create_child's 0 is turned into an error here.
    if (*answer == 0) {
        return detail::record_failure("MDI create", std::string(create.class_name),
                                      Win32Error::kGenFailure, "the child was not made");
    }
    return static_cast<WindowHandle>(*answer);
}

bool is_zoomed(WindowHandle window) {
    const std::lock_guard guard(mdi().lock);
    return mdi().zoomed.contains(window);
}

std::intptr_t default_frame_procedure(WindowHandle frame, WindowHandle client, std::uint32_t id,
                                      std::uintptr_t wparam, std::intptr_t lparam) {
    if (id == message::kCommand && client != 0) {
        WindowHandle chosen = 0;
        {
            const std::lock_guard guard(mdi().lock);
            const ClientRecord* record = client_of(client);
            const auto command = static_cast<std::uint32_t>(wparam & 0xFFFF);
            // The lower bound is tested first because the subtraction is unsigned and would wrap.
            // With first_child 100 and three children, 101 picks the second child, while 99 and
            // 103 go on to the default procedure.
            if (record != nullptr && command >= record->create.first_child &&
                command - record->create.first_child < record->children.size()) {
                chosen = record->children[command - record->create.first_child];
            }
        }
        if (chosen != 0) {
            // Brought back from its icon first, since activate alone does not undo minimising.
            if (is_iconic(chosen)) (void)show_window(chosen, show_command::kRestore);
            activate(client, chosen);
            return 0;
        }
    }
    // The client is resized to the frame's full width and height, and the message stops here
    // without reaching the default procedure.
    if (id == message::kSize && client != 0) {
        auto rect = window_rect(frame);
        if (rect) (void)move_window(client, {0, 0, rect->right - rect->left, rect->bottom - rect->top});
        return 0;
    }
    return default_window_procedure(frame, id, wparam, lparam);
}

std::intptr_t default_mdi_child_procedure(WindowHandle child, std::uint32_t id,
                                          std::uintptr_t wparam, std::intptr_t lparam) {
    // Closing goes through the client, so that destroy_child can pick the next active child before
    // the window disappears.
    if (id == message::kClose) {
        (void)send_message(parent_window(child), message::kMdiDestroy, child, 0);
        return 0;
    }
    return default_window_procedure(child, id, wparam, lparam);
}

}  // namespace platform
