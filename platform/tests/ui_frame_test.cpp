// A frame's parts: menus from resource tables (enabling, ticks, kInitMenu before a command),
// the MDI client with its children, activation, maximising, arranging and window list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mdi.h"
#include "platform/menus.h"
#include "platform/window.h"
#include "platform/window_family.h"
#include "platform/window_state.h"

namespace platform {
namespace {

// The empty entry is a separator and takes up position 1, so the item with id 101 is at position
// 2.
constexpr MenuItemResource kFileItems[] = {{100, "&Abrir..."}, {}, {101, "&Guardar..."}};
constexpr MenuItemResource kWindowItems[] = {{110, "&Mosaico"}, {105, "&Reutilizar"}};
constexpr MenuPopupResource kPopups[] = {{"&Archivo", kFileItems}, {"&Ventana", kWindowItems}};
// Only 401 is in the table; the test asks for 402 to get the refusal.
constexpr MenuResource kMenus[] = {{401, kPopups}};

struct FrameMessage {
    WindowHandle window;
    std::uint32_t id;
    std::uintptr_t wparam;
    std::intptr_t lparam;
};
// Shared by all tests here, so each clears it just before the step whose messages it examines.
std::vector<FrameMessage>& frame_messages() {
    static std::vector<FrameMessage> messages;
    return messages;
}

// Serves both the frame and the children. It records before it forwards, so messages sent from
// inside the default handling come after the one that caused them.
std::intptr_t recording_procedure(WindowHandle window, std::uint32_t id, std::uintptr_t wparam,
                                  std::intptr_t lparam) {
    frame_messages().push_back({window, id, wparam, lparam});
    return default_mdi_child_procedure(window, id, wparam, lparam);
}

// The static runs the lambda on the first call only, so any test can call this without registering
// the class twice.
void register_recording_class() {
    static const bool registered = [] {
        (void)register_window_class({"FrameTestWindow", &recording_procedure, 0});
        return true;
    }();
    (void)registered;
}

TEST(Menus, LoadedMenusEnableTickAndSendInitMenuBeforeACommand) {
    // Must come before module_of, whose result is dereferenced unchecked, and must live as long as
    // the menus are loaded from the table.
    const MenuTableRegistration registration(kMenus);
    const ModuleHandle module = *module_of(&kMenus);
    EXPECT_EQ(load_menu(module, 402).error(), Win32Error::kResourceNameNotFound);
    auto menu = load_menu(module, 401);
    ASSERT_TRUE(menu.ok());
    ASSERT_EQ(menu_item_count(*menu), 2);
    const MenuHandle file = sub_menu(*menu, 0);
    // The separator counts as an item.
    EXPECT_EQ(menu_item_count(file), 3);
    EXPECT_EQ(menu_item_id(file, 2), 101);
    // Addressed by position, since a separator has no command id of its own to find it by.
    EXPECT_EQ(menu_item_state(file, 1, menu_flag::kByPosition), int(menu_flag::kSeparator));
    EXPECT_EQ(*menu_item_text(*menu, 1, menu_flag::kByPosition), "&Ventana");
    EXPECT_EQ(menu_item_state(*menu, 1, menu_flag::kByPosition), int(menu_flag::kPopup));

    // By command through the pop-ups: former flags come back, -1 for no item.
    EXPECT_EQ(enable_menu_item(*menu, 101, menu_flag::kGrayed), 0);
    // Returns the flag set by the call before. Item 101 stays grayed from here on, which the
    // refused choice further down relies on.
    EXPECT_EQ(enable_menu_item(*menu, 101, menu_flag::kGrayed), int(menu_flag::kGrayed));
    EXPECT_EQ(check_menu_item(*menu, 105, menu_flag::kChecked), 0);
    EXPECT_EQ(menu_item_state(*menu, 105, menu_flag::kByCommand), int(menu_flag::kChecked));
    EXPECT_EQ(check_menu_item(*menu, 999, menu_flag::kChecked), -1);

    register_recording_class();
    auto window = create_window("FrameTestWindow", "frame", 0);
    ASSERT_TRUE(window.ok());
    // The window has no menu until set_menu below.
    EXPECT_EQ(open_window_menu(*window), Win32Error::kInvalidParameter);
    ASSERT_EQ(set_menu(*window, *menu), Win32Error::kSuccess);
    EXPECT_EQ(window_menu(*window), *menu);
    frame_messages().clear();
    // Refused because 101 is grayed, yet kInitMenu has gone out by then: a program may enable or
    // gray its items in answer to it, so the state is judged afterwards.
    EXPECT_EQ(choose_menu_command(*window, 101), Win32Error::kAccessDenied);
    EXPECT_EQ(choose_menu_command(*window, 100), Win32Error::kSuccess);
    EXPECT_EQ(choose_menu_command(*window, 999), Win32Error::kInvalidParameter);
    std::vector<std::uint32_t> ids;
    for (const FrameMessage& message : frame_messages()) ids.push_back(message.id);
    // Each choice opens the menu first; only the enabled command arrives.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{message::kInitMenu, message::kInitMenu,
                                               message::kCommand, message::kInitMenu}));
    // Entry 2 is the only kCommand: 101 gave entry 0, 100 gave entries 1 and 2, and 999 gave entry
    // 3.
    EXPECT_EQ(frame_messages()[0].wparam, *menu);
    EXPECT_EQ(frame_messages()[2].wparam, 100u);

    // Items appended and deleted; the menu goes with its window.
    ASSERT_EQ(append_menu(file, menu_flag::kChecked, 200, "&1 uno"), Win32Error::kSuccess);
    // Appended to the pop-up but looked up from the top menu, so the search by command goes down
    // into pop-ups.
    EXPECT_EQ(menu_item_state(*menu, 200, menu_flag::kByCommand), int(menu_flag::kChecked));
    EXPECT_EQ(delete_menu(*menu, 200, menu_flag::kByCommand), Win32Error::kSuccess);
    EXPECT_EQ(menu_item_count(file), 3);
    ASSERT_EQ(destroy_window(*window), Win32Error::kSuccess);
    // The test never calls destroy_menu: destroying the window takes the menu set on it, and that
    // menu's pop-ups, along.
    EXPECT_FALSE(is_menu(*menu));
    EXPECT_FALSE(is_menu(file));
}

