// Tests of brisca's settings on the host's ini file, its configure entry and settings dialog,
// its driver commands (request 25) and the covered-window test, on Windows NT: "Bypass" is
// neither read nor written and the dialog's "&Ignorar GDI" box is disabled.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "drivers/brisca/brs_config_dialog.h"
#include "drivers/brisca/brs_window_covered.h"
#include "drivers/brisca/tests/brisca_fixture.h"
#include "drivers/common/orbel_requests.h"
#include "platform/dialog_resources.h"
#include "platform/draw/device_context.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/pens_brushes.h"
#include "platform/message_box.h"
#include "platform/tests/scripted_ui.h"
#include "platform/timer_callbacks.h"
#include "platform/ui_script.h"
#include "platform/window.h"
#include "platform/window_family.h"
#include "standins/host/display/host_service_table.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace brisca::testing {
namespace {

// The keys of section BRISCA as Python's configparser reads them, "key=value" a line.
std::string read_back(const std::string& ini) {
    // Reading the file with a separate parser keeps a mistake shared by brisca's own reader and
    // writer from going unnoticed.
    const auto result = quill::testing::configparser_section(ini, "BRISCA");
    EXPECT_EQ(result.status, 0);
    return result.output;
}

TEST(BrsSettings, DefaultsTheKeysGiveAndTheSmallestBlock) {
    quill::testing::TempDir dir;
    struct Case {
        std::string text;
        BrsSettings expected;
    };
    // Expected values are in the order display list, bypass, block size. The third case shows that
    // section and key names ignore case and that Bypass=1 still reads as 0. Zero and negative
    // sizes are raised to the smallest block, while 64 is kept as given.
    const std::vector<Case> cases = {
        {"", {1, 0, 2048}},
        {"[OTHER]\nDisplayList=0\n", {1, 0, 2048}},
        {"[brisca]\ndisplaylist=0\nBypass=1\nBlockSize=64\n", {0, 0, 64}},
        {"[BRISCA]\nBlockSize=0\n", {1, 0, kBrsSmallestBlockSize}},
        {"[BRISCA]\nBlockSize=-4096\n", {1, 0, kBrsSmallestBlockSize}},
        {"[BRISCA]\nBlockSize=65536\n", {1, 0, 65536}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const BrsSettings read = brs_read_settings(dir.write("host.ini", c.text));
        EXPECT_EQ(read.display_list, c.expected.display_list);
        EXPECT_EQ(read.bypass, c.expected.bypass);
        EXPECT_EQ(read.block_size, c.expected.block_size);
    }
    // An empty path gives the defaults too.
    EXPECT_EQ(brs_read_settings("").block_size, 2048);
}

TEST(BrsSettings, WrittenKeysReadBackWithoutBypass) {
    quill::testing::TempDir dir;
    const std::string ini = dir.write("host.ini", "; the host's\n[HOST]\nName=Quillmark\n");
    // Bypass is 1 in what is handed over, so the exact comparison below would show a Bypass line
    // if one were written.
    brs_write_settings({0, 1, 4096}, ini);
    EXPECT_EQ(read_back(ini), "DisplayList=0\nBlockSize=4096\n");
    const BrsSettings read = brs_read_settings(ini);
    EXPECT_EQ(read.display_list, 0);
    EXPECT_EQ(read.block_size, 4096);
    // Saving must leave the other sections of the host's file in place.
    EXPECT_NE(dir.read("host.ini").find("Name=Quillmark"), std::string::npos);
}

// The configure entry, the dialog and request 25 on a context with the host's services.
class BriscaSettingsTest : public BriscaTest {
  protected:
    // The base class starts a context without services or an ini path; it is ended and replaced
    // here by one that has both. The scripted interface comes last and is taken down first.
    void SetUp() override {
        BriscaTest::SetUp();
        ini_ = dir_.path("quillmark.ini");
        BrsHost host;
        host.services = quillhost::HostServiceTable::instance().services();
        host.ini_path = ini_;
        restart({}, host);
        ui_ = std::make_unique<platform::testing::ScriptedUi>();
    }
    void TearDown() override {
        ui_.reset();
        BriscaTest::TearDown();
        // Only a test that saved settings has something in the file, so the others skip this call.
        if (!dir_.read("quillmark.ini").empty()) dir_.leave("quillmark.ini");
    }
    void steps(const std::vector<std::string>& lines) { ui_->steps(lines); }
    OrbelPacket command(std::string_view text) {
        OrbelPacket packet(OREQ_DRIVER_COMMAND);
        // The text starts at byte 6 and no terminator is written after it; an empty text copies
        // nothing.
        std::copy(text.begin(), text.end(), packet.bytes(6, text.size()).begin());
        return packet;
    }

    quill::testing::TempDir dir_;
    std::string ini_;
    std::unique_ptr<platform::testing::ScriptedUi> ui_;
};

// A script line: the message box with this question is answered with Yes.
constexpr const char* kQuestion = "answer IDYES ¿Desea configurar el gestor";

TEST_F(BriscaSettingsTest, ConfigureAsksThenTheDialogWritesOnAccept) {
    const platform::WindowHandle drawing = window_->drawing_window();
    ASSERT_TRUE(platform::set_focus(drawing).ok());
    // Box 203 starts checked and is clicked three times (0, 1, 0), so accepting with button 1
    // saves DisplayList=0. The click on 200 is what puts the help line into the log.
    steps({kQuestion, "run BRISCACONFIG", "expect_check 201 0", "expect_enabled 201 0",
           "expect_check 203 1", "click 203", "expect_check 203 0", "click 203",
           "expect_check 203 1", "click 203", "click 200", "click 1", "done 1"});
    OrbelPacket packet(OREQ_CONFIGURE);
    // The copy lets the test show that configuring leaves the packet unchanged.
    const OrbelPacket before = packet;
    EXPECT_EQ(brs_configure(context_.get(), &state(), &packet), 1);
    EXPECT_TRUE(packet == before);
    EXPECT_EQ(context_->settings().display_list, 0);
    EXPECT_EQ(read_back(ini_), "DisplayList=0\nBlockSize=2048\n");
    // The focus must be back on the window that had it before the question and the dialog.
    EXPECT_EQ(platform::focus_window(), drawing);
    // The dialog's entry carries its result, so it comes after the help entry although help was
    // opened from inside the dialog.
    EXPECT_EQ(platform::ui_log(),
              (std::vector<std::string>{
                  "box \"Quillmark\" \"¿Desea configurar el gestor\" 0x24 -> IDYES",
                  "help \"BRISCA.HLP\" 0x3 0",
                  "dialog BRISCACONFIG \"Configuración BRISCA\" -> 1"}));
}

TEST_F(BriscaSettingsTest, CancelAndNoWriteNothing) {
    // The first question leads to a dialog that is changed and then cancelled, the second is
    // refused. The script holds these two answers for the three codes below, and each call must
    // still return 1.
    steps({kQuestion, "run BRISCACONFIG", "click 203", "click 2", "done 0",
           "answer IDNO ¿Desea configurar el gestor"});
    for (const std::int16_t code : {OREQ_CONFIGURE_ADVANCED, OREQ_CONFIGURE, OREQ_CONFIG_REPORT}) {
        OrbelPacket packet(code);
        EXPECT_EQ(brs_configure(context_.get(), &state(), &packet), 1);
    }
    // Box 203 was clicked off before the cancel, so a 1 here shows that the click did not reach
    // the context's settings.
    EXPECT_EQ(context_->settings().display_list, 1);
    EXPECT_EQ(dir_.read("quillmark.ini"), "");
}

// The pixels of a PNG file as netpbm's pngtopnm reads them: rows of packed 0xRRGGBB values.
struct NetpbmPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    // Pixels are stored row by row; the caller keeps x and y inside the picture.
    std::uint32_t at(int x, int y) const { return pixels[y * width + x]; }
};

// A plain PPM is text: the mark P3, width, height and largest value, then three numbers a pixel.
// An outside decoder is used so that the picture is not judged by the code that wrote it.
NetpbmPicture read_with_netpbm(const std::string& png) {
    const auto result = quill::testing::run_command("pngtopnm -plain '" + png + "'");
    EXPECT_EQ(result.status, 0);
    std::istringstream in(result.output);
    std::string magic;
    int maxval = 0;
    NetpbmPicture picture;
    in >> magic >> picture.width >> picture.height >> maxval;
    EXPECT_EQ(magic, "P3");
    // Reading ends at the first incomplete triple, and the count check below then reports a
    // picture that was cut short.
    for (int r, g, b; in >> r >> g >> b;) picture.pixels.push_back((r << 16) | (g << 8) | b);
    EXPECT_EQ(picture.pixels.size(), static_cast<std::size_t>(picture.width * picture.height));
    return picture;
}

TEST_F(BriscaSettingsTest, TheDialogsPictureShowsTheDisabledBoxAndTheCheckMark) {
    const std::string png = dir_.path("dialog.png");
    steps({"run BRISCACONFIG", "png " + png, "click 2", "done 0"});
    // The dialog takes settings it may change, while the context only hands out constant ones,
    // hence the cast. The script cancels, so the call returns 0.
    EXPECT_EQ(brs_config_dialog(const_cast<BrsSettings&>(context_->settings()), ini_), 0);
    dir_.leave("dialog.png");
    const NetpbmPicture picture = read_with_netpbm(png);
    const platform::Rect size = platform::map_dialog_rect({0, 0, 181, 58});
    EXPECT_EQ(picture.width, size.right);
    EXPECT_EQ(picture.height, size.bottom);
    // Counts the pixels of exactly one colour in an area given in dialog units; the right and
    // bottom edges are not part of it.
    const auto count_in = [&picture](platform::DialogUnitsRect units, std::uint32_t colour) {
        const platform::Rect r = platform::map_dialog_rect(units);
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) count += picture.at(x, y) == colour ? 1 : 0;
        }
        return count;
    };
    // "&Ignorar GDI" in the grey of a disabled control, "&Lista de presentación" in black.
    EXPECT_GT(count_in({14, 18, 96, 10}, 0x808080), 0);
    // With no grey in the enabled row, the grey found in the row above can be put down to the
    // disabled state.
    EXPECT_EQ(count_in({14, 32, 96, 10}, 0x808080), 0);
    EXPECT_GT(count_in({14, 32, 96, 10}, kBlack), 0);
    // The check box of 203 holds its cross; that of 201 is empty white inside its frame.
    const platform::Rect box201 = platform::map_dialog_rect({14, 18, 96, 10});
    const platform::Rect box203 = platform::map_dialog_rect({14, 32, 96, 10});
    // The check box is 9 pixels high and centred in its control. In a control 19 pixels high it
    // starts 5 rows down, and 4 more give row 9, the middle, where the strokes of a cross meet.
    const int inside201 = box201.top + (box201.bottom - box201.top - 9) / 2;
    const int inside203 = box203.top + (box203.bottom - box203.top - 9) / 2;
    EXPECT_EQ(picture.at(box201.left + 4, inside201 + 4), kWhite);
    EXPECT_EQ(picture.at(box203.left + 4, inside203 + 4), kBlack);
}

