// The render window's frame on the platform: its menu, toolbar and MDI client, children
// numbered by drawing, "ReUse", the render window device drawing into a bitmap child, and .bmp
// files opened or dropped into children.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dialog_controls.h"
#include "platform/draw/printer.h"
#include "platform/dropped_files.h"
#include "platform/mdi.h"
#include "platform/menus.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/scroll_bars.h"
#include "platform/tests/netpbm_picture.h"
#include "platform/window_paint.h"
#include "platform/ui_script.h"
#include "platform/window.h"
#include "platform/window_family.h"
#include "platform/window_state.h"
#include "render/data/pref_items.h"
#include "render/frame/tests/fake_host.h"
#include "render/output/rout.h"
#include "render/output/rwin.h"
#include "render/output/rwin_frame.h"
#include "render/output/rwin_print.h"
#include "render/output/rwin_settings.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

// Fixture that runs the real render window code against the fake host, with the profile directory
// turned to a temporary one. SetUp clears the global settings and the user interface log before
// rwin_create, and TearDown closes the frame before the profile directory is unset. The tests
// share the one frame behind rwin_frame(), so state left behind by one would reach the next.
// Children are made directly with rwin_new_child, by requests to the device, or from .bmp files.
class RwinFrameTest : public FakeHostTest {
  protected:
    void SetUp() override {
        FakeHostTest::SetUp();
        // Set before rwin_create so that lucenta.ini is kept in the temporary directory, where the
        // "ReUse" test reads it back.
        setenv("QUILL_PROFILE_DIR", dir_.path().c_str(), 1);
        // The settings are global and outlive a test, so each test starts from value-initialised
        // ones and changes only what it needs.
        rwin_settings() = {};
        platform::clear_ui_log();
        drawing("C:\\dibujos\\escena.dwg");
        rwin_create();
        ASSERT_NE(rwin_frame().frame, 0u);
    }
    void TearDown() override {
        rwin_close_all();
        // Preference 7 is set to 1 by the tests that draw bitmaps. It is not part of
        // rwin_settings(), so SetUp's clearing does not reach it and it goes back to 0 here.
        pref_set_short(7, 0);
        unsetenv("QUILL_PROFILE_DIR");
        dir_.leave("lucenta.ini");
        FakeHostTest::TearDown();
    }
    // Child captions come from the host's DWGNAME variable: the path set in SetUp gives
    // "escena.dwg", the name without its folder.
    void drawing(const std::string& name) {
        host().variables["DWGNAME"] = {RV_STRING, 0, name};
    }
    std::string caption(const RenderChild* child) {
        return platform::window_title(child->windows.window).value();
    }
    // Runs posted messages until the queue is empty, including those posted while earlier ones are
    // handled. Tests call it where the work is put off, such as the close of a replaying child or
    // a file drop. Without it the old state would still be seen.
    void dispatch_posted() {
        platform::Message next;
        while (platform::peek_message(next, platform::PeekMode::kRemove)) {
            platform::dispatch_message(next);
        }
    }
    quill::testing::TempDir dir_;
};

