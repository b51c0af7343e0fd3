// Tests of brisca on Win32s (run with QUILL_OS=win32s): the universal thunk to the companion
// stand-in registered and unregistered, request 57's message 1004, the replay of request 24 as
// message buffers (into the context, or on the screen when Bypass is on and the window is not
// covered), the companion's drawing against brisca's GDI replay, and "Bypass" in the settings
// and the dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/brisca/brs_config_dialog.h"
#include "drivers/brisca/tests/brisca_fixture.h"
#include "drivers/brisca/tests/tharp16_stand_in.h"
#include "drivers/common/orbel_requests.h"
#include "platform/draw/gdi_log.h"
#include "platform/draw/optional_modules.h"
#include "platform/draw/universal_thunk.h"
#include "platform/endian.h"
#include "platform/library.h"
#include "platform/os_version.h"
#include "platform/ui_script.h"
#include "platform/window.h"
#include "platform/window_family.h"
#include "standins/host/display/display_session.h"
#include "testing/temp_dir.h"

namespace brisca::testing {
namespace {

// The words of a recorded buffer.
std::vector<int> words_of(const Tharp16Message& message) {
    std::vector<int> words;
    for (std::size_t i = 0; i + 1 < message.buffer.size(); i += 2) {
        words.push_back(static_cast<std::int16_t>(platform::load_le16(&message.buffer[i])));
    }
    return words;
}

// The records of a 1001 or 1003 buffer, each as its words, up to the end word (which must be
// there).
std::vector<std::vector<int>> records_of(const Tharp16Message& message) {
    const std::vector<int> words = words_of(message);
    std::vector<std::vector<int>> records;
    std::size_t at = 1;
    while (at < words.size() && words[at] != 2000) {
        const std::size_t size = words[at] == 2003 ? 6 : 3 + 2 * words[at + 1];
        records.emplace_back(words.begin() + at, words.begin() + at + size);
        at += size;
    }
    EXPECT_LT(at, words.size());
    return records;
}

platform::ModuleHandle test_module() {
    return platform::module_of(reinterpret_cast<const void*>(&test_module)).value();
}

class BriscaBypassTest : public BriscaTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(platform::os_flavour(), platform::OsFlavour::kWin32s)
            << "these tests run with QUILL_OS=win32s";
        platform::set_optional_module("Tharp16.DLL", THARP16_STAND_IN);
        auto library = platform::SharedLibrary::load(THARP16_STAND_IN);
        ASSERT_TRUE(library.ok());
        stand_in_ = std::move(library.value());
        messages_ = reinterpret_cast<Tharp16MessagesFunction>(
            stand_in_.symbol(kTharp16Messages).value());
        clear_ = reinterpret_cast<Tharp16ClearFunction>(stand_in_.symbol(kTharp16Clear).value());
        thunk_.register_thunk(test_module());
        ASSERT_TRUE(thunk_.registered());
        BriscaTest::SetUp();
        start({});
    }
    void TearDown() override {
        BriscaTest::TearDown();
        thunk_.unregister_thunk();
        platform::set_optional_module("Tharp16.DLL", "");
    }
    // A context with `settings` through the thunk (or through GDI, without).
    void start(BrsSettings settings, bool through_thunk = true) {
        BrsHost host;
        host.thunk = through_thunk ? &thunk_ : nullptr;
        restart(settings, host);
        create_square_viewport(1);
        clear_();
    }
    const std::vector<Tharp16Message>& messages() { return *messages_(); }

