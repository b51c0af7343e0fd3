// The render window device in metafile mode, end to end through mdidev_request: the logical
// sizes of the image, a rendered metafile child with its comment, window records and status
// line, its replay from the frame's timer with the "(%d%%)" caption into a complete backing
// bitmap, the child painted from that copy, its files read by wmf2svg; the timer's order among
// waiting children; the frame's answers to the palette messages; "KeepAspect" changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/draw/device_context.h"
#include "platform/draw/display_settings.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/palettes.h"
#include "platform/endian.h"
#include "platform/mdi.h"
#include "platform/messages.h"
#include "platform/palette_messages.h"
#include "platform/syscalls.h"
#include "platform/tests/netpbm_picture.h"
#include "platform/ui_script.h"
#include "platform/window.h"
#include "platform/window_paint.h"
#include "render/data/pref_items.h"
#include "render/output/rout.h"
#include "render/output/rwin.h"
#include "render/output/rwin_frame.h"
#include "render/output/rwin_maths.h"
#include "render/output/rwin_settings.h"
#include "render/output/tests/output_host.h"
#include "render/output/tests/rwin_metafile_fixture.h"
#include "testing/temp_dir.h"

namespace {

using rwin_testing::watch;

// Timer id the tests use in the timer messages they send to the frame, and again when they start
// the timer by hand and record it in replay_timer.
constexpr std::uint32_t kReplayTimer = 1;

// Each test fills the packet bytes_ and hands it to mdidev_request through send, then inspects the
// frame's children and windows. The window messages are pumped by the test itself, so it decides
// when a paint or a replay step happens.
class RwinDeviceMetafileTest : public OutputHostTest {
  protected:
    // The display depth, the profile directory, TMP and the settings are all in place before
    // rwin_create runs. A fatal failure in here makes gtest skip the test body, but TearDown still
    // runs.
    void SetUp() override {
        OutputHostTest::SetUp();
        platform::DisplaySettings display;
        display.bits_per_pixel = 32;
        platform::set_display_settings(display);
        setenv("QUILL_PROFILE_DIR", dir_.path().c_str(), 1);
        dir_.write("tmp/.keep", "");
        setenv("TMP", dir_.path("tmp").c_str(), 1);
        rwin_settings() = {};
        pref_set_short(7, 0);  // no smooth shading: metafile mode
        // A full path on purpose: the captions and the status line checked below hold just its
        // last part, "escena.dwg".
        host().variables["DWGNAME"] = {RV_STRING, 0, "C:\\dibujos\\escena.dwg"};
        lend_display_buffer(4000);
        // Stands in for the display driver and answers the viewport query alone, width in word 60
        // and height in word 62. It captures this, so the members are read at each query and a
        // test can change the viewport between two requests.
        output_host().display_driver = [this](unsigned char* packet, int) {
            if (drq_word(packet, 0) != DRQ_QUERY_DISPLAY) return;
            drq_set_word(packet, 60, viewport_width_);
            drq_set_word(packet, 62, viewport_height_);
        };
        rwin_create();
        ASSERT_NE(rwin_frame().frame, 0u);
        // watch lives outside the fixture, so captions recorded by an earlier test would otherwise
        // still be in it.
        watch = {};
    }
    // Undoes what lives outside the fixture object: the system calls, preference 7, the
    // environment and the display settings. The palette test leaves 8 bits per pixel and
    // preference 7 at 1, which would change the mode or the colours of a later test.
    void TearDown() override {
        platform::restore_syscalls();
        pref_set_short(7, 0);
        rwin_close_all();
        unsetenv("QUILL_PROFILE_DIR");
        unsetenv("TMP");
        dir_.leave("lucenta.ini");
        platform::set_display_settings(platform::DisplaySettings{});
        OutputHostTest::TearDown();
    }