TEST_F(RwinFrameTest, TheFrameIsMadeMinimisedWithItsMenuToolbarAndClient) {
    const RwinFrame& f = rwin_frame();
    EXPECT_TRUE(platform::is_iconic(f.frame));
    EXPECT_EQ(platform::window_title(f.frame).value(), "Render");
    EXPECT_EQ(platform::window_class_name(f.client).value(), "mdiclient");
    // The client starts 25 pixels below the frame's top, which leaves a strip for the toolbar
    // buttons.
    EXPECT_EQ(platform::window_rect(f.client)->top - platform::window_rect(f.frame)->top, 25);
    for (int at = 0; at < kRwinToolbarButtons; ++at) {
        // A button's control number is 100 plus its index, the same number as its menu command:
        // buttons[3] stands for command 103. Buttons follow each other every 24 pixels, so that
        // one starts at 72.
        EXPECT_EQ(platform::dialog_item(f.frame, 100 + at), f.buttons[at]);
        EXPECT_EQ(platform::window_rect(f.buttons[at])->left - platform::window_rect(f.frame)->left,
                  24 * at);
    }
    const platform::MenuHandle menu = platform::window_menu(f.frame);
    ASSERT_EQ(platform::menu_item_count(menu), 3);
    EXPECT_EQ(platform::menu_item_text(menu, 1, platform::menu_flag::kByPosition).value(),
              "&Edición");
    EXPECT_EQ(platform::menu_item_text(menu, 112, platform::menu_flag::kByCommand).value(),
              "&Organizar iconos");

    // No active child: Save, Print and Copy are grayed and Copy beeps if chosen by its button;
    // "ReUse" toggles, is ticked and written.
    ASSERT_EQ(platform::open_window_menu(f.frame), platform::Win32Error::kSuccess);
    EXPECT_NE(platform::menu_item_state(menu, 103, 0) & platform::menu_flag::kGrayed, 0);
    // A grayed item cannot be chosen from the menu at all, so the beep has to be reached through
    // the toolbar button, which still takes a click.
    EXPECT_EQ(platform::choose_menu_command(f.frame, 103), platform::Win32Error::kAccessDenied);
    ASSERT_EQ(platform::click_control(f.buttons[3]), platform::Win32Error::kSuccess);
    const std::vector<std::string> log = platform::ui_log();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("beep") != std::string::npos;
    }));
    ASSERT_EQ(platform::choose_menu_command(f.frame, 105), platform::Win32Error::kSuccess);
    EXPECT_EQ(rwin_settings().reuse, 1);
    // The menu is opened again before the tick is read, as it was before the gray state was read
    // above.
    ASSERT_EQ(platform::open_window_menu(f.frame), platform::Win32Error::kSuccess);
    EXPECT_NE(platform::menu_item_state(menu, 105, 0) & platform::menu_flag::kChecked, 0);
    // The choice is in the file as soon as the command returns, without closing the frame.
    EXPECT_NE(dir_.read("lucenta.ini").find("ReUse=1"), std::string::npos);
    // The frame refuses to close.
    ASSERT_TRUE(platform::send_message(f.frame, platform::message::kClose, 0, 0).ok());
    EXPECT_TRUE(platform::is_window(f.frame));

    // `f` refers to the shared frame record, which rwin_close_all may change, so the old handle is
    // copied first to ask about it afterwards.
    const platform::WindowHandle frame = f.frame;
    rwin_close_all();
    EXPECT_FALSE(platform::is_window(frame));
    // Unregistering fails with "does not exist" because rwin_close_all has already unregistered
    // the child class. That is what lets rwin_create run again below.
    EXPECT_EQ(platform::unregister_window_class(rwin_child_class()),
              platform::Win32Error::kClassDoesNotExist);
    rwin_create();  // for TearDown
}