    // Request 97 with a polyline through `points` in `colour`, in viewport 1.
    void batch(const std::vector<BrsWorldPoint>& points, std::int16_t colour) {
        OrbelPacket packet(OREQ_VECTOR_BATCH);
        packet.set_short(4, static_cast<std::int16_t>(points.size() - 1));
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            put_batch_vector(packet, static_cast<int>(i), colour, points[i].x, points[i].y,
                             points[i + 1].x, points[i + 1].y, 1);
        }
        send(packet);
    }
    void triangle(std::int16_t colour) {
        OrbelPacket polygon(OREQ_WIDE_FILL_POLYGON);
        polygon.set_short(2, colour);
        polygon.set_short(6, 3);
        const std::int32_t corners[] = {60, 60, 90, 60, 75, 90};
        for (int i = 0; i < 6; ++i) polygon.set_int(8 + 4 * i, corners[i]);
        polygon.set_short(104, 1);
        send(polygon);
    }
    // A polyline, a polyline with an erased segment, a zero-length vector made of two and a
    // triangle.
    void draw_lists() {
        batch({{10, 10}, {40, 10}, {40, 30}}, 1);
        batch({{10, 50}, {30, 50}, {30, 70}}, 3);
        batch({{30, 50}, {30, 70}}, 0);
        batch({{20, 80}, {20, 80}, {25, 80}}, 5);
        batch({{20, 80}, {25, 80}}, 0);
        triangle(4);
    }
    OrbelPacket regenerate() {
        OrbelPacket packet(OREQ_REGEN_VIEWPORT);
        packet.set_short(6, 1);
        return send(packet);
    }
    void clear_viewport() {
        OrbelPacket packet(OREQ_CLEAR_VIEWPORT);
        packet.set_short(4, 1);
        send(packet);
    }

    BrsThunk thunk_;
    platform::SharedLibrary stand_in_;
    Tharp16MessagesFunction messages_ = nullptr;
    Tharp16ClearFunction clear_ = nullptr;
};

TEST_F(BriscaBypassTest, RegisteringNeedsTheCompanionAndIsUndone) {
    BrsThunk second;
    second.register_thunk(test_module());
    EXPECT_FALSE(second.registered());  // the module has its thunk
    thunk_.unregister_thunk();
    EXPECT_FALSE(thunk_.registered());
    second.register_thunk(test_module());
    EXPECT_TRUE(second.registered());
    second.unregister_thunk();

    platform::set_optional_module("Tharp16.DLL", "");
    thunk_.register_thunk(test_module());
    EXPECT_FALSE(thunk_.registered());
    BrsThunkBuffer buffer{};
    EXPECT_EQ(thunk_.call(buffer, 1001), 0u);
    platform::set_optional_module("Tharp16.DLL", THARP16_STAND_IN);
    thunk_.register_thunk(test_module());
    EXPECT_TRUE(thunk_.registered());
}

TEST_F(BriscaBypassTest, TheLibraryRegistersTheThunkWhenItIsLoaded) {
    std::string failure;
    auto session = quillhost::DisplaySession::open(BRISCA_LIBRARY, {}, failure);
    ASSERT_NE(session, nullptr) << failure;
    // Request 1 gave the companion the session's context and palette.
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back().code, 1004u);
    EXPECT_EQ(words_of(messages().back())[0],
              platform::handle_word(session->window().state().window_dc));
    session->close();
}

TEST_F(BriscaBypassTest, LayoutGivesTheCompanionTheContextAndPaletteAndMakesNoPens) {
    platform::start_gdi_log();
    send(OREQ_REINITIALIZE);
    const auto calls = platform::take_gdi_log();
    platform::stop_gdi_log();
    const auto pens = std::count_if(calls.begin(), calls.end(), [](const platform::GdiCall& call) {
        return call.name == "CreatePen";
    });
    EXPECT_LT(pens, 10);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].code, 1004u);
    const std::vector<int> words = words_of(messages()[0]);
    EXPECT_EQ(platform::device_context_of_word(static_cast<std::uint16_t>(words[0])),
              state().window_dc);
    EXPECT_EQ(platform::palette_of_word(static_cast<std::uint16_t>(words[1])),
              state().host_palette);
}

