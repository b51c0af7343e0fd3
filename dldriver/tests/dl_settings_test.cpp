// vexlist's configure entry through the host's display side: the question, the settings dialog
// (130) with its module dialog (131), file dialogs, help and about box (132), answered by the
// user-interface script; the block it answers, the ini file Python's configparser reads back,
// the settings report and request 59.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "drivers/common/orbel_requests.h"
#include "drivers/tests/driver_session.h"
#include "platform/dialog_resources.h"
#include "platform/tests/netpbm_picture.h"
#include "platform/tests/scripted_ui.h"
#include "platform/ui_script.h"
#include "standins/host/display/host_service_table.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

using drivers::testing::Field;
using drivers::testing::make_packet;

// A script line holds the button to press and then the text of the question it expects.
constexpr const char* kYes = "answer IDYES ¿Desea configurar el gestor Skarv?";
constexpr const char* kNo = "answer IDNO ¿Desea configurar el gestor Skarv?";

class VexlistConfigure : public ::testing::Test {
  protected:
    // The table is shared by the whole process, so it is reset before and after each test. The ini
    // path is set before the session opens, which keeps the driver's reads and writes inside the
    // temporary folder.
    void SetUp() override {
        quillhost::HostServiceTable::instance().reset();
        ini_ = dir_.path("quillmark.ini");
        quillhost::HostServiceTable::instance().set_ini_path(ini_);
        session_ = drivers::testing::open_session({"vexlist", VEXLIST_LIBRARY});
        ASSERT_NE(session_, nullptr);
        ui_ = std::make_unique<platform::testing::ScriptedUi>();
    }
    // The script and the session are released before the table they work with is reset. Tests that
    // save no names leave no ini text, hence the check before the last call.
    void TearDown() override {
        ui_.reset();
        session_.reset();
        quillhost::HostServiceTable::instance().reset();
        if (!dir_.read("quillmark.ini").empty()) dir_.leave("quillmark.ini");
    }
    void steps(const std::vector<std::string>& lines) { ui_->steps(lines); }
    // The packet starts with nothing but its code, and configure answers in it. The result is 1
    // even when the user declines, so callers have to look at the packet to tell.
    OrbelPacket configure(std::int16_t code) {
        OrbelPacket packet(code);
        EXPECT_EQ(session_->configure(packet), 1);
        return packet;
    }
    // Request 59 with the block {valid, threshold, erase repair, reserved}.
    void store_block(int valid, int threshold, int erase_repair) {
        // The length 16 stands for four ints of 4 bytes. They start at +5 in this request, but at
        // +4 in the answer that expect_block reads, so the offsets of the two cannot be shared.
        auto packet = make_packet(OREQ_SETTINGS, {{'s', 2, 16},
                                                  {'i', 5, valid},
                                                  {'i', 9, threshold},
                                                  {'i', 13, erase_repair},
                                                  {'i', 17, -1}});
        EXPECT_EQ(session_->send(*packet), 1);
    }
    // What code 62 prints with DLREPORT set.
    std::string report() {
        // The table keeps collecting texts over the whole test. Remembering the size beforehand
        // lets the function return only what this call added, even when a test asks for several
        // reports.
        const auto& texts = quillhost::HostServiceTable::instance().texts();
        const std::size_t before = texts.size();
        ::setenv("DLREPORT", "", 1);
        // The variable is set around this call only, because another test relies on the report
        // staying silent without it.
        configure(OREQ_CONFIG_REPORT);
        ::unsetenv("DLREPORT");
        std::string printed;
        for (std::size_t i = before; i < texts.size(); ++i) printed += texts[i];
        return printed;
    }
    // Section "DLL Names" as Python's configparser reads it, "key=value" a line.
    std::string read_back() {
        const auto result = quill::testing::configparser_section(ini_, "DLL Names");
        EXPECT_EQ(result.status, 0);
        return result.output;
    }
    // An accepted dialog answers with the valid flag 1 and the reserved int -1. Erase repair comes
    // back as 0 or 1, also when it was stored as -1.
    static void expect_block(const OrbelPacket& packet, int threshold, int erase_repair) {
        EXPECT_EQ(packet.short_at(2), 16);
        EXPECT_EQ(packet.int_at(4), 1);
        EXPECT_EQ(packet.int_at(8), threshold);
        EXPECT_EQ(packet.int_at(12), erase_repair);
        EXPECT_EQ(packet.int_at(16), -1);
    }
    // A fresh packet with the same code is what configure sent, so equality means that not one
    // byte was answered.
    static bool unchanged(const OrbelPacket& packet, std::int16_t code) {
        return packet == OrbelPacket(code);
    }