TEST_F(RwinFrameTest, RenderingsOfOneDrawingAreNumberedAndListed) {
    RenderChild* first = rwin_new_child(kRwinBitmapChild, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(caption(first), "escena.dwg");
    EXPECT_TRUE(platform::is_zoomed(first->windows.window));  // the only child
    RenderChild* second = rwin_new_child(kRwinBitmapChild, nullptr);
    // A lone rendering has no number. Making the second one gives the first its 1 as well, so the
    // caption of an existing window changes when another child is made.
    EXPECT_EQ(caption(first), "escena.dwg - 1");
    EXPECT_EQ(caption(second), "escena.dwg - 2");
    RenderChild* third = rwin_new_child(kRwinBitmapChild, nullptr);
    EXPECT_EQ(caption(third), "escena.dwg - 3");
    EXPECT_EQ(rwin_frame().active, third);
    // Rank counts back from the most recently activated child: the newest has 1 and the first,
    // untouched since, has 3.
    EXPECT_EQ(third->windows.rank, 1);
    EXPECT_EQ(first->windows.rank, 3);
    const platform::MenuHandle window_menu =
        platform::sub_menu(platform::window_menu(rwin_frame().frame), 2);
    // Window list commands start at 200 in order of creation while the labels count from 1, so the
    // third child is command 202 with "&3".
    EXPECT_EQ(platform::menu_item_text(window_menu, 202, 0).value(), "&3 escena.dwg - 3");

    // Command 200 of the window list activates the first child.
    ASSERT_EQ(platform::choose_menu_command(rwin_frame().frame, 200), platform::Win32Error::kSuccess);
    EXPECT_EQ(rwin_frame().active, first);
    ASSERT_TRUE(platform::send_message(first->windows.window, platform::message::kClose, 0, 0).ok());
    EXPECT_EQ(rwin_frame().children.size(), 2u);
    // The active child was the one closed, and another must take its place while children remain.
    // Which of the two it is stays open.
    EXPECT_NE(rwin_frame().active, nullptr);
}

TEST_F(RwinFrameTest, ReuseRenewsTheActiveChildOrReplacesOneBeingReplayed) {
    rwin_settings().reuse = 1;
    RenderChild* first = rwin_new_child(kRwinBitmapChild, nullptr);
    ASSERT_NE(first, nullptr);
    const platform::WindowHandle window = first->windows.window;
    // With "ReUse" on, the second call returns the same child with the same window handle, so
    // pointers to it stay valid and no numbering starts.
    EXPECT_EQ(rwin_new_child(kRwinBitmapChild, nullptr), first);
    EXPECT_EQ(first->windows.window, window);
    EXPECT_EQ(rwin_frame().children.size(), 1u);
    EXPECT_NE(first->windows.view, 0u);

    // Being replayed: it closes (posted) and a new maximised child is made.
    first->replaying = true;
    RenderChild* second = rwin_new_child(kRwinBitmapChild, nullptr);
    // The pointers can be compared because the first child still exists: its close is only posted
    // and takes effect in dispatch_posted. After that `first` must not be used, which is why the
    // window handle was saved.
    ASSERT_NE(second, first);
    EXPECT_TRUE(platform::is_zoomed(second->windows.window));
    dispatch_posted();
    EXPECT_FALSE(platform::is_window(window));
    EXPECT_EQ(rwin_frame().children.size(), 1u);
}

// A request block of the layer's.
struct Request {
    unsigned char bytes[kDeviceRequestSize] = {};
    unsigned char* send(int opcode) {
        // The opcode goes into the word at offset 0 just before the call; the other fields must be
        // set by then.
        drq_set_word(bytes, 0, opcode);
        mdidev_request(bytes);
        return bytes;
    }
};

TEST_F(RwinFrameTest, TheDeviceDrawsA24BitImageIntoABitmapChild) {
    pref_set_short(7, 1);  // smooth shading: bitmap mode
    rwin_settings().colours = 307;
    Request request;
    drq_set_word(request.bytes, 2, kDeviceHardCopy);
    request.send(DRQ_OPEN);
    // The low four bits of the answer are masked off, so only the flags above them are compared.
    EXPECT_EQ(drq_word(request.bytes, 2) & 0xFFF0, kDeviceHardCopy | 0x50 | 0xB00);
    EXPECT_EQ(drq_word(request.bytes, 4), 640);
    EXPECT_EQ(drq_word(request.bytes, 6), 480);
    EXPECT_EQ(drq_word(request.bytes, 12), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(request.bytes + 18), "Windows MDI Rendering driver");

    request.send(DRQ_BEGIN_IMAGE);
    ASSERT_EQ(rwin_frame().children.size(), 1u);
    RenderChild* child = rwin_frame().children[0];
    EXPECT_EQ(child->kind, kRwinBitmapChild);
    EXPECT_EQ(child->bits_per_pixel, 24);
    // 640 pixels of 3 bytes make 1920, already a multiple of four, so these rows need no padding.
    EXPECT_EQ(child->bytes_per_row, 1920);
    // A new bitmap is filled with 0xFF, which the check of the refused line further down relies
    // on.
    EXPECT_EQ(child->pixels[0], 0xFF);
    EXPECT_TRUE(rwin_frame().rendering);

    // Row 0 is the top: the DIB's last stored row.
    drq_set_word(request.bytes, 4, 2);
    drq_set_word(request.bytes, 6, 0);
    drq_set_word(request.bytes, 10, 3);
    request.bytes[12] = 10, request.bytes[13] = 20, request.bytes[14] = 30;
    request.send(DRQ_WRITE_LINE);
    // Image row 0 is stored row 479 of 0 to 479, and x = 2 is 6 bytes into it.
    const unsigned char* top = child->pixels + 479 * 1920 + 6;
    EXPECT_EQ(std::vector<int>(top, top + 3), (std::vector<int>{10, 20, 30}));
    // A line running past the end of the buffer is left out.
    drq_set_word(request.bytes, 4, 639);
    // Six bytes from x = 639 would start at byte 1917 of the last stored row and end at 1923, past
    // its 1920. The whole line is dropped, even the pixel that would fit, so byte 1917 keeps its
    // 0xFF.
    drq_set_word(request.bytes, 10, 6);
    request.send(DRQ_WRITE_LINE);
    EXPECT_EQ(child->pixels[479 * 1920 + 1917], 0xFF);
    request.send(DRQ_END_IMAGE);
    EXPECT_FALSE(rwin_frame().rendering);

    // The sent colour is still in the buffer, so it is cleared first; the 10 found after reading
    // can then only come from the bitmap. Position and length are set again because the refused
    // line changed them.
    std::memset(request.bytes + 12, 0, 3);
    drq_set_word(request.bytes, 4, 2);
    drq_set_word(request.bytes, 6, 0);
    drq_set_word(request.bytes, 10, 3);
    request.send(DRQ_READ_LINE);
    EXPECT_EQ(request.bytes[12], 10);
    drq_set_word(request.bytes, 2, -1);
    request.send(DRQ_PALETTE_GET);
    EXPECT_EQ(drq_word(request.bytes, 8), 256);

    // Closing the child takes it from the device.
    ASSERT_TRUE(platform::send_message(child->windows.window, platform::message::kClose, 0, 0).ok());
    // Reads with no child left to read from. The request has to return without touching the bitmap
    // that went with the child.
    request.send(DRQ_READ_LINE);
    EXPECT_TRUE(rwin_frame().children.empty());
}

TEST_F(RwinFrameTest, TheViewShowsTheRowsAsWrittenTopRowFirst) {
    pref_set_short(7, 1);
    rwin_settings().colours = 307;
    rwin_settings().fit_bits = 0;
    // Choice 2 takes x_size and y_size as the bitmap's size. rwin_take_bitmap_size must follow the
    // settings and come before the device is opened for the new size to count.
    rwin_settings().bitmap_choice = 2;
    rwin_settings().x_size = 40;
    rwin_settings().y_size = 30;
    rwin_take_bitmap_size();
    Request request;
    request.send(DRQ_OPEN);
    request.send(DRQ_BEGIN_IMAGE);
    // Row y: blue y, green 0, red 6 x; bytes blue, green, red as a DIB keeps them.
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            request.bytes[12 + 3 * x] = static_cast<unsigned char>(y);
            request.bytes[13 + 3 * x] = 0;
            // The largest value is 6 * 39 = 234, so red never wraps and each column has its own
            // shade.
            request.bytes[14 + 3 * x] = static_cast<unsigned char>(6 * x);
        }
        drq_set_word(request.bytes, 4, 0);
        drq_set_word(request.bytes, 6, y);
        // The length is in bytes: 40 pixels of 3 bytes.
        drq_set_word(request.bytes, 10, 120);
        request.send(DRQ_WRITE_LINE);
    }
    request.send(DRQ_END_IMAGE);
    const RenderChild* child = rwin_frame().children.at(0);
    // Paints the view now, since the picture is taken from what the window shows.
    ASSERT_EQ(platform::update_window(child->windows.view), platform::Win32Error::kSuccess);
    const std::string png = dir_.path() + "/view.png";
    dir_.leave("view.png");
    ASSERT_EQ(platform::write_window_png(child->windows.view, png), platform::Win32Error::kSuccess);
    const auto picture = platform::testing::read_with_netpbm("pngtopnm", png);
    ASSERT_TRUE(picture.read);
    ASSERT_EQ(picture.width, 40);
    ASSERT_EQ(picture.height, 30);
    // The corners and a middle point tell a flipped or mirrored picture from a right one: (39, 0)
    // must be red 234, blue 0, and (5, 29) red 30, blue 29. The file gives red first, while the
    // rows were sent blue first.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{39, 0}, std::pair{5, 29}, std::pair{20, 14}}) {
        EXPECT_EQ(picture.at(x, y), (std::array<int, 3>{6 * x, 0, y})) << x << "," << y;
    }
}