// A frame with an MDI client of 400 x 300 whose window menu is a pop-up of two items.
class MdiTest : public ::testing::Test {
  protected:
    // The class comes before the windows and the window menu before the client that is given it.
    // Clearing last leaves the messages of creation out of the tests.
    void SetUp() override {
        register_recording_class();
        frame_ = *create_placed_window("FrameTestWindow", "frame", 0, {0, 0, {0, 0, 400, 300}});
        window_menu_ = create_popup_menu();
        ASSERT_EQ(append_menu(window_menu_, 0, 110, "&Mosaico"), Win32Error::kSuccess);
        ASSERT_EQ(append_menu(window_menu_, 0, 111, "&Cascada"), Win32Error::kSuccess);
        // 200 is the id of the first child; later ones count up from it, and the same numbers are
        // the commands in the window list.
        client_ = *create_mdi_client(frame_, {0, 0, 400, 300}, 0, {window_menu_, 200});
        frame_messages().clear();
    }
    // The pop-up was never set as the frame's menu, so destroying the frame does not cover it and
    // it is destroyed by itself.
    void TearDown() override {
        destroy_window(frame_);
        destroy_menu(window_menu_);
    }

    // Makes a child through the client and returns 0 after a recorded failure. The default
    // rectangle is empty, which the maximising test depends on.
    WindowHandle child(std::string_view title, std::uint32_t style = 0,
                       Rect rect = {0, 0, 0, 0}) {
        auto made = create_mdi_child(client_, {"FrameTestWindow", title, style, rect, {}});
        EXPECT_TRUE(made.ok());
        return made ? *made : 0;
    }
    // Gives 0 when the client has no active child.
    WindowHandle active() {
        return static_cast<WindowHandle>(*send_message(client_, message::kMdiGetActive, 0, 0));
    }
    // Only the top left corner is converted; the size is added to it. With the client at 100, 50
    // on the screen, a child at {110, 60, 210, 140} gives {10, 10, 110, 90}.
    Rect rect_in_client(WindowHandle window) {
        const Rect screen = *window_rect(window);
        const Point origin = *screen_to_client(client_, {screen.left, screen.top});
        return {origin.x, origin.y, origin.x + screen.right - screen.left,
                origin.y + screen.bottom - screen.top};
    }
    // The window menu as text, top to bottom, with "*" before a ticked item.
    std::vector<std::string> window_list() {
        std::vector<std::string> texts;
        for (int at = 0; at < menu_item_count(window_menu_); ++at) {
            auto text = menu_item_text(window_menu_, static_cast<std::uint32_t>(at),
                                       menu_flag::kByPosition);
            const bool checked =
                (menu_item_state(window_menu_, static_cast<std::uint32_t>(at),
                                 menu_flag::kByPosition) & menu_flag::kChecked) != 0;
            // An item without text becomes an empty string, which is how the separator shows in
            // the expected lists.
            texts.push_back((checked ? "*" : "") + (text ? *text : std::string()));
        }
        return texts;
    }