    // Declared ahead of the session and the script, so the folder outlives both.
    quill::testing::TempDir dir_;
    std::string ini_;
    std::unique_ptr<quillhost::DisplaySession> session_;
    std::unique_ptr<platform::testing::ScriptedUi> ui_;
};

TEST_F(VexlistConfigure, AChosenThresholdIsAnsweredAndTheNamesWritten) {
    // In dialog 130 the choices are 1001 for always, 1002 for never and 1003 for above a
    // threshold; 1004 is the threshold text and 1005 the erase repair box. The text is enabled
    // only with 1003, so the script must click that before it sets 5000. Button 1 accepts and 2
    // cancels.
    steps({kYes, "run 130", "expect_check 1001 1", "expect_check 1002 0", "expect 1004 3000",
           "expect_enabled 1004 0", "expect_check 1005 1", "click 1003", "expect_check 1001 0",
           "expect_enabled 1004 1", "set 1004 5000", "click 1", "done 1"});
    expect_block(configure(OREQ_CONFIGURE), 5000, 1);
    // The module dialog was never opened, yet accepting the settings writes both names with their
    // defaults.
    EXPECT_EQ(read_back(), "Driver=paneldev.dll\nRenderer=depthren.dll\n");
    EXPECT_EQ(report(), "\n      frame buffer:sometimes, automatic erase: on");
    EXPECT_EQ(platform::ui_log(),
              (std::vector<std::string>{
                  "box \"Quillmark\" \"¿Desea configurar el gestor Skarv?\" 0x24 -> IDYES",
                  "dialog 130 \"Configuración del gestor Skarv de Quillmark® \" -> 1"}));
}

TEST_F(VexlistConfigure, NoOrCancelAnswerNoBlockAndKeepTheSettings) {
    store_block(1, 0x40000000, 0);
    // These steps serve two calls: the first ends at the question with No, the second goes into
    // the dialog, changes the choice, the text and the box, and then cancels.
    steps({kNo, kYes, "run 130", "click 1003", "set 1004 7000", "click 1005", "click 2", "done 2"});
    EXPECT_TRUE(unchanged(configure(OREQ_CONFIGURE), OREQ_CONFIGURE));
    EXPECT_TRUE(unchanged(configure(OREQ_CONFIGURE), OREQ_CONFIGURE));
    // The report still shows the stored block, never and off, so the cancelled 7000 did not reach
    // the driver's settings.
    EXPECT_EQ(report(), "\n      frame buffer:never, automatic erase: off");
    EXPECT_EQ(dir_.read("quillmark.ini"), "");
    // Other codes answer nothing.
    EXPECT_TRUE(unchanged(configure(OREQ_VIEWPORT_LIMIT), OREQ_VIEWPORT_LIMIT));
}

TEST_F(VexlistConfigure, AdvancedOpensOnTheSettingsAndABadThresholdFallsBack) {
    store_block(1, 0x40000000, -1);
    // Three kinds of bad text fall back to 3000 as soon as they are set: zero, something that is
    // no number, and a number too large for an int. The valid 250 stays and is the value answered.
    steps({kYes, "run 130", "expect_check 1002 1", "expect_check 1001 0", "expect_check 1003 0",
           "expect_enabled 1004 0", "expect 1004 3000", "click 1003", "set 1004 0",
           "expect 1004 3000", "set 1004 x", "expect 1004 3000", "set 1004 99999999999",
           "expect 1004 3000", "set 1004 250", "click 1", "done 1"});
    expect_block(configure(OREQ_CONFIGURE_ADVANCED), 250, 1);
    store_block(1, 4711, 0);
    // A stored 4711 opens as the third choice. Clicking never makes the answer 0x40000000 whatever
    // the text says, and one click on the box turns erase repair from 0 to 1.
    steps({kYes, "run 130", "expect_check 1003 1", "expect_enabled 1004 1", "expect 1004 4711",
           "expect_check 1005 0", "click 1002", "click 1005", "click 1", "done 1"});
    expect_block(configure(OREQ_CONFIGURE_ADVANCED), 0x40000000, 1);
    store_block(1, 0, -1);
    steps({kYes, "run 130", "expect_check 1001 1", "expect 1004 3000", "click 2", "done 2"});
    EXPECT_TRUE(unchanged(configure(OREQ_CONFIGURE_ADVANCED), OREQ_CONFIGURE_ADVANCED));
}