TEST_F(RwinFrameTest, AFittingBitmapShowsNoBarsAndAWideOneBoth) {
    pref_set_short(7, 1);
    rwin_settings().fit_bits = 0;
    Request request;
    request.send(DRQ_OPEN);
    request.send(DRQ_BEGIN_IMAGE);
    request.send(DRQ_END_IMAGE);
    RenderChild* child = rwin_frame().children.at(0);
    // Maximised in the client: 768 - 25 pixels high, 768 wide (3/4 of the screen).
    const bool fits = platform::window_rect(rwin_frame().client)->right -
                          platform::window_rect(rwin_frame().client)->left >= 640;
    EXPECT_EQ(platform::is_window_visible(child->windows.horizontal_bar), !fits);
    ASSERT_EQ(platform::move_window(child->windows.window, {0, 0, 300, 200}),
              platform::Win32Error::kSuccess);
    // Laid out explicitly after the move, so the ranges below belong to the new size.
    rwin_layout_bitmap(*child);
    // Both bars are needed at 300 x 200, and each takes 16 pixels from the other direction. The
    // view is 284 x 184, which leaves 640 - 284 = 356 and 480 - 184 = 296 to scroll.
    EXPECT_EQ(child->windows.range_x, 640 - (300 - 16));
    EXPECT_EQ(child->windows.range_y, 480 - (200 - 16));
    ASSERT_EQ(platform::user_scroll(child->windows.horizontal_bar, platform::scroll_bar::kControl,
                                    platform::scroll_code::kPageDown, 0),
              platform::Win32Error::kSuccess);
    // A page is nine tenths of the view, cut to a whole pixel: 284 * 9 / 10 = 255, well inside the
    // range of 356.
    EXPECT_EQ(child->windows.scroll_x, (300 - 16) * 9 / 10);
}