    WindowHandle frame_ = 0;
    WindowHandle client_ = 0;
    MenuHandle window_menu_ = 0;
};

TEST_F(MdiTest, ChildrenAreActivatedListedAndChosenFromTheWindowList) {
    EXPECT_EQ(window_class_name(client_).value(), "mdiclient");
    const WindowHandle one = child("uno", 0, {10, 10, 110, 90});
    EXPECT_EQ(rect_in_client(one), (Rect{10, 10, 110, 90}));
    EXPECT_EQ(control_id(one), 200);
    const WindowHandle two = child("dos", 0, {20, 20, 120, 100});
    // A new child becomes the active one without being asked to.
    EXPECT_EQ(active(), two);
    EXPECT_EQ(window_list(),
              (std::vector<std::string>{"&Mosaico", "&Cascada", "", "&1 uno", "*&2 dos"}));

    // The activation messages: the losing child, then the gaining one, both naming the pair.
    frame_messages().clear();
    ASSERT_TRUE(send_message(client_, message::kMdiActivate, one, 0).ok());
    std::vector<FrameMessage> activations;
    // The procedure records every message it gets, so only the activations are picked out; their
    // order is what is tested.
    for (const FrameMessage& message : frame_messages()) {
        if (message.id == message::kMdiActivate) activations.push_back(message);
    }
    ASSERT_EQ(activations.size(), 2u);
    EXPECT_EQ(activations[0].window, two);
    EXPECT_EQ(activations[1].window, one);
    // wparam names the child that loses the activation and lparam the one that gains it.
    EXPECT_EQ(activations[1].wparam, two);
    EXPECT_EQ(activations[1].lparam, static_cast<std::intptr_t>(one));
    // Activation also brings the child to the top, so it is now the client's first.
    EXPECT_EQ(related_window(client_, WindowRelation::kChild), one);

    // Command 201 through the frame's default handling activates the second child.
    EXPECT_EQ(default_frame_procedure(frame_, client_, message::kCommand, 201, 0), 0);
    // 201 is the first id, 200, plus 1, hence the second child made.
    EXPECT_EQ(active(), two);

    // Closing the active child destroys it through the client; the next below is active.
    ASSERT_TRUE(send_message(two, message::kClose, 0, 0).ok());
    EXPECT_FALSE(is_window(two));
    EXPECT_EQ(active(), one);
    // The remaining child keeps its number and takes over the tick.
    EXPECT_EQ(window_list(), (std::vector<std::string>{"&Mosaico", "&Cascada", "", "*&1 uno"}));
    ASSERT_TRUE(send_message(client_, message::kMdiDestroy, one, 0).ok());
    EXPECT_EQ(active(), 0u);
    // With the last child gone the separator goes too, and the menu is as SetUp made it.
    EXPECT_EQ(window_list(), (std::vector<std::string>{"&Mosaico", "&Cascada"}));
}