    // Requests and answers share bytes_, and nothing is cleared in between: parameter words must
    // be set before the call, and an answer must be read before the next request overwrites it.
    unsigned char* send(int opcode) {
        drq_set_word(bytes_, 0, opcode);
        mdidev_request(bytes_);
        return bytes_;
    }
    void set_entry(int index, int red, int green, int blue) {
        drq_set_word(bytes_, 2, index);
        drq_set_word(bytes_, 4, red);
        drq_set_word(bytes_, 6, green);
        drq_set_word(bytes_, 8, blue);
        send(DRQ_PALETTE_SET);
    }
    // Each x goes to word 8 + 2i and each y to word 28 + 2i, so the four corners used here fill 8
    // to 14 and 28 to 34. An eleventh point would put its x at 28, on top of the first y.
    void polygon(int colour, std::initializer_list<platform::Point> points) {
        drq_set_word(bytes_, 2, colour);
        drq_set_word(bytes_, 6, static_cast<int>(points.size()));
        int at = 0;
        for (const platform::Point& p : points) {
            drq_set_word(bytes_, 8 + 2 * at, p.x);
            drq_set_word(bytes_, 28 + 2 * at, p.y);
            ++at;
        }
        send(DRQ_POLYGON);
    }
    // A scene rendered through the device on a 1000 x 250 viewport (32500 x 8125 logical
    // units, y up), its polygons inside the box (0, 500) - (30000, 8125): the left part red in
    // `strips` strips, the right part blue, a green square at the top left; `green` is the third
    // palette entry's green.
    RenderChild* render_scene(int strips, int green = 255) {
        send(DRQ_OPEN);
        // The count is compared after DRQ_BEGIN_IMAGE, so that back() is known to be a child this
        // image added. Otherwise the result is null, which the callers assert against before they
        // use it.
        const std::size_t before = rwin_frame().children.size();
        send(DRQ_BEGIN_IMAGE);
        if (rwin_frame().children.size() != before + 1) return nullptr;
        RenderChild* child = rwin_frame().children.back();
        send(DRQ_PALETTE_BEGIN);
        set_entry(0, 0, 0, 0);
        set_entry(1, 255, 0, 0);
        set_entry(2, 0, 0, 255);
        set_entry(3, 0, green, 0);
        send(DRQ_PALETTE_END);
        // Both edges come from the same formula, so the right edge of one strip is the left edge
        // of the next and rounding leaves no gap: with 600 strips the edges run 0, 27, 54 and end
        // exactly at 16250.
        for (int i = 0; i < strips; ++i) {
            const int left = 16250 * i / strips, right = 16250 * (i + 1) / strips;
            polygon(1, {{left, 500}, {right, 500}, {right, 8125}, {left, 8125}});
        }
        polygon(2, {{16250, 500}, {30000, 500}, {30000, 8125}, {16250, 8125}});
        // Drawn last because it overlaps the red strips: y grows upwards, so 6500 to 8125 is the
        // top edge of the box, where an earlier green square would be painted over.
        polygon(3, {{0, 6500}, {1625, 6500}, {1625, 8125}, {0, 8125}});
        send(DRQ_END_IMAGE);
        return child;
    }
    // Dispatches what the queue holds now (paints included), without waiting.
    void dispatch_waiting() {
        platform::Message message;
        // Ends when the queue is empty. The frame's timer messages are taken out and dropped, so a
        // child stays waiting for its replay until the test sends the timer message itself;
        // messages for other windows are dispatched as usual.
        while (platform::peek_message(message, platform::PeekMode::kRemove)) {
            if (message.window == rwin_frame().frame && message.id == platform::message::kTimer) {
                continue;  // the tests drive the steps themselves
            }
            platform::dispatch_message(message);
        }
    }
    // Waits for the frame's next timer message and dispatches everything up to it.
    void dispatch_to_next_timer() {
        platform::Message message;
        // The timer message is dispatched before the return, so the caller gets exactly one replay
        // step. The limit of 10000 messages turns a timer that never fires into a test failure,
        // provided other messages keep arriving.
        for (int guard = 0; guard < 10000 && platform::get_message(message); ++guard) {
            platform::dispatch_message(message);
            if (message.window == rwin_frame().frame && message.id == platform::message::kTimer) {
                return;
            }
        }
        ADD_FAILURE() << "no timer message";
    }
    std::string caption(const RenderChild* child) {
        return platform::window_title(child->windows.window).value();
    }
    // The pixel a window shows at (x, y), 0xRRGGBB.
    static std::uint32_t window_pixel(platform::WindowHandle window, int x, int y) {
        // The pixel is copied into a bitmap of one by one and read from there, so the result is
        // what the window really shows and not what its backing bitmap holds.
        const auto screen = platform::get_dc(0).value();
        const auto memory = platform::create_compatible_dc(screen).value();
        // Made compatible with the screen and not with the memory context: in GDI a new memory
        // context holds a monochrome bitmap, and a bitmap compatible with that would lose the
        // colour.
        const auto bitmap = platform::create_compatible_bitmap(screen, 1, 1).value();
        (void)platform::select_object(memory, bitmap);
        const auto own = platform::get_dc(window).value();
        (void)platform::bit_blt(memory, {0, 0}, {1, 1}, own, {x, y}, platform::raster_op::kSourceCopy);
        (void)platform::release_dc(window, own);
        (void)platform::select_object(memory,
                                      platform::stock_object(platform::StockObject::kDefaultBitmap));
        // The stock bitmap has been selected back by now, so that the bitmap belongs to no context
        // when it is read and then deleted.
        const std::uint32_t pixel = rwin_testing::bitmap_pixels(memory, bitmap, 1, 1).at(0);
        (void)platform::delete_object(bitmap);
        (void)platform::delete_dc(memory);
        (void)platform::release_dc(0, screen);
        return pixel;
    }
    // Reads as many pixels as the client area has, in rows from the top, pixel (x, y) at y * width
    // + x. It is meant for a child whose backing is complete at its present size, hence the checks
    // of backing_complete before the calls in the resize test.
    std::vector<std::uint32_t> backing_pixels(const RenderChild& child) {
        const platform::Rect client = platform::client_rect(child.windows.window).value();
        const auto dc = platform::create_compatible_dc({}).value();
        const auto pixels = rwin_testing::bitmap_pixels(dc, child.backing, client.right,
                                                       client.bottom);
        (void)platform::delete_dc(dc);
        return pixels;
    }