TEST_F(VexlistConfigure, EmptyModuleNamesBecomeTheDefaults) {
    // Button 6 opens dialog 131, where 1009 is the driver name and 1006 the renderer. The emptied
    // renderer comes back as depthren.dll in the file, while the driver name typed next to it is
    // kept.
    steps({kYes, "run 130", "click 6", "run 131", "expect 1006 depthren.dll",
           "expect 1009 paneldev.dll", "set 1009 mydev.dll", "set 1006 ", "click 1", "done 1",
           "click 1", "done 1"});
    configure(OREQ_CONFIGURE);
    EXPECT_EQ(read_back(), "Driver=mydev.dll\nRenderer=depthren.dll\n");
    // The second opening of 131 within the same run already shows paneldev.dll, so the default is
    // put in when 131 is accepted, not when the file is written. Cancelling 131 afterwards does
    // not bring mydev.dll back.
    steps({kYes, "run 130", "click 6", "run 131", "expect 1009 mydev.dll", "set 1009 ", "click 1",
           "done 1", "click 6", "run 131", "expect 1009 paneldev.dll", "click 2", "done 2",
           "click 1", "done 1"});
    configure(OREQ_CONFIGURE_ADVANCED);
    EXPECT_EQ(read_back(), "Driver=paneldev.dll\nRenderer=depthren.dll\n");
}

TEST_F(VexlistConfigure, BrowsingPutsTheChosenPathInTheName) {
    // The file has to exist, since the dialog refuses a path that leads to nothing.
    const std::string chosen = dir_.write("modules/custom.dll", "");
    // A file dialog may change the working directory, so it is recorded here and compared after
    // the run.
    char before[PATH_MAX];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    // Button 1010 browses for the driver and 1007 for the renderer. The refused file brings a
    // message, answered with IDOK, and then the same file dialog again, which the script cancels;
    // the renderer name must be as it was.
    steps({kYes, "run 130", "click 6", "run 131", "click 1010",
           // The default extension is added; a missing file is refused and asked again.
           "file " + dir_.path("modules/custom"), "expect 1009 " + chosen, "click 1007",
           "file " + dir_.path("modules/missing.dll"), "answer IDOK", "file cancel",
           "expect 1006 depthren.dll", "click 1", "done 1", "click 1", "done 1"});
    configure(OREQ_CONFIGURE);
    EXPECT_EQ(read_back(), "Driver=" + chosen + "\nRenderer=depthren.dll\n");
    char after[PATH_MAX];
    ASSERT_NE(::getcwd(after, sizeof after), nullptr);
    EXPECT_EQ(std::string(after), std::string(before));
    const std::vector<std::string> log = platform::ui_log();
    const auto has = [&log](const std::string& line) {
        return std::find(log.begin(), log.end(), line) != log.end();
    };
    EXPECT_TRUE(has("file \"Ubicar el módulo del gestor del hardware\" -> \"" + chosen + "\""));
    EXPECT_TRUE(has("file \"Ubicar el módulo del modelizador\" -> cancel"));
}

