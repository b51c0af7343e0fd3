// vexlist's statistics box and aerial view through its exports DlAv_Stats, DlAv_Draw and
// DlAv_CanDraw, as the host calls them, on the host's drawing window and aerial window.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "drivers/common/orbel_exports.h"
#include "drivers/common/orbel_requests.h"
#include "drivers/tests/driver_session.h"
#include "platform/draw/device_context.h"
#include "platform/draw/gdi_log.h"
#include "platform/library.h"
#include "platform/tests/scripted_ui.h"
#include "platform/ui_script.h"
#include "standins/host/display/aerial_window.h"

namespace {

using drivers::testing::Field;
using drivers::testing::make_packet;

// The pixel value expected where no drawing reached the aerial window.
constexpr std::uint32_t kUnlit = 0;
// A palette index, not a colour; palette_colour turns it into the value read from the pixels.
constexpr int kAerialRed = 1;

// A rectangle {x0, y0, x1, y1} of a request or an export.
struct Box {
    // Both corners belong to the rectangle, so {0, 0, 399, 299} is 400 by 300.
    int x0, y0, x1, y1;
};

// Drives the library through a host session: requests build viewports and vectors, update() brings
// them out of the pending state, and then the statistics box or the aerial view is asked for.
// Message boxes are answered by the scripted interface.
class VexlistAerial : public ::testing::Test {
  protected:
    void SetUp() override {
        session_ = drivers::testing::open_session({"vexlist", VEXLIST_LIBRARY});
        ASSERT_NE(session_, nullptr);
        ui_ = std::make_unique<platform::testing::ScriptedUi>();
    }
    void TearDown() override {
        // The aerial window is made with the session's host module, so it goes before the session
        // does.
        ui_.reset();
        aerial_.reset();
        session_.reset();
    }
    void send(std::int16_t code, std::initializer_list<Field> fields) {
        auto packet = make_packet(code, fields);
        // For requests that must be answered 1. Terminating, or an initialisation meant to fail,
        // goes straight to session_->send, where the answer is not checked here.
        EXPECT_EQ(session_->send(*packet), 1);
    }
    // Viewport n over the screen rectangle, showing the world window.
    void make_viewport(int n, Box screen, Box window) {
        // The screen corners travel as 's' fields two apart and the world window as 'i' fields
        // four apart, so the offsets of the two requests must not be mixed.
        send(OREQ_CREATE_VIEWPORT, {{'s', 2, n},
                                    {'s', 4, screen.x0},
                                    {'s', 6, screen.y0},
                                    {'s', 8, screen.x1},
                                    {'s', 10, screen.y1}});
        send(OREQ_VIEWPORT_WINDOW, {{'s', 2, n},
                                    {'i', 4, window.x0},
                                    {'i', 8, window.y0},
                                    {'i', 12, window.x1},
                                    {'i', 16, window.y1}});
    }
    // Flags 0 makes a long-term vector and 2 a temporary one, the difference that the statistics
    // and the aerial view depend on.
    void vector(int n, int colour, int flags, int x1, int y1, int x2, int y2) {
        send(OREQ_WIDE_VECTOR, {{'s', 4, colour},
                                {'s', 6, flags},
                                {'i', 8, x1},
                                {'i', 12, y1},
                                {'i', 16, x2},
                                {'i', 20, y2},
                                {'s', 24, n}});
    }
    // Vectors sent before this are counted and drawn afterwards; one sent later stays pending and
    // is missing from the statistics.
    void update() { send(OREQ_VIEWPORT_EVENT, {{'s', 6, 0}, {'s', 10, 104}}); }

    // The statistics box's text, answered OK; the answer must be 1.
    std::string statistics() {
        // The answer is scripted before the box opens, because show_statistics returns only once
        // the box is answered. The log is cleared so that its single line is this box.
        ui_->steps({"answer IDOK"});
        platform::clear_ui_log();
        EXPECT_EQ(session_->show_statistics(), 1);
        const std::vector<std::string> log = platform::ui_log();
        EXPECT_EQ(log.size(), 1u);
        // EXPECT does not stop the test, so an empty log must not reach back().
        return log.empty() ? "" : log.back();
    }
    // The log line of a statistics box with `text` (line feeds as "\n").
    static std::string box_of(std::string text) {
        // One character becomes two, so the search moves on by 2 and starts after the inserted
        // pair.
        for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
            text.replace(at, 1, "\\n");
        return "box \"Skarv Driver Statistics\" \"" + text + "\" 0x40 -> IDOK";
    }
    static std::string totals(int viewports, int drawables) {
        return "\nTotal number of viewports: \t" + std::to_string(viewports) +
               "\nTotal number of drawables: \t" + std::to_string(drawables) + "\n";
    }
    // The number is the place in the box's listing, not the slot the viewport was created in.
    static std::string line(int number, int drawables) {
        return "Viewport " + std::to_string(number) + ": \t" + std::to_string(drawables) +
               " long-term drawables\n";
    }