    // These defaults give the 4:1 picture that render_scene's coordinates rely on: 32500 x 8125
    // units.
    int viewport_width_ = 1000, viewport_height_ = 250;
    unsigned char bytes_[kDeviceRequestSize] = {};
    quill::testing::TempDir dir_;
};

// Adds nothing to the fixture; the separate class gives this test a suite name of its own in
// gtest.
class RwinDeviceMetafileSizes : public RwinDeviceMetafileTest {};

TEST_F(RwinDeviceMetafileSizes, TheLongerSideOfTheViewportIs32500Units) {
    // The shorter side keeps the viewport's proportion: 1000 x 250 gives 32500 * 250 / 1000 =
    // 8125, and 640 x 480 gives 32500 * 480 / 640 = 24375. The depth is the part of word 2 under
    // 0xF00, and the palette size is zero where that depth is 0x300.
    const struct Case {
        int viewport_width, viewport_height, colours;
        int opcode;
        int width, height;
        int depth, palette_size;
    } cases[] = {
        {1000, 250, 306, DRQ_OPEN, 32500, 8125, 0x200, 256},
        {250, 1000, 306, DRQ_OPEN, 8125, 32500, 0x200, 256},
        {640, 480, 307, DRQ_OPEN, 32500, 24375, 0x300, 0},
        {640, 480, 307, DRQ_SIZE, 32500, 24375, 0x200, 256},  // DRQ_SIZE answers 8 bits
    };
    for (const Case& c : cases) {
        // Packs both sides into one number for the failure message: 1000 x 250 shows as 10000250.
        SCOPED_TRACE(c.viewport_width * 10000 + c.viewport_height);
        viewport_width_ = c.viewport_width;
        viewport_height_ = c.viewport_height;
        rwin_settings().colours = c.colours;
        // Cleared so that an answer left by the previous case cannot satisfy the checks of this
        // one.
        std::memset(bytes_, 0, sizeof bytes_);
        send(c.opcode);
        EXPECT_EQ(drq_word(bytes_, 4), c.width);
        EXPECT_EQ(drq_word(bytes_, 6), c.height);
        EXPECT_EQ(drq_word(bytes_, 2) & 0xF00, c.depth);
        EXPECT_EQ(drq_word(bytes_, 12), c.palette_size);
    }
}

TEST_F(RwinDeviceMetafileTest, ARenderedMetafileChildReplaysFromTheTimerAndPaintsFromItsCopy) {
    // 600 strips make the metafile long enough for the replay to pass two caption updates, which
    // come every 201 records.
    RenderChild* child = render_scene(600);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->kind, kRwinMetafileChild);
    EXPECT_FALSE(rwin_frame().rendering);
    // 600 red strips, the blue part and the green square.
    EXPECT_EQ(child->polygon_count, 602);
    EXPECT_EQ(rwin_status_line(child, false),
              "escena.dwg - Metaarchivo de Lucenta con 602 triángulos.");
    // The comment, and the window records holding the polygons' box.
    std::string comment;
    int windows = 0;
    for (const rwin_testing::Record& r : rwin_testing::records_of(child->metafile)) {
        // An escape record holds its function in the first parameter, the byte count in the second
        // and the text after that, two bytes to a word with the low byte first: "LU" is 0x554C.
        // The size check keeps params[1] readable.
        if (r.function == platform::meta_function::kEscape && r.params.size() >= 2) {
            for (std::size_t i = 0; i < r.params[1]; ++i) {
                comment += static_cast<char>(r.params[2 + i / 2] >> (8 * (i % 2)));
            }
        }
        // Metafile records store their parameters in reverse, so y comes before x: the origin is x
        // 0, y 8125, the top left corner of the polygons' box.
        if (r.function == platform::meta_function::kSetWindowOrg) {
            EXPECT_EQ(r.params, (std::vector<std::uint16_t>{8125, 0}));
            ++windows;
        }
        // The height is negative because y grows upwards: 500 - 8125 = -7625, kept in the record
        // as the unsigned word 57911.
        if (r.function == platform::meta_function::kSetWindowExt) {
            EXPECT_EQ(r.params,
                      (std::vector<std::uint16_t>{static_cast<std::uint16_t>(-7625), 30000}));
            ++windows;
        }
    }
    EXPECT_EQ(comment, "LUC Rendered Metafile <602>\n");
    // One origin and one extent record; the counter also catches a metafile that has neither, in
    // which case the checks inside the loop would not run at all.
    EXPECT_EQ(windows, 2);

