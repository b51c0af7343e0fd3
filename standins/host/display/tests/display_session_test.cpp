// The host's display side against the display-list driver's entry points, and the driver
// probe run as a program whose PNG an independent decoder reads.
#include "standins/host/display/display_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "drivers/common/orbel_requests.h"
#include "platform/thread.h"
#include "platform/timer_callbacks.h"
#include "platform/ui_script.h"
#include "platform/wait.h"
#include "standins/host/display/host_service_table.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace quillhost {
namespace {

// HostServiceTable::instance() is one object shared by the tests of this program, so the fixture
// resets it on both sides of a test; what one session leaves in the table cannot reach the next.
class VexlistSession : public ::testing::Test {
  protected:
    void SetUp() override { HostServiceTable::instance().reset(); }
    void TearDown() override { HostServiceTable::instance().reset(); }
};

TEST_F(VexlistSession, VexdiGivesTheDescriptor) {
    std::string failure;
    // open() answers a failure with a null session and a text in `failure`, so the assertion has
    // to come before the session is used.
    auto session = DisplaySession::open(VEXLIST_LIBRARY, {}, failure);
    ASSERT_NE(session, nullptr) << failure;
    const OrbelDriverDescriptor& descriptor = session->driver().descriptor();
    EXPECT_STREQ(descriptor.version, "I1.29a");
    EXPECT_STREQ(descriptor.product_name, "$QMRKDSNAME$");
    EXPECT_STREQ(descriptor.platform_name, "Microsoft Windows Win32");
    EXPECT_EQ(descriptor.value_96, 96);
    EXPECT_EQ(descriptor.value_8, 8);
    EXPECT_NE(descriptor.configure_entry, nullptr);
}

TEST_F(VexlistSession, UnhandledRequestsLeaveThePacketAsItWas) {
    std::string failure;
    auto session = DisplaySession::open(VEXLIST_LIBRARY, {}, failure);
    ASSERT_NE(session, nullptr) << failure;
    // Checking the initialisation reply first shows that the driver did start, so the unchanged
    // packets below are its answer and not the sign of a dead driver.
    EXPECT_EQ(session->initialize_reply().short_at(2), 1);
    // A fill of 258 points is not taken; a text character has no reply.
    for (int code : {OREQ_VECTOR, OREQ_FILL_POLYGON, OREQ_TEXT_CHAR, OrbelRequest{9999}}) {
        auto packet = std::make_unique<OrbelPacket>(static_cast<std::int16_t>(code));
        // The value is stored little-endian: 0x0304 at +2 and 0x0102, which is 258, at +4. All
        // four bytes differ, so a cleared or swapped byte shows up in the comparison.
        packet->set_int(2, 0x01020304);
        const auto before = std::make_unique<OrbelPacket>(*packet);
        // send() gives 1 for the unknown code 9999 as well, so its result does not tell whether a
        // request was taken. The comparison with the copy does.
        EXPECT_EQ(session->send(*packet), 1);
        EXPECT_TRUE(*packet == *before) << code;
    }
    auto configure = std::make_unique<OrbelPacket>(OREQ_CONFIGURE);
    EXPECT_EQ(session->configure(*configure), 1);
    EXPECT_EQ(configure->short_at(2), 0);
}

// The timer callback is a plain function without a place for the test's own data, so the count
// lives at namespace scope and the test zeroes it before setting the timer.
int timer_firings = 0;
void count_firing(platform::WindowHandle, std::uint32_t, std::uintptr_t, std::uint32_t) {
    ++timer_firings;
}

TEST_F(VexlistSession, ThreadTimersRunBetweenRequests) {
    std::string failure;
    auto session = DisplaySession::open(VEXLIST_LIBRARY, {}, failure);
    ASSERT_NE(session, nullptr) << failure;
    timer_firings = 0;
    auto timer = platform::set_thread_timer(1, &count_firing);
    ASSERT_TRUE(timer);
    // The wait returns once the timer is due; nothing runs it until the next request.
    ASSERT_EQ(*platform::wait_any({}, platform::kInfinite, platform::WaitInput::kMessages), 0u);
    // The wait has no time limit and no handles, so it ends through the timer's message alone. A
    // count still at 0 shows that waiting does not run the callback; the send below does.
    EXPECT_EQ(timer_firings, 0);
    session->send(OREQ_QUERY_7);
    // The timer stays set after it fires, as the successful kill below shows, so more than one
    // firing may have been run by now.
    EXPECT_GE(timer_firings, 1);
    EXPECT_EQ(platform::kill_thread_timer(*timer), platform::Win32Error::kSuccess);
}

// Two separate faults: a file that cannot be loaded, and a library that loads but lacks the
// driver's exports. libm.so.6 serves for the second, and the first export missed is Vexdi.
TEST_F(VexlistSession, MissingLibraryOrExportsAreReported) {
    std::string failure;
    EXPECT_EQ(DisplaySession::open("/no/such/libdriver.so", {}, failure), nullptr);
    EXPECT_NE(failure.find("cannot load /no/such/libdriver.so"), std::string::npos) << failure;
    EXPECT_EQ(DisplaySession::open("libm.so.6", {}, failure), nullptr);
    EXPECT_EQ(failure, "libm.so.6 does not export Vexdi");
}

// EXPECT_DEATH runs the call in a child process and matches the text against its error output, so
// the trap does not end the test program itself.
TEST(HostServiceTableDeathTest, UnusedSlotsAreTraps) {
    OrbelHostServices* services = HostServiceTable::instance().services();
    EXPECT_DEATH(services->unused_29[3](), "unused slot of the host service table");
}

TEST(HostServiceTable, WorkingSlotsAnswerFromTheTable) {
    HostServiceTable& table = HostServiceTable::instance();
    table.reset();
    OrbelHostServices* services = table.services();
    EXPECT_STREQ(services->ini_path(), "quillmark.ini");
    // Each answer carries the text of the question it is meant for, in the order asked;
    // take_ui_failures() staying empty shows that both boxes met their own answer.
    const std::vector<std::string> answers = {"answer IDNO ¿Seguro?", "answer IDYES ¿Otra vez?"};
    ASSERT_EQ(platform::install_ui_script(answers), platform::Win32Error::kSuccess);
    platform::clear_ui_log();
    EXPECT_EQ(services->ask_yes_no("¿Seguro?", 0), 0);
    EXPECT_NE(services->ask_yes_no("¿Otra vez?", 0), 0);
    EXPECT_TRUE(platform::take_ui_failures().empty());
    platform::remove_ui_script();
    services->text_output("informe");
    EXPECT_EQ(platform::ui_log(),
              (std::vector<std::string>{"box \"Quillmark\" \"¿Seguro?\" 0x24 -> IDNO",
                                        "box \"Quillmark\" \"¿Otra vez?\" 0x24 -> IDYES"}));
    EXPECT_EQ(table.texts(), std::vector<std::string>{"informe"});
    table.reset();
}

TEST(DriverProbe, DrawsAScriptIntoAPngThatPngtopnmReads) {
    quill::testing::TempDir directory;
    const std::string script = directory.write("session.txt",
                                               "5 s2=0 s4=0 s6=99 s8=0 s10=7\nresize 100 40\n"
                                               "5 s2=0 s4=0 s6=99 s8=0 s10=7\n");
    const std::string png = directory.path("drawn.png");
    directory.leave("drawn.png");
    const std::string probe = DRIVER_PROBE;
    // A resize step makes the probe send request 57, whose reply is listed as +offset=hex byte.
    // The cell size shows at +44 (0x12 = 18) and +46 (0x15 = 21), the columns at +40 and the rows
    // at +42.
    const std::string replies =
        quill::testing::run_command(probe + " --driver " + PLAINDA_LIBRARY + " --script " + script +
                                    " --png " + png + " --replies")
            .output;
    // 100 x 40 is too small for a text area: the right edge is the width - 1 (+12 = 0x63);
    // cells of 18 x 21 give 5 columns and 1 row.
    EXPECT_EQ(replies,
              "5 unchanged\n57 +2=01 +4=14 +5=d4 +6=07 +8=10 +9=e0 +12=63 +14=27 +16=63 +19=01 "
              "+20=08 +22=01 +24=0f +27=02 +28=60 +30=60 +34=27 +36=5a +38=15 +40=05 +42=01 "
              "+44=12 +46=15\n5 unchanged\n")
        << replies;
    // pngtopnm's plain output: header "P3 100 40 255", then the pixels row by row.
    const std::string pnm = quill::testing::run_command("pngtopnm -plain " + png).output;
    // rfind with position 0 can match at the start alone, which makes it a prefix test. A failure
    // prints 40 characters, not the whole pixel list.
    ASSERT_EQ(pnm.rfind("P3\n100 40\n255\n", 0), 0u) << pnm.substr(0, 40);

    EXPECT_NE(quill::testing::run_command(probe + " --help").output.find("usage: driver_probe"),
              std::string::npos);
    // std::system also gives a non-zero value when a program cannot be started; the --help check
    // above has already shown that this one runs.
    EXPECT_NE(std::system((probe + " --bad 2>/dev/null").c_str()), 0);
}

}  // namespace
}  // namespace quillhost