TEST_F(RwinFrameTest, ABmpFileOpensAndADroppedOneOpensLikeOpen) {
    const std::string source = dir_.path() + "/picture.ppm";
    dir_.write("picture.ppm", "P3\n2 2\n255\n255 0 0 0 255 0 0 0 255 255 255 255\n");
    const std::string bmp = dir_.path() + "/picture.bmp";
    dir_.leave("picture.bmp");
    // The bitmap is made by an outside program, so the reader is tested on a file the render
    // window did not write itself.
    ASSERT_EQ(quill::testing::run_command("ppmtobmp -bpp 24 '" + source + "' > '" + bmp +
                                          "' 2>/dev/null")
                  .status,
              0);
    const platform::WindowHandle opened = rwin_open_file(bmp.c_str());
    ASSERT_NE(opened, 0u);
    RenderChild* child = rwin_child_of(opened);
    EXPECT_EQ(caption(child), "picture.bmp");
    EXPECT_EQ(child->width, 2);
    EXPECT_EQ(child->bits_per_pixel, 24);

    const std::vector<std::string> paths = {bmp};
    ASSERT_EQ(platform::drop_files(rwin_frame().client, paths, {0, 0}), platform::Win32Error::kSuccess);
    // The drop only posts its message; the second child appears once it is dispatched.
    dispatch_posted();
    EXPECT_EQ(rwin_frame().children.size(), 2u);
    // Two children now show the same file, yet the caption has no number, unlike renderings of one
    // drawing.
    EXPECT_EQ(caption(rwin_frame().children.back()), "picture.bmp");

    // A file that is no .bmp opens nothing and shows string 501.
    dir_.write("not.bmp", "nothing");
    EXPECT_EQ(rwin_open_file((dir_.path() + "/not.bmp").c_str()), 0u);
    EXPECT_EQ(rwin_frame().children.size(), 2u);
}