    // Its paint finds no copy: it waits for replay, the timer running.
    dispatch_waiting();
    // The paint alone must not replay anything: dispatch_waiting has thrown away any timer
    // message, so the child is still pending at 0%.
    EXPECT_TRUE(child->replay_pending);
    EXPECT_NE(rwin_frame().replay_timer, 0u);
    EXPECT_EQ(caption(child), "escena.dwg (0%)");

    // The timer's step: "(%d%%)" every 201 records (each caption seen at the clock's next
    // reading), a complete copy, the timer stopped.
    watch.child_window = child->windows.window;
    watch.child = child;
    // The replacement clock is in place for this single message, so the captions it records are
    // those of this replay.
    platform::syscalls().clock_gettime = rwin_testing::watching_clock;
    (void)platform::send_message(rwin_frame().frame, platform::message::kTimer, kReplayTimer, 0);
    // Put back before the next ASSERT, which would leave the test at once on a failure.
    platform::restore_syscalls();
    ASSERT_GE(watch.captions.size(), 3u);
    EXPECT_EQ(watch.captions[0], "escena.dwg (0%)");
    for (std::size_t i = 1; i < 3; ++i) {
        // Number of records played at caption i: 200 for the first update and 401 for the second.
        // With a total of 1000 records they would show as 20% and 40%, the division rounding down.
        const long played = static_cast<long>(201 * i - 1);
        EXPECT_EQ(watch.captions[i],
                  "escena.dwg (" + std::to_string(played * 100 / child->records_total) + "%)");
    }
    EXPECT_EQ(caption(child), "escena.dwg");
    EXPECT_TRUE(child->backing_complete);
    EXPECT_FALSE(child->replay_pending);
    // This was the one child waiting, so the step that finished it also stopped the timer.
    EXPECT_EQ(rwin_frame().replay_timer, 0u);
    EXPECT_EQ(rwin_frame().replaying, nullptr);