// Shared through a global because neither the timer callback nor the window callback is handed
// anything of the test's.
platform::Rect seen_dialog;

// Runs from the timer while the dialog is open. Returning false ends the enumeration after the
// first window, the topmost, which is then the dialog; the timer is removed so that it measures
// once. If the rectangle cannot be read, seen_dialog stays empty and the test stops on that.
void measure_top_window(platform::WindowHandle, std::uint32_t, std::uintptr_t id, std::uint32_t) {
    platform::enum_windows([](platform::WindowHandle window) {
        const auto rect = platform::window_rect(window);
        if (rect.ok()) seen_dialog = rect.value();
        return false;
    });
    (void)platform::kill_thread_timer(static_cast<std::uint32_t>(id));
}

TEST_F(BriscaSettingsTest, TheDialogIsCentredOnTheWindowWithTheFocus) {
    const platform::WindowHandle frame = window_->frame_window();
    // The frame is moved away from the origin so that centring on it differs from centring on a
    // window placed at (0, 0).
    ASSERT_EQ(platform::move_window(frame, {100, 50, 100 + kWidth, 50 + kHeight}),
              platform::Win32Error::kSuccess);
    ASSERT_TRUE(platform::set_focus(frame).ok());
    seen_dialog = {};
    // The timer is set before the dialog starts, since the dialog call does not return until it
    // closes; the scripted wait keeps it open long enough for the timer to fire.
    ASSERT_TRUE(platform::set_thread_timer(1, &measure_top_window).ok());
    steps({"run BRISCACONFIG", "wait 20", "click 2", "done 0"});
    EXPECT_EQ(brs_config_dialog(const_cast<BrsSettings&>(context_->settings()), ini_), 0);
    ASSERT_FALSE(seen_dialog.empty());
    // Centred to the pixel (an odd size has its extra pixel on the right and at the bottom).
    EXPECT_NEAR(seen_dialog.left + seen_dialog.right, 2 * 100 + kWidth, 1);
    // Left plus right, or top plus bottom, is twice the centre, which avoids halves: the frame
    // runs from 50 to 530, so 580 is expected. A difference of 1 allows for an odd size.
    EXPECT_NEAR(seen_dialog.top + seen_dialog.bottom, 2 * 50 + kHeight, 1);
}