TEST_F(BriscaBypassTest, ReplaySendsTheRecordsIntoTheContext) {
    draw_lists();
    clear_();
    EXPECT_EQ(regenerate().short_at(2), 1);
    ASSERT_EQ(messages().size(), 2u);  // the window, then the backing store
    const int top = this->top();
    for (const Tharp16Message& message : messages()) EXPECT_EQ(message.code, 1001u);
    EXPECT_EQ(words_of(messages()[0])[0], platform::handle_word(state().window_dc));
    EXPECT_EQ(words_of(messages()[1])[0], platform::handle_word(state().backing_dc));
    const std::vector<std::vector<int>> expected = {
        {2001, 3, 1, 10, top - 10, 40, top - 10, 40, top - 30},
        {2003, 3, 10, top - 50, 30, top - 50},
        {2003, 5, 20, top - 80, 20, top - 79},  // zero length: y2 + 1
        {2002, 3, 4, 60, top - 60, 90, top - 60, 75, top - 90},
    };
    EXPECT_EQ(records_of(messages()[0]), expected);
    EXPECT_EQ(records_of(messages()[1]), expected);
}

TEST_F(BriscaBypassTest, FullBuffersAreSentAndLongPolylinesSplit) {
    BrsSettings settings;
    settings.block_size = 65536;
    start(settings);
    // 400 separate vectors: 7 words each, 292 to a buffer.
    OrbelPacket packet(OREQ_VECTOR_BATCH);
    packet.set_short(4, 400);
    for (int i = 0; i < 400; ++i) put_batch_vector(packet, i, 2, i % 100, i / 100, i % 100, 90, 1);
    send(packet);
    // One polyline of 1500 points.
    std::vector<BrsWorldPoint> zigzag;
    for (int i = 0; i < 1500; ++i) zigzag.push_back({i % 2 == 0 ? 0 : 100, 95});
    batch(zigzag, 3);
    clear_();
    regenerate();
    std::vector<std::vector<int>> records;
    for (const Tharp16Message& message : messages()) {
        if (words_of(message)[0] != platform::handle_word(state().window_dc)) continue;
        const auto more = records_of(message);
        records.insert(records.end(), more.begin(), more.end());
    }
    ASSERT_EQ(records.size(), 402u);
    EXPECT_EQ(records[400][1], 1021);
    EXPECT_EQ(records[401][1], 1500 - 1021 + 1);
    // The second piece starts at the last point of the first.
    EXPECT_EQ(records[401][3], records[400][3 + 2 * 1020]);
    EXPECT_EQ(records[401][4], records[400][4 + 2 * 1020]);
    // The window's: two of vectors, one for each piece of the polyline; the same again for the
    // backing store.
    EXPECT_EQ(messages().size(), 8u);
}

// The lists hold no two-point polyline of length zero: the GDI replay draws none of its pixels
// (a line leaves out its last pixel), while its record's y2 + 1 has the companion draw its one
// pixel, as the vector showed when it was first drawn.
TEST_F(BriscaBypassTest, TheCompanionDrawsWhatTheGdiReplayDraws) {
    const auto replayed = [this](bool through_thunk) {
        start({}, through_thunk);
        draw_lists();
        clear_viewport();
        regenerate();
        return window_pixels();
    };
    const std::vector<std::uint32_t> gdi = replayed(false);
    EXPECT_TRUE(messages().empty());
    const std::vector<std::uint32_t> companion = replayed(true);
    EXPECT_FALSE(messages().empty());
    EXPECT_EQ(drawn(companion), drawn(gdi));
    EXPECT_EQ(companion, gdi);
}