    // Painted, the child shows its copy, as pngtopnm reads it.
    ASSERT_EQ(platform::update_window(child->windows.window), platform::Win32Error::kSuccess);
    // Had the paint not found a complete copy, it would have marked the child as waiting again, as
    // the first paint did above.
    EXPECT_FALSE(child->replay_pending);
    const std::string png = dir_.path("child.png");
    dir_.leave("child.png");
    ASSERT_EQ(platform::write_window_png(child->windows.window, png), platform::Win32Error::kSuccess);
    const auto picture = platform::testing::read_with_netpbm("pngtopnm", png);
    ASSERT_TRUE(picture.read);
    const std::vector<std::uint32_t> copy = backing_pixels(*child);
    // The loop below indexes the copy by the picture's width and height, so the sizes have to
    // agree before it starts.
    ASSERT_EQ(copy.size(), static_cast<std::size_t>(picture.width) * picture.height);
    // Differences are counted instead of checked one by one, so a wrong picture gives one failure
    // and not one for each pixel.
    int differing = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const auto [r, g, b] = picture.at(x, y);
            differing += copy[static_cast<std::size_t>(y) * picture.width + x] !=
                         static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
        }
    }
    EXPECT_EQ(differing, 0);
    // The box kept in aspect across the top: red on the left, blue on the right, white below.
    EXPECT_EQ(picture.at(picture.width / 4, 10), (std::array<int, 3>{255, 0, 0}));
    // Red and blue meet at 16250 of 30000, about 54% of the width, and the green square ends near
    // 5%, so the samples at one quarter and three quarters lie well inside their colours.
    EXPECT_EQ(picture.at(picture.width * 3 / 4, 10), (std::array<int, 3>{0, 0, 255}));
    // Two pixels from the edge: the box must fill the whole width, not just be scaled to fit the
    // height.
    EXPECT_EQ(picture.at(picture.width - 2, 10), (std::array<int, 3>{0, 0, 255}));
    // The box is 7625 units high for 30000 wide, about a quarter of the width, so this row is
    // below it: at a width of 400 the picture ends near row 101 and the sample is at row 130.
    EXPECT_EQ(picture.at(picture.width / 2, picture.width * 3 / 10 + 10),
              (std::array<int, 3>{255, 255, 255}));

    // After a palette change elsewhere, a paint of any part repaints the whole child.
    (void)platform::send_message(rwin_frame().frame, platform::message::kPaletteChanged,
                                 rwin_frame().frame, 0);
    // The sender was the frame and not this child, so the child counts the change as one it has
    // missed.
    EXPECT_EQ(child->windows.palette_changes, 1);
    // The window is blackened behind the child's back, so that blue found later can only come from
    // a new paint.
    const auto own = platform::get_dc(child->windows.window).value();
    (void)platform::fill_rect(own, {0, 0, picture.width, picture.height},
                              platform::stock_object(platform::StockObject::kBlackBrush));
    (void)platform::release_dc(child->windows.window, own);
    // Just one pixel is invalid, far from the one sampled below; blue there shows that the paint
    // was widened to the whole client area.
    const platform::Rect corner{0, 0, 1, 1};
    (void)platform::invalidate_rect(child->windows.window, &corner, false);
    ASSERT_EQ(platform::update_window(child->windows.window), platform::Win32Error::kSuccess);
    EXPECT_EQ(window_pixel(child->windows.window, picture.width * 3 / 4, 10), rwin_testing::kBlue);

    // Saved with "WrtHdr": the placeable header, then a metafile wmf2svg reads with every
    // polygon; without it a plain metafile.
    const std::string placed = dir_.path("escena.wmf");
    dir_.leave("escena.wmf");
    dir_.leave("escena.wmf.svg");
    ASSERT_EQ(rwin_save(rwin_frame().frame, *child, placed.c_str(), child->windows.window), 1);
    const std::string file = dir_.read("escena.wmf");
    // Makes sure that the reads up to byte 21 of the header stay inside the file.
    ASSERT_GT(file.size(), kRwinPlaceableHeaderSize);
    const auto* header = reinterpret_cast<const std::uint8_t*>(file.data());
    EXPECT_EQ(platform::load_le32(header), 0x9AC6CDD7u);
    std::uint16_t checksum = 0;
    // XOR of the ten 16-bit words at bytes 0 to 18; the result must equal the word stored right
    // after them, at byte 20.
    for (int at = 0; at < 20; at += 2) checksum ^= platform::load_le16(header + at);
    EXPECT_EQ(platform::load_le16(header + 20), checksum);
    // The same number as polygon_count, this time counted by a separate program reading the file.
    EXPECT_EQ(rwin_testing::wmf2svg_polygons(placed, dir_.path("escena.wmf.svg")), 602u);

    rwin_settings().write_header = 0;
    const std::string plain = dir_.path("plano.wmf");
    dir_.leave("plano.wmf");
    dir_.leave("plano.wmf.svg");
    ASSERT_EQ(rwin_save(rwin_frame().frame, *child, plain.c_str(), child->windows.window), 1);
    const std::string plain_file = dir_.read("plano.wmf");
    // 18 bytes is the length of a plain metafile header, which the next check reads from.
    ASSERT_GT(plain_file.size(), 18u);
    // The word at byte 2 gives the header's length in words, and 9 words are those 18 bytes. With
    // the placeable header in front, this position would hold part of its key instead.
    EXPECT_EQ(platform::load_le16(reinterpret_cast<const std::uint8_t*>(plain_file.data()) + 2), 9);
    EXPECT_EQ(rwin_testing::wmf2svg_polygons(plain, dir_.path("plano.wmf.svg")), 602u);
}