TEST_F(MdiTest, AMaximisedChildFillsTheClientAndPassesItsStateOn) {
    const WindowHandle one = child("uno", mdi_style::kMaximize);
    EXPECT_TRUE(is_zoomed(one));
    EXPECT_EQ(rect_in_client(one), (Rect{0, 0, 400, 300}));
    // The client writes the maximised state through the pointer passed as lparam, so the variable
    // must outlive the call.
    bool maximised = false;
    EXPECT_EQ(static_cast<WindowHandle>(*send_message(
                  client_, message::kMdiGetActive, 0, reinterpret_cast<std::intptr_t>(&maximised))),
              one);
    EXPECT_TRUE(maximised);
    // Placed 0, 0, 0 x 0 beside a maximised sibling: maximised too, the sibling restored.
    frame_messages().clear();
    const WindowHandle two = child("dos");
    EXPECT_TRUE(is_zoomed(two));
    EXPECT_FALSE(is_zoomed(one));
    EXPECT_EQ(rect_in_client(two), (Rect{0, 0, 400, 300}));
    // The size must reach the child as a message too: width 400 in the low word of lparam, height
    // 300 in the high word.
    bool sized_maximised = false;
    for (const FrameMessage& message : frame_messages()) {
        if (message.window == two && message.id == message::kSize &&
            message.wparam == size_kind::kMaximized &&
            message.lparam == (400 | (300 << 16))) {
            sized_maximised = true;
        }
    }
    EXPECT_TRUE(sized_maximised);
    ASSERT_TRUE(send_message(client_, message::kMdiRestore, two, 0).ok());
    EXPECT_FALSE(is_zoomed(two));
    // Restoring brings back the rectangle the child was created with, and that was empty.
    EXPECT_EQ(rect_in_client(two), (Rect{0, 0, 0, 0}));
}

TEST_F(MdiTest, TileCascadeAndArrangeIconsPlaceTheChildren) {
    const WindowHandle one = child("uno");
    const WindowHandle two = child("dos");
    const WindowHandle three = child("tres");
    // Top first: three, two, one.
    ASSERT_TRUE(send_message(client_, message::kMdiTile, 0, 0).ok());
    // Three children make two rows of 300 / 2 = 150. The first row holds two of 400 / 2 = 200, and
    // the last child takes the full width of the second.
    EXPECT_EQ(rect_in_client(three), (Rect{0, 0, 200, 150}));
    EXPECT_EQ(rect_in_client(two), (Rect{200, 0, 400, 150}));
    EXPECT_EQ(rect_in_client(one), (Rect{0, 150, 400, 300}));

    ASSERT_TRUE(send_message(client_, message::kMdiCascade, 0, 0).ok());
    // Placed from the bottom child up, each 20 further right and down. The size leaves room for
    // two steps, 400 - 40 by 300 - 40, so the top one ends exactly at the client's corner.
    EXPECT_EQ(rect_in_client(one), (Rect{0, 0, 360, 260}));
    EXPECT_EQ(rect_in_client(two), (Rect{20, 20, 380, 280}));
    EXPECT_EQ(rect_in_client(three), (Rect{40, 40, 400, 300}));

    // Minimised children go along the bottom; tiling leaves their row free.
    ASSERT_TRUE(show_window(one, show_command::kMinimize).ok());
    ASSERT_TRUE(show_window(three, show_command::kMinimize).ok());
    ASSERT_TRUE(send_message(client_, message::kMdiIconArrange, 0, 0).ok());
    // A minimised child is 160 x 24 here, so the row starts at 300 - 24 = 276 and runs from the
    // left.
    EXPECT_EQ(rect_in_client(one), (Rect{0, 276, 160, 300}));
    EXPECT_EQ(rect_in_client(three), (Rect{160, 276, 320, 300}));
    ASSERT_TRUE(send_message(client_, message::kMdiTile, 0, 0).ok());
    // The only child not minimised gets the full width and the 276 above the row.
    EXPECT_EQ(rect_in_client(two), (Rect{0, 0, 400, 276}));
}

// The frame is a valid window, but children can be made only in an MDI client, so its handle is
// refused as the wrong kind.
TEST_F(MdiTest, RefusesAWindowThatIsNoClient) {
    EXPECT_EQ(create_mdi_child(frame_, {"FrameTestWindow", "x", 0, {}, {}}).error(),
              Win32Error::kInvalidWindowHandle);
}

}  // namespace
}  // namespace platform