TEST_F(BriscaSettingsTest, DriverCommands) {
    create_square_viewport(1);
    // The 2 KB in the status text equals the default block size of 2048 bytes.
    steps({"answer IDOK Ventana gráfica 1 : 2 KB utilizados por la lista de presentación\\n",
           "run BRISCACONFIG", "click 2", "done 0"});
    OrbelPacket status = command("BRISCA_STATUS");
    EXPECT_EQ(send(status).short_at(2), 1);
    // One leading apostrophe is accepted before the command's name.
    OrbelPacket config = command("'BRISCA_CONFIG");
    EXPECT_EQ(send(config).short_at(2), 1);
    // The name must match exactly: a trailing blank, lower case, an empty text and a lone
    // apostrophe are all refused.
    for (const std::string_view other : {"BRISCA_STATUS ", "brisca_config", "", "'"}) {
        OrbelPacket packet = command(other);
        // A 7 is put in the result field first, so a 0 afterwards must have been written by the
        // request.
        packet.set_short(2, 7);
        EXPECT_EQ(send(packet).short_at(2), 0) << other;
    }
    const std::vector<std::string> log = platform::ui_log();
    // Two entries for six commands: the refused ones opened neither a box nor a dialog.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].rfind("box \"Mostrar datos sobre el gestor\"", 0), 0u) << log[0];
    EXPECT_EQ(log[1], "dialog BRISCACONFIG \"Configuración BRISCA\" -> 0");
}