TEST_F(RwinDeviceMetafileTest, ResizingOrChangingKeepAspectReplaysAnew) {
    RenderChild* child = render_scene(4);
    ASSERT_NE(child, nullptr);
    // The paint has to come first, since it is what marks the child as waiting; the timer message
    // sent next replays waiting children only.
    dispatch_waiting();
    (void)platform::send_message(rwin_frame().frame, platform::message::kTimer, kReplayTimer, 0);
    ASSERT_TRUE(child->backing_complete);
    // Copied now because the replay after the option change redraws the backing bitmap.
    const std::vector<std::uint32_t> kept = backing_pixels(*child);

    // "KeepAspect" turned off in the options dialog (command 104): erased, waiting; the replay
    // stretches the picture over the whole client area.
    const std::vector<std::string> steps = {"run 403", "click 309", "click 1", "done 1"};
    // The script must be installed before the command is sent: it works the options dialog, and
    // send_message does not return until the command has been handled.
    ASSERT_EQ(platform::install_ui_script(steps), platform::Win32Error::kSuccess);
    (void)platform::send_message(rwin_frame().frame, platform::message::kCommand, 104, 0);
    // No steps left means that the dialog really opened and took every one of them.
    EXPECT_TRUE(platform::ui_steps_left().empty());
    platform::remove_ui_script();
    EXPECT_EQ(rwin_settings().keep_aspect, 0);
    EXPECT_TRUE(child->replay_pending);
    dispatch_waiting();
    // A paint between the change of option and the timer step must leave the child waiting.
    EXPECT_TRUE(child->replay_pending);
    (void)platform::send_message(rwin_frame().frame, platform::message::kTimer, kReplayTimer, 0);
    ASSERT_TRUE(child->backing_complete);
    const std::vector<std::uint32_t> stretched = backing_pixels(*child);
    const platform::Rect client = platform::client_rect(child->windows.window).value();
    // One client rectangle serves both pictures, since the window is not resized between the two
    // replays.
    const auto at = [&](const std::vector<std::uint32_t>& pixels, int x, int y) {
        return pixels[static_cast<std::size_t>(y) * client.right + x];
    };
    // Three quarters down is below the kept picture as long as the client area is higher than
    // about a third of its width, because that picture is about a quarter as high as it is wide.
    const int low = client.bottom * 3 / 4;  // below the 4:1 picture when the aspect is kept
    EXPECT_EQ(at(kept, client.right / 4, low), 0xFFFFFFu);
    EXPECT_EQ(at(stretched, client.right / 4, low), rwin_testing::kRed);
    EXPECT_EQ(at(stretched, client.right * 3 / 4, low), rwin_testing::kBlue);

    // A new size drops the copy: the child waits for a replay again.
    (void)platform::send_message(rwin_frame().client, platform::message::kMdiRestore,
                                 child->windows.window, 0);
    ASSERT_EQ(platform::move_window(child->windows.window, {0, 0, 300, 200}),
              platform::Win32Error::kSuccess);
    // Checked before any message is dispatched: moving the window already drops the copy, and the
    // paint that follows marks the child as waiting.
    EXPECT_FALSE(child->backing_complete);
    dispatch_waiting();
    EXPECT_TRUE(child->replay_pending);
}