TEST_F(BriscaBypassTest, ScreenModeWhenBypassIsOnAndTheWindowNotCovered) {
    const auto replayed = [this](bool bypass) {
        BrsSettings settings;
        settings.bypass = bypass ? 1 : 0;
        start(settings);
        draw_lists();
        clear_viewport();
        clear_();
        regenerate();
        return window_pixels();
    };
    const std::vector<std::uint32_t> in_context = replayed(false);
    ASSERT_EQ(platform::move_window(window_->frame_window(), {30, 20, 30 + kWidth, 20 + kHeight}),
              platform::Win32Error::kSuccess);
    const std::vector<std::uint32_t> on_screen = replayed(true);
    EXPECT_EQ(on_screen, in_context);
    ASSERT_EQ(messages().size(), 3u);
    EXPECT_EQ(messages()[0].code, 1002u);
    const int top = this->top();
    const std::vector<int> clip = words_of(messages()[0]);
    EXPECT_EQ(std::vector<int>(clip.begin(), clip.begin() + 4),
              (std::vector<int>{30, 20 + top - 99, 30 + 100, 20 + top + 1}));
    EXPECT_EQ(messages()[1].code, 1003u);
    EXPECT_EQ(records_of(messages()[1])[0],
              (std::vector<int>{2001, 3, 1, 40, 20 + top - 10, 70, 20 + top - 10, 70, 20 + top - 30}));
    EXPECT_EQ(messages()[2].code, 1001u);  // the backing store

    // Covered: into the context.
    ASSERT_EQ(platform::register_window_class({"BriscaBypassCover",
                                               &platform::default_window_procedure, 0}),
              platform::Win32Error::kSuccess);
    const platform::WindowHandle cover =
        platform::create_placed_window("BriscaBypassCover", "", platform::family_style::kVisible,
                                       {0, 0, {0, 0, 50, 50}, {}})
            .value();
    clear_();
    regenerate();
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0].code, 1001u);
    platform::destroy_window(cover);
}

TEST_F(BriscaBypassTest, TheAerialViewIsDrawnThroughTheCompanionToo) {
    draw_lists();
    clear_();
    const std::int32_t source[] = {0, 0, 100, 100};
    const std::int32_t target[] = {0, 0, 50, 50};
    EXPECT_EQ(context_->draw_aerial(1, state().window_dc, state().backing_dc, source, target,
                                    nullptr, nullptr),
              1);
    ASSERT_EQ(messages().size(), 2u);  // one block, into the second context, then the first
    EXPECT_EQ(words_of(messages()[0])[0], platform::handle_word(state().backing_dc));
    EXPECT_EQ(words_of(messages()[1])[0], platform::handle_word(state().window_dc));
    for (const Tharp16Message& message : messages()) {
        EXPECT_EQ(message.code, 1001u);
        // The first polyline, halved: world (10, 10) is (5, 50 - 5).
        EXPECT_EQ(records_of(message)[0][3], 5);
        EXPECT_EQ(records_of(message)[0][4], 45);
    }
}

TEST_F(BriscaBypassTest, ListsOffSendNothing) {
    BrsSettings settings;
    settings.display_list = 0;
    settings.bypass = 1;
    start(settings);
    draw_lists();
    clear_();
    EXPECT_EQ(regenerate().short_at(2), 0);
    EXPECT_TRUE(messages().empty());
}

TEST(BriscaWin32sSettings, BypassIsReadAndWrittenAndShownInTheDialog) {
    quill::testing::TempDir dir;
    const std::string ini = dir.write("host.ini", "[BRISCA]\nDisplayList=1\n");
    BrsSettings settings = brs_read_settings(ini);
    EXPECT_EQ(settings.bypass, 1);
    EXPECT_EQ(brs_read_settings("").bypass, 1);
    ASSERT_EQ(platform::install_ui_script(std::vector<std::string>{
                  "run BRISCACONFIG", "expect_enabled 201 1", "expect_check 201 1", "click 201",
                  "expect_check 201 0", "click 1", "done 1"}),
              platform::Win32Error::kSuccess);
    EXPECT_EQ(brs_config_dialog(settings, ini), 1);
    EXPECT_TRUE(platform::take_ui_failures().empty());
    platform::remove_ui_script();
    EXPECT_EQ(settings.bypass, 0);
    EXPECT_EQ(dir.read("host.ini"), "[BRISCA]\nDisplayList=1\nBypass=0\nBlockSize=2048\n");
    EXPECT_EQ(brs_read_settings(ini).bypass, 0);
}

}  // namespace
}  // namespace brisca::testing