// A 24-bit bitmap child of `width` x `height` drawn by the device, the pixel at (x, y) from
// the top being red x, green y, blue x + y (each modulo 256).
RenderChild* patterned_child(int width, int height) {
    pref_set_short(7, 1);
    rwin_settings().colours = 307;
    rwin_settings().fit_bits = 0;
    rwin_settings().bitmap_choice = 2;
    rwin_settings().x_size = width;
    rwin_settings().y_size = height;
    rwin_take_bitmap_size();
    Request request;
    request.send(DRQ_OPEN);
    request.send(DRQ_BEGIN_IMAGE);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            request.bytes[12 + 3 * x] = static_cast<unsigned char>(x + y);
            request.bytes[13 + 3 * x] = static_cast<unsigned char>(y);
            request.bytes[14 + 3 * x] = static_cast<unsigned char>(x);
        }
        drq_set_word(request.bytes, 4, 0);
        drq_set_word(request.bytes, 6, y);
        drq_set_word(request.bytes, 10, 3 * width);
        request.send(DRQ_WRITE_LINE);
    }
    request.send(DRQ_END_IMAGE);
    // The child just drawn is the last in the list; the pointer is good until that child is
    // closed.
    return rwin_frame().children.back();
}

TEST_F(RwinFrameTest, ScrollingMovesTheViewAndPaintsWhatItUncovers) {
    RenderChild* child = patterned_child(300, 200);
    // At 150 x 120 the 300 x 200 bitmap needs both bars, so it can be scrolled either way.
    ASSERT_EQ(platform::move_window(child->windows.window, {0, 0, 150, 120}),
              platform::Win32Error::kSuccess);
    rwin_layout_bitmap(*child);
    ASSERT_EQ(platform::update_window(child->windows.view), platform::Win32Error::kSuccess);
    const std::string png = dir_.path() + "/view.png";
    dir_.leave("view.png");
    // The steps add up, each starting where the last one ended. Both directions go forward before
    // they go back, and the final steps back are smaller than the pages before them, so the view
    // never returns to the origin.
    const struct {
        bool horizontal;
        int code;
    } scrolls[] = {{true, platform::scroll_code::kLineDown},
                   {false, platform::scroll_code::kPageDown},
                   {true, platform::scroll_code::kPageDown},
                   {true, platform::scroll_code::kLineUp},
                   {false, platform::scroll_code::kLineUp}};
    for (const auto& scroll : scrolls) {
        const platform::WindowHandle bar =
            scroll.horizontal ? child->windows.horizontal_bar : child->windows.vertical_bar;
        ASSERT_EQ(platform::user_scroll(bar, platform::scroll_bar::kControl, scroll.code, 0),
                  platform::Win32Error::kSuccess);
        // Only what the scroll uncovered waits to be painted.
        const platform::Rect waiting = platform::update_rect(child->windows.view);
        const platform::Rect view = platform::client_rect(child->windows.view).value();
        // One side shorter than the view is enough: a sideways scroll uncovers a strip of full
        // height, an up or down scroll one of full width.
        EXPECT_TRUE(waiting.right - waiting.left < view.right ||
                    waiting.bottom - waiting.top < view.bottom);
        ASSERT_EQ(platform::update_window(child->windows.view), platform::Win32Error::kSuccess);
        ASSERT_EQ(platform::write_window_png(child->windows.view, png),
                  platform::Win32Error::kSuccess);
        const auto picture = platform::testing::read_with_netpbm("pngtopnm", png);
        ASSERT_TRUE(picture.read);
        const int sx = child->windows.scroll_x, sy = child->windows.scroll_y;
        EXPECT_GT(sx + sy, 0);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{picture.width - 1, 0},
                                   std::pair{0, picture.height - 1},
                                   std::pair{picture.width - 1, picture.height - 1},
                                   std::pair{picture.width / 2, picture.height / 3}}) {
            // View pixel (x, y) must show bitmap pixel (x + sx, y + sy), whether it was moved by
            // the scroll or newly painted. The corners fall in both kinds of area, so a wrong
            // shift or an unpainted strip shows up.
            const int ix = x + sx, iy = y + sy;
            EXPECT_EQ(picture.at(x, y), (std::array<int, 3>{ix % 256, iy % 256, (ix + iy) % 256}))
                << x << "," << y << " scrolled to " << sx << "," << sy;
        }
    }
}