TEST_F(VexlistConfigure, HelpAndTheAboutBoxWithItsVersionAndFrames) {
    const std::string first = dir_.path("about-1.png");
    const std::string later = dir_.path("about-2.png");
    const std::string settings = dir_.path("settings.png");
    // The two pictures of the about box are taken 250 ms apart while it stays open, so the
    // animation has time to move on between them.
    steps({kYes, "run 130", "png " + settings, "click 3", "click 7", "run 132",
           "expect 1024 Gestor de lista de presentación Skarv de Velmoran",
           "expect 1019 Versión:   1.29.0.1", "png " + first, "wait 250", "png " + later, "click 1",
           "done 1", "click 2", "done 2"});
    configure(OREQ_CONFIGURE);
    for (const char* name : {"about-1.png", "about-2.png", "settings.png"}) dir_.leave(name);
    const std::vector<std::string> log = platform::ui_log();
    // The entries are the question, the help call, the about box and the settings dialog. A dialog
    // is logged with its result when it closes, so 132 comes before the 130 that opened it.
    ASSERT_EQ(log.size(), 4u);
    // Everything up to and including the last slash, so the help name can be appended directly.
    const std::string library_folder =
        std::string(VEXLIST_LIBRARY).substr(0, std::string(VEXLIST_LIBRARY).rfind('/') + 1);
    EXPECT_EQ(log[1], "help \"" + library_folder + "vexlist.hlp\" 0x1 0x20003");
    EXPECT_EQ(log[2], "dialog 132 \"Acerca de Skarv\" -> 1");

    const auto a = platform::testing::read_with_netpbm("pngtopnm", first);
    const auto b = platform::testing::read_with_netpbm("pngtopnm", later);
    ASSERT_TRUE(a.read && b.read);
    EXPECT_NE(a.values, b.values);  // the animation moved on
    // The frame is 32 x 32 inside its black border, centred where the template put the
    // control; its corners hold the animation's background, not the dialog's grey.
    const platform::Rect placed = platform::map_dialog_rect({10, 10, 30, 30});
    const int x = placed.left + (placed.right - placed.left) / 2;
    const int y = placed.top + (placed.bottom - placed.top) / 2;
    const std::array<int, 3> black{0, 0, 0};
    // With x, y as the centre, the 32 pixels of the frame run from x - 16 to x + 15. The border is
    // therefore found one pixel further out, at x - 17 and x + 16.
    EXPECT_EQ(a.at(x - 17, y), black);
    EXPECT_EQ(a.at(x + 16, y), black);
    EXPECT_EQ(a.at(x, y - 17), black);
    const std::array<int, 3> corner = a.at(x - 16, y - 16);
    EXPECT_EQ(a.at(x + 15, y + 15), corner);
    EXPECT_EQ(a.at(x + 15, y - 16), corner);
    EXPECT_NE(corner, (std::array<int, 3>{192, 192, 192}));
    EXPECT_NE(corner, black);

    const auto picture = platform::testing::read_with_netpbm("pngtopnm", settings);
    ASSERT_TRUE(picture.read);
    // The rectangle starts at 0, 0, so its right and bottom edges after mapping are the width and
    // height in pixels.
    const platform::Rect size = platform::map_dialog_rect({0, 0, 320, 96});
    EXPECT_EQ(picture.width, size.right);
    EXPECT_EQ(picture.height, size.bottom);
    // The dot of "&Siempre", checked; "&Nunca" empty.
    const platform::Rect always = platform::map_dialog_rect({14, 16, 80, 10});
    const platform::Rect never = platform::map_dialog_rect({14, 28, 80, 10});
    // The box is 9 pixels high and centred in its row: in a row of 17 pixels it starts (17 - 9) /
    // 2 = 4 below the top. Adding 4 in both directions then reaches its middle pixel, black for
    // the checked choice and white for the empty one.
    const auto box_top = [](const platform::Rect& r) { return r.top + (r.bottom - r.top - 9) / 2; };
    EXPECT_EQ(picture.at(always.left + 4, box_top(always) + 4), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(picture.at(never.left + 4, box_top(never) + 4), (std::array<int, 3>{255, 255, 255}));
}

TEST_F(VexlistConfigure, TheReportNeedsDlreportAndFollowsTheSettings) {
    // This call goes to configure directly, not through report(), so DLREPORT is not set by the
    // fixture and no text may appear.
    configure(OREQ_CONFIG_REPORT);
    EXPECT_TRUE(quillhost::HostServiceTable::instance().texts().empty());
    struct Case {
        int threshold, erase_repair;
        const char* printed;
    };
    // Each threshold gives one of the three words, and any erase repair value other than 0, here
    // -1 and 1, reads as on.
    for (const Case& c : {Case{0, -1, "always, automatic erase: on"},
                          Case{5000, 0, "sometimes, automatic erase: off"},
                          Case{0x40000000, 1, "never, automatic erase: on"}}) {
        store_block(1, c.threshold, c.erase_repair);
        EXPECT_EQ(report(), std::string("\n      frame buffer:") + c.printed) << c.threshold;
    }
}

TEST_F(VexlistConfigure, Request59RereadsTheNamesAndAnInvalidBlockIsResetAtReinitialisation) {
    // The session is already open when the file is written, so other.dll can only appear in the
    // dialog because request 59 read the names again. The file has no renderer line, and that name
    // falls back to its default.
    dir_.write("quillmark.ini", "[DLL Names]\nDriver=other.dll\n");
    store_block(1, 5000, -1);
    steps({kYes, "run 130", "expect_check 1003 1", "expect 1004 5000", "click 6", "run 131",
           "expect 1009 other.dll", "expect 1006 depthren.dll", "click 2", "done 2", "click 2",
           "done 2"});
    configure(OREQ_CONFIGURE_ADVANCED);
    // A block marked invalid is still taken over at first: 7000 reports as sometimes, and 0 as
    // off. The reset to always and on comes only with the resize that follows.
    store_block(0, 7000, 0);
    EXPECT_EQ(report(), "\n      frame buffer:sometimes, automatic erase: off");
    session_->resize(640, 480);
    EXPECT_EQ(report(), "\n      frame buffer:always, automatic erase: on");
}

}  // namespace