// The covered-window test and what it changes on Windows NT: request 135.
class BriscaCoveredTest : public BriscaTest {
  protected:
    void SetUp() override {
        BriscaTest::SetUp();
        const platform::Win32Error made =
            platform::register_window_class({"BriscaCover", &platform::default_window_procedure, 0});
        // The class may still be registered from an earlier test in the same process, so that
        // result is accepted as well.
        ASSERT_TRUE(made == platform::Win32Error::kSuccess ||
                    made == platform::Win32Error::kClassAlreadyExists);
    }
    void TearDown() override {
        // A test that destroys its cover itself sets the handle to 0, so the window is not
        // destroyed twice.
        if (cover_ != 0) platform::destroy_window(cover_);
        BriscaTest::TearDown();
    }
    bool covered() {
        return brs_window_covered(window_->frame_window(), window_->drawing_window());
    }
    // Only the latest handle is kept for TearDown, so a test should make one cover at most.
    void cover(platform::Rect rect, std::uint32_t style) {
        cover_ = platform::create_placed_window("BriscaCover", "", style, {0, 0, rect, {}}).value();
    }
    platform::WindowHandle cover_ = 0;
};

TEST_F(BriscaCoveredTest, WindowsAboveThatOverlapCoverIt) {
    EXPECT_FALSE(covered());
    // The cover's left edge, 640, is the drawing window's right edge: they touch without
    // overlapping.
    cover({kWidth, 0, kWidth + 50, 50}, platform::family_style::kVisible);  // beside it
    EXPECT_FALSE(covered());
    // Ten pixels further left, columns 630 to 639 are shared.
    ASSERT_EQ(platform::move_window(cover_, {kWidth - 10, 0, kWidth + 40, 50}),
              platform::Win32Error::kSuccess);
    EXPECT_TRUE(covered());
    ASSERT_TRUE(platform::show_window(cover_, platform::show_command::kHide).ok());
    EXPECT_FALSE(covered());  // hidden
    ASSERT_TRUE(platform::show_window(cover_, platform::show_command::kShow).ok());
    // Raising the frame puts the cover behind it, so the walk from the top reaches the frame
    // before it meets the cover, whose position has not changed.
    ASSERT_EQ(platform::bring_window_to_top(window_->frame_window()),
              platform::Win32Error::kSuccess);
    EXPECT_FALSE(covered());  // below the frame
}