    // Makes the window on first use but prepares it on each call, so a test that calls this before
    // a drawing gets the host's present palette and brush.
    quillhost::AerialWindow& aerial() {
        if (aerial_ == nullptr) {
            auto made = quillhost::AerialWindow::create(session_->window().state().host_module);
            EXPECT_TRUE(made.ok());
            aerial_ = std::move(*made);
        }
        const OrbelDisplayState& state = session_->window().state();
        aerial_->prepare(state.host_palette, state.background_brush);
        return *aerial_;
    }
    // An empty result becomes -1, which differs from both real answers, 0 and 1. The default
    // target covers 160 by 120 pixels.
    int draw_aerial(int viewport, platform::DeviceContext dc1, platform::DeviceContext dc2,
                    Box source, Box target = {0, 0, 159, 119}) {
        const std::int32_t s[4] = {source.x0, source.y0, source.x1, source.y1};
        const std::int32_t t[4] = {target.x0, target.y0, target.x1, target.y1};
        return session_->driver().draw_aerial(viewport, dc1, dc2, s, t).value_or(-1);
    }
    std::vector<std::uint32_t> aerial_pixels() {
        // Reads through aerial_ and not aerial(), which would prepare the window again after the
        // drawing. The test must therefore have called aerial() before.
        return drivers::testing::SurfacePixels(aerial_->dc(), quillhost::AerialWindow::kWidth,
                                               quillhost::AerialWindow::kHeight)
            .all();
    }