TEST_F(RwinFrameTest, PrintRunsThePrintDialogAndPrintsTheActiveChildOnOk) {
    // The default printer is read from win.ini in the same directory as the profile, so it is
    // written before anything is printed.
    dir_.write("win.ini", "[windows]\ndevice=Registradora,recorder,LPT1:\n");
    platform::set_printer_model({200, 160, 50, true, false});
    platform::clear_printed_documents();
    rwin_print_settings() = {};
    // Sent straight to the frame, since the menu would refuse the grayed Print command. The log
    // was cleared in SetUp, so the beep must be its only line.
    ASSERT_TRUE(
        platform::send_message(rwin_frame().frame, platform::message::kCommand, 102, 0).ok());
    EXPECT_EQ(platform::ui_log(), std::vector<std::string>{"beep 0x0"}) << "no active child";

    patterned_child(40, 30);
    // Button 2 is Cancel and button 1 is OK. Cancel goes first, so that the single document found
    // at the end can only come from OK.
    for (const char* answer : {"click 2", "click 1"}) {
        // The script has to be in place before the command, because the dialog runs inside the
        // call that chooses it.
        ASSERT_EQ(platform::install_ui_script(std::vector<std::string>{"run 404", answer}),
                  platform::Win32Error::kSuccess);
        ASSERT_EQ(platform::choose_menu_command(rwin_frame().frame, 102),
                  platform::Win32Error::kSuccess);
        EXPECT_EQ(platform::take_ui_failures(), std::vector<std::string>{});
        platform::remove_ui_script();
        // The printing mark must be cleared after Cancel as well as after OK.
        EXPECT_FALSE(rwin_frame().printing);
    }
    const auto documents = platform::printed_documents();
    ASSERT_EQ(documents.size(), 1u) << "printed once, after OK";
    EXPECT_EQ(documents[0].name, "Render");
    EXPECT_EQ(documents[0].pages.size(), 1u);
    EXPECT_TRUE(documents[0].ended);
    // The printer model and the printed documents are shared by the whole program, so they are put
    // back for later tests.
    platform::set_printer_model({});
    platform::clear_printed_documents();
}

TEST_F(RwinFrameTest, APopUpIsCentredOverItsOwner) {
    const platform::Rect frame = platform::window_rect(rwin_frame().frame).value();
    auto popup = platform::create_placed_window("STATIC", "", 0, {0, 0, {5, 5, 205, 105}, {}});
    ASSERT_TRUE(popup.ok());
    // The owner is set first, as it is the window whose rectangle the pop-up is centred on.
    ASSERT_EQ(platform::set_window_owner(*popup, rwin_frame().frame),
              platform::Win32Error::kSuccess);
    rwin_place_window(*popup, 0);
    const platform::Rect placed = platform::window_rect(*popup).value();
    // The pop-up is 200 x 100, from its edges 5 to 205 and 5 to 105. Half of the space left over
    // goes on each side, and the size must not change.
    EXPECT_EQ(placed.left, frame.left + (frame.right - frame.left - 200) / 2);
    EXPECT_EQ(placed.top, frame.top + (frame.bottom - frame.top - 100) / 2);
    EXPECT_EQ(placed.right - placed.left, 200);
    EXPECT_EQ(placed.bottom - placed.top, 100);
    (void)platform::destroy_window(*popup);
}

}  // namespace