TEST_F(RwinDeviceMetafileTest, TheTimerReplaysTheLowestRankedWaitingChildFirst) {
    RenderChild* children[3] = {render_scene(2), render_scene(2), render_scene(2)};
    for (RenderChild* child : children) ASSERT_NE(child, nullptr);
    // Ranks matter among waiting children only: in the case "the later between equals" the third
    // child has the lowest rank, 1, but is not waiting. timer_runs_on tells whether replay_timer
    // is still set after the one step.
    const struct Case {
        const char* what;
        bool waiting[3];
        int ranks[3];
        int replayed;  // -1: none
        bool timer_runs_on;
    } cases[] = {
        {"lowest rank", {true, true, true}, {3, 1, 2}, 1, true},
        {"never ranked counts as 0", {true, true, false}, {1, 0, 2}, 1, true},
        {"the later between equals", {true, true, false}, {2, 2, 1}, 1, true},
        {"the last waiting child stops the timer", {false, false, true}, {1, 2, 3}, 2, false},
        {"a rank above the count never wins", {true, false, false}, {4, 1, 2}, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the queue first, so that paints left by the previous case cannot mark children
        // as waiting after the flags are set below.
        dispatch_waiting();
        // The previous case may have stopped the timer, so each one starts it again and records it
        // in the frame, as the step looks at both the message and the frame's state.
        ASSERT_EQ(platform::set_timer(rwin_frame().frame, kReplayTimer, 1),
                  platform::Win32Error::kSuccess);
        rwin_frame().replay_timer = kReplayTimer;
        for (int i = 0; i < 3; ++i) {
            children[i]->replay_pending = c.waiting[i];
            children[i]->windows.rank = c.ranks[i];
            // Without a copy and with one still to make, every child starts alike, so
            // backing_complete after the step shows which child was replayed.
            children[i]->backing_complete = false;
            children[i]->backing_to_make = true;
        }
        dispatch_to_next_timer();
        // A replayed value of -1 equals no index, so in that case all three children must be left
        // without a copy.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(children[i]->backing_complete, i == c.replayed) << i;
        EXPECT_EQ(rwin_frame().replay_timer != 0, c.timer_runs_on);
    }

    // No replay starts while an image is being rendered.
    children[0]->replay_pending = true;
    // Rank 1 of three would win the step, so the flag set next is the one thing that can hold the
    // replay back.
    children[0]->windows.rank = 1;
    rwin_frame().rendering = true;
    (void)platform::send_message(rwin_frame().frame, platform::message::kTimer, kReplayTimer, 0);
    EXPECT_TRUE(children[0]->replay_pending);
    // Cleared by hand, as no image is really being rendered and TearDown still has to close the
    // children.
    rwin_frame().rendering = false;
}

// The colours of the system palette an 8-bit display shows.
bool system_palette_holds(int red, int green, int blue) {
    // Reads all 256 entries through the screen's context and compares the three components
    // exactly, ignoring the entry's flags.
    const auto screen = platform::get_dc(0).value();
    const auto entries = platform::system_palette_entries(screen, 0, 256).value();
    (void)platform::release_dc(0, screen);
    for (const platform::PaletteEntry& e : entries) {
        if (e.red == red && e.green == green && e.blue == blue) return true;
    }
    return false;
}

TEST_F(RwinDeviceMetafileTest, PaletteMessagesRealiseTheChildsPalette) {
    // Set before the scene is rendered, because the child's palette is made and realised during
    // the image.
    platform::DisplaySettings display;
    display.bits_per_pixel = 8;
    platform::set_display_settings(display);
    // Six bits are widened to eight by a factor of four, so 20 becomes 80.
    RenderChild* child = render_scene(2, 20);  // 6 bits a component: green 80
    ASSERT_NE(child, nullptr);
    ASSERT_NE(child->palette_object, platform::GdiObject{});
    dispatch_waiting();
    EXPECT_TRUE(system_palette_holds(0, 80, 0));  // realised at the end of the image

    // Another window takes the free entries in the foreground and says so.
    (void)platform::register_window_class({"RwinOtherPalette", &platform::default_window_procedure, 0});
    const platform::WindowHandle other = platform::create_window("RwinOtherPalette", "", 0).value();
    std::vector<platform::PaletteEntry> greys;
    // Windows reserves 20 entries of a 256-colour palette, which leaves 236 free. These greys run
    // from 10 to 245, and kNoCollapse gives each an entry of its own instead of matching it to an
    // existing colour, so the child's colours are pushed out.
    for (int i = 0; i < 236; ++i) {
        const auto v = static_cast<std::uint8_t>(i + 10);
        greys.push_back({v, v, v, platform::palette_flag::kNoCollapse});
    }
    const platform::GdiObject grey_palette = platform::create_palette(greys).value();
    const auto other_dc = platform::get_dc(other).value();
    (void)platform::select_palette(other_dc, grey_palette, false);
    (void)platform::realize_palette(other_dc);
    // Confirms the start of the experiment: the child's green is gone before the frame hears of
    // the change.
    EXPECT_FALSE(system_palette_holds(0, 80, 0));
    EXPECT_EQ(platform::send_message(rwin_frame().frame, platform::message::kPaletteChanged, other, 0)
                  .value(),
              0);
    EXPECT_EQ(child->windows.palette_changes, 1);
    EXPECT_FALSE(system_palette_holds(0, 80, 0));  // realised in the background only
    // The child's own change counts nothing.
    (void)platform::send_message(rwin_frame().frame, platform::message::kPaletteChanged,
                                 child->windows.window, 0);
    // Counting its own realisation would make a child repaint in answer to a change it caused
    // itself.
    EXPECT_EQ(child->windows.palette_changes, 1);

    // The frame asked for its palette: the active child's palette is realised in the
    // foreground again, and the child that missed changes is repainted whole.
    (void)platform::validate_rect(child->windows.window);
    EXPECT_EQ(platform::send_message(rwin_frame().frame, platform::message::kQueryNewPalette, 0, 0)
                  .value(),
              1);
    // The grey palette filled the free entries, so green 80 can be back only if the child's
    // palette was realised in the foreground.
    EXPECT_TRUE(system_palette_holds(0, 80, 0));
    EXPECT_EQ(child->windows.palette_changes, 0);
    // The window was validated just before the message, so any invalid area now comes from the
    // frame's answer.
    EXPECT_FALSE(platform::update_rect(child->windows.window).empty());

    // A bitmap child realises in its view: the view is repainted, its child window is not.
    pref_set_short(7, 1);
    // The device is opened again after the preference changed, and the next image makes a bitmap
    // child instead of a metafile one.
    send(DRQ_OPEN);
    send(DRQ_BEGIN_IMAGE);
    RenderChild* bitmap = rwin_frame().children.back();
    ASSERT_EQ(bitmap->kind, kRwinBitmapChild);
    send(DRQ_PALETTE_BEGIN);
    // Widened like the green above: 5, 10, 15 become 20, 40, 60, the colour looked for at the end.
    set_entry(0, 5, 10, 15);
    send(DRQ_PALETTE_END);
    send(DRQ_END_IMAGE);
    dispatch_waiting();
    (void)platform::send_message(rwin_frame().frame, platform::message::kPaletteChanged, other, 0);
    EXPECT_EQ(bitmap->windows.palette_changes, 1);
    // Both windows start without an invalid area, so the checks below can tell which of the two
    // the message repaints.
    for (const platform::WindowHandle window : {bitmap->windows.window, bitmap->windows.view}) {
        (void)platform::validate_rect(window);
    }
    (void)platform::send_message(rwin_frame().frame, platform::message::kQueryNewPalette, 0, 0);
    EXPECT_FALSE(platform::update_rect(bitmap->windows.view).empty());
    EXPECT_TRUE(platform::update_rect(bitmap->windows.window).empty());
    EXPECT_TRUE(system_palette_holds(20, 40, 60));

    (void)platform::release_dc(other, other_dc);
    (void)platform::destroy_window(other);
    (void)platform::delete_object(grey_palette);
}

}  // namespace