    std::unique_ptr<quillhost::DisplaySession> session_;
    std::unique_ptr<platform::testing::ScriptedUi> ui_;
    std::unique_ptr<quillhost::AerialWindow> aerial_;
};

// A fresh session already lists one viewport, which has no drawing.
TEST_F(VexlistAerial, StatisticsJustAfterInitialisation) {
    EXPECT_EQ(statistics(), box_of(line(0, 0) + totals(1, 0)));
}

// Slots 0, 4 and 9 are listed as 0, 1 and 2. The temporary vector of slot 4 and the pending one of
// slot 9 are left out, which gives 2 + 1 = 3 drawables.
TEST_F(VexlistAerial, StatisticsNumberTheListedSlotsAndCountOnlyLongTermDrawing) {
    make_viewport(4, {0, 0, 99, 99}, {0, 0, 999, 999});
    make_viewport(9, {100, 0, 199, 99}, {0, 0, 999, 999});
    vector(4, kAerialRed, 0, 10, 10, 500, 10);
    vector(4, kAerialRed, 0, 10, 100, 500, 100);
    vector(4, kAerialRed, 2, 10, 300, 500, 300);  // temporary
    vector(9, kAerialRed, 0, 10, 10, 500, 10);
    update();
    vector(9, kAerialRed, 0, 10, 500, 500, 500);  // still pending
    const std::string text = line(0, 0) + line(1, 2) + line(2, 1) + totals(3, 3);
    EXPECT_EQ(statistics(), box_of(text));
    // Asked again to show that the box neither flushes the pending vector nor changes the counts.
    EXPECT_EQ(statistics(), box_of(text));
}

TEST_F(VexlistAerial, StatisticsOfAllSlotsFreedOfSixtyFourAndAfterTermination) {
    // Slot 0 exists from the start, so creating 1 to 63 fills 64 slots.
    for (int n = 1; n < 64; ++n) make_viewport(n, {0, 0, 9, 9}, {0, 0, 9, 9});
    std::string text;
    for (int n = 0; n < 64; ++n) text += line(n, 0);
    EXPECT_EQ(statistics(), box_of(text + totals(64, 0)));
    for (int n = 0; n < 64; ++n) send(OREQ_FREE_VIEWPORT, {{'s', 2, n}});
    EXPECT_EQ(statistics(), box_of(totals(0, 0)));
    // The box still opens after termination, with both totals at zero.
    session_->send(OREQ_TERMINATE);
    EXPECT_EQ(statistics(), box_of(totals(0, 0)));
}
TEST_F(VexlistAerial, TheLongTermListIsDrawnAtTheScaleOfTheRectangles) {
    make_viewport(1, {0, 0, 399, 299}, {0, 0, 999, 749});
    vector(1, kAerialRed, 0, 100, 400, 900, 400);
    vector(1, kAerialRed, 2, 100, 200, 900, 200);  // temporary: not in the aerial view
    update();
    EXPECT_EQ(draw_aerial(1, aerial().dc(), {}, {0, 0, 999, 749}), 1);
    const auto pixels = aerial_pixels();
    // Row 0 is the top of the window, so a row counted from the bottom is turned over: 119 - 64 =
    // 55.
    const auto at = [&pixels](int x, int y) { return pixels[y * 160 + x]; };
    // 1000 x 750 world units onto 160 x 120 pixels: y 400 is row 64 from the bottom, x 100 to
    // 900 columns 16 to 143.
    const std::uint32_t red = drivers::testing::palette_colour(kAerialRed);
    // From corner to corner the scale is 159 / 999: x 100 gives 15.9 and x 900 gives 143.2,
    // nearest to columns 16 and 143. The columns just outside must stay unlit.
    EXPECT_EQ(at(16, 55), red);
    EXPECT_EQ(at(80, 55), red);
    EXPECT_EQ(at(143, 55), red);
    EXPECT_EQ(at(15, 55), kUnlit);
    EXPECT_EQ(at(144, 55), kUnlit);
    // World y 200 would fall on row 32 from the bottom, which is 87 from the top, so this looks
    // where the temporary vector would have been.
    EXPECT_EQ(at(80, 87), kUnlit);
    // Exactly 128 red pixels mean a line one pixel thick and no red elsewhere.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), red), 143 - 16 + 1);
}

// The whole rectangle moves, not just its start: {-10, -5, 90, 95} shifted by 10 and 5 is {0, 0,
// 100, 100}. The slanted vector would show a change of place or scale in either direction.
TEST_F(VexlistAerial, ANegativeSourceStartIsMovedToZero) {
    make_viewport(1, {0, 0, 399, 299}, {0, 0, 999, 749});
    vector(1, kAerialRed, 0, 10, 50, 90, 60);
    update();
    EXPECT_EQ(draw_aerial(1, aerial().dc(), {}, {-10, -5, 90, 95}), 1);
    const auto moved = aerial_pixels();
    EXPECT_EQ(draw_aerial(1, aerial().dc(), {}, {0, 0, 100, 100}), 1);
    EXPECT_EQ(aerial_pixels(), moved);
    // Without this, two empty pictures would be equal and pass.
    EXPECT_GT(std::count(moved.begin(), moved.end(), drivers::testing::palette_colour(kAerialRed)),
              0);
}

TEST_F(VexlistAerial, NoContextABadViewportOrNoDrawingAnswerZero) {
    // The export is looked up directly, as the fixture has no call for it. It answers 1 even for a
    // null context.
    auto library = platform::SharedLibrary::load(VEXLIST_LIBRARY);
    ASSERT_TRUE(library.ok());
    const auto can_draw = library->symbol("DlAv_CanDraw");
    ASSERT_TRUE(can_draw.ok());
    EXPECT_EQ(reinterpret_cast<int (*)(void*, int)>(*can_draw)(nullptr, 0), 1);
    const platform::DeviceContext dc = aerial().dc();
    // Neither context is given here. The next two calls have a context but a viewport number just
    // outside 0 to 63.
    EXPECT_EQ(draw_aerial(0, {}, {}, {0, 0, 99, 99}), 0);
    EXPECT_EQ(draw_aerial(64, dc, {}, {0, 0, 99, 99}), 0);
    EXPECT_EQ(draw_aerial(-1, dc, {}, {0, 0, 99, 99}), 0);
    EXPECT_EQ(draw_aerial(5, dc, {}, {0, 0, 99, 99}), 1);  // the placeholder draws nothing
    session_->send(OREQ_TERMINATE);
    EXPECT_EQ(draw_aerial(0, dc, {}, {0, 0, 99, 99}), 0);
    // A request 1 that fails (no drawing window to make the device on) leaves nothing to draw
    // or count either.
    OrbelDisplayState& state = session_->window().state();
    // The handle is kept and put back after the failed request, so the zero answers below come
    // from the failed initialisation and not from a missing window.
    const platform::WindowHandle drawing = state.drawing_window;
    state.drawing_window = 0;
    EXPECT_EQ(session_->send(OREQ_INITIALIZE).short_at(2), 0);
    state.drawing_window = drawing;
    EXPECT_EQ(draw_aerial(0, dc, {}, {0, 0, 99, 99}), 0);
    EXPECT_EQ(statistics(), box_of(totals(0, 0)));
}

// A new graphics object for the aerial view makes its device's palette.
TEST_F(VexlistAerial, TheSameContextAndTargetReuseTheGraphicsObject) {
    make_viewport(1, {0, 0, 399, 299}, {0, 0, 999, 749});
    vector(1, kAerialRed, 0, 10, 50, 90, 60);
    update();
    // Fetched once, because another call of aerial() would prepare the window again between the
    // drawings being compared.
    const platform::DeviceContext dc = aerial().dc();
    // Counts the palettes made during one drawing: more than none means a new graphics object,
    // none means the earlier one was used again. The log covers just the drawing, so palettes made
    // elsewhere are not counted.
    const auto palettes_made = [&](platform::DeviceContext with, Box target) {
        platform::start_gdi_log();
        EXPECT_EQ(draw_aerial(1, with, {}, {0, 0, 100, 100}, target), 1);
        platform::stop_gdi_log();
        const auto log = platform::take_gdi_log();
        return std::count_if(log.begin(), log.end(), [](const platform::GdiCall& call) {
            return call.name == "CreatePalette";
        });
    };
    EXPECT_GT(palettes_made(dc, {0, 0, 159, 119}), 0);
    EXPECT_EQ(palettes_made(dc, {0, 0, 159, 119}), 0);
    // A smaller target on the same context needs a new object, which the repeat then reuses.
    EXPECT_GT(palettes_made(dc, {0, 0, 79, 59}), 0);
    EXPECT_EQ(palettes_made(dc, {0, 0, 79, 59}), 0);
    auto memory = platform::create_compatible_dc(dc);
    ASSERT_TRUE(memory.ok());
    // The target is the same as in the last call, so only the changed context can cause this new
    // object.
    EXPECT_GT(palettes_made(*memory, {0, 0, 79, 59}), 0);
    (void)platform::delete_dc(*memory);
}

// A context of no window (a memory context) and DC 2 find the window by the host's module and
// the exact title; without one the answer is 0.
TEST_F(VexlistAerial, TheWindowIsFoundByItsExactTitle) {
    make_viewport(1, {0, 0, 399, 299}, {0, 0, 999, 749});
    auto memory = platform::create_compatible_dc(session_->window().window_dc());
    ASSERT_TRUE(memory.ok());
    // The test needs a context that belongs to no window; otherwise the search by title would not
    // be what is tried.
    ASSERT_EQ(platform::window_from_dc(*memory), 0u);
    // No aerial window exists yet, since this test does not call aerial().
    EXPECT_EQ(draw_aerial(1, *memory, {}, {0, 0, 100, 100}), 0);
    const platform::ModuleHandle host = session_->window().state().host_module;
    // One title has a wrong last letter, one is a letter short and one has a space too many, so a
    // match by prefix or by length would show. Each window ends with its round and cannot affect
    // the next.
    for (const char* wrong : {"Vista aéreb", "Vista aére", "Vista aérea "}) {
        auto window = quillhost::AerialWindow::create(host, wrong);
        ASSERT_TRUE(window.ok());
        EXPECT_EQ(draw_aerial(1, *memory, {}, {0, 0, 100, 100}), 0) << wrong;
        EXPECT_EQ(draw_aerial(1, {}, *memory, {0, 0, 100, 100}), 0) << wrong;
    }
    // Here the title is the right one and the module is not, so the title alone must not be
    // enough.
    auto other_module = quillhost::AerialWindow::create(platform::ModuleHandle{1});
    ASSERT_TRUE(other_module.ok());
    EXPECT_EQ(draw_aerial(1, *memory, {}, {0, 0, 100, 100}), 0);
    // Removed first, so that the window found below can only be the one with the host's module.
    other_module.value().reset();
    auto right = quillhost::AerialWindow::create(host);
    ASSERT_TRUE(right.ok());
    // The same memory context that failed before now succeeds in either position; only the window
    // has changed.
    EXPECT_EQ(draw_aerial(1, *memory, {}, {0, 0, 100, 100}), 1);
    EXPECT_EQ(draw_aerial(1, {}, *memory, {0, 0, 100, 100}), 1);
    (void)platform::delete_dc(*memory);
}

}  // namespace