TEST_F(BriscaCoveredTest, ReachingOutsideTheGrandparentCoversAndNoParentChainDoesNot) {
    const platform::WindowHandle drawing = window_->drawing_window();
    // The size stays the same, but the right edge moves to 660, past the grandparent's; no other
    // window is needed for the answer to be true.
    ASSERT_EQ(platform::move_window(drawing, {20, 0, 20 + kWidth, kHeight}),
              platform::Win32Error::kSuccess);
    EXPECT_TRUE(covered());
    ASSERT_EQ(platform::move_window(drawing, {0, 0, kWidth, kHeight}),
              platform::Win32Error::kSuccess);
    EXPECT_FALSE(covered());
    // A top-level window, and a child of one: no grandparent to walk to.
    cover({0, 0, 100, 100}, platform::family_style::kVisible);
    EXPECT_FALSE(brs_window_covered(window_->frame_window(), cover_));
    // This window has a parent but no grandparent, so the call returns before the frame handle of
    // 0 matters.
    EXPECT_FALSE(brs_window_covered(0, platform::parent_window(drawing)));
}

TEST_F(BriscaCoveredTest, ACoveredWindowIsNotCopiedIntoTheBackingStore) {
    // Something drawn into the window alone, which request 135 would copy.
    const auto brush = platform::create_solid_brush(platform::rgb(0, 0, 255)).value();
    (void)platform::fill_rect(window_->window_dc(), {300, 300, 310, 310}, brush);
    platform::delete_object(brush);
    OrbelPacket save(OREQ_SAVE_SCREEN);
    save.set_int(2, static_cast<std::int32_t>(window_->drawing_window()));
    // The cover spans 300 to 400 both ways, so it hides the whole blue square, including the pixel
    // (305, 305) checked below.
    cover({300, 300, 400, 400}, platform::family_style::kVisible);
    send(save);
    EXPECT_EQ(backing_pixels()[305 * kWidth + 305], kBlack);
    platform::destroy_window(cover_);
    // Cleared so that TearDown does not destroy the same window again.
    cover_ = 0;
    // The same request without the cover is the counter-check: blue now arrives, so the black
    // before came from the cover and not from a square that was never drawn.
    send(save);
    EXPECT_EQ(backing_pixels()[305 * kWidth + 305], kBlue);
}

}  // namespace
}  // namespace brisca::testing
