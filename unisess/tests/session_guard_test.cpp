// The single-session guard: attachments counted, a second session refused on Win32s only, and
// the shared library loading with its export.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/library.h"
#include "platform/os_version.h"
#include "platform/ui_script.h"
#include "unisess/session_guard.h"

namespace unisess {
namespace {

// Calls library_entry() directly with attach and detach reasons under a chosen platform flavour,
// then checks the attach count, the log of message boxes and the exit codes collected here. The
// vector stands at namespace level because the end-process hook is a plain function pointer, to
// which a lambda with captures does not convert. The count, flavour, script and hook outlive a
// test, so the fixture sets them up and puts them back. The last test loads the built shared
// library instead.
std::vector<int> exits;

class SessionGuardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::clear_ui_log();
        ASSERT_EQ(platform::install_ui_script({}), platform::Win32Error::kSuccess);
        exits.clear();
        // Records the exit code and returns; with the default function a refusal would end the
        // test program itself.
        set_end_process([](int exit_code) { exits.push_back(exit_code); });
    }
    // Detaches until the count is 0 again; otherwise the first attach of a later Win32s test would
    // already be taken for a second session. The default process end and flavour are restored as
    // well.
    void TearDown() override {
        while (attach_count() > 0) library_entry(nullptr, kProcessDetach, nullptr);
        EXPECT_TRUE(platform::take_ui_failures().empty());
        platform::remove_ui_script();
        set_end_process(nullptr);
        platform::set_os_flavour(platform::OsFlavour::kWindowsNT);
    }
};

TEST_F(SessionGuardTest, OnWin32sASecondSessionIsRefused) {
    platform::set_os_flavour(platform::OsFlavour::kWin32s);
    EXPECT_EQ(library_entry(nullptr, kProcessAttach, nullptr), 1);
    EXPECT_TRUE(platform::ui_log().empty());
    // Added only after the first attach has been seen to open no box, so this answer is there for
    // the second one.
    ASSERT_EQ(platform::add_ui_step("answer IDOK"), platform::Win32Error::kSuccess);
    EXPECT_EQ(library_entry(nullptr, kProcessAttach, nullptr), 1);
    // 0x1010 is MB_ICONERROR (0x10) together with MB_SYSTEMMODAL (0x1000).
    EXPECT_EQ(platform::ui_log(),
              std::vector<std::string>{
                  "box \"Error al inicializar Quillmark  \" \"Sólo está permitida una sesión en "
                  "Windows.\\nPor favor,  ignore el siguiente mensaje de memoria insuficiente.\" "
                  "0x1010 -> IDOK"});
    EXPECT_EQ(exits, std::vector<int>{0});
    // The refused attach is counted too, because the hook returned instead of ending the process.
    EXPECT_EQ(attach_count(), 2);
}

TEST_F(SessionGuardTest, ADetachMakesRoomForTheNextSession) {
    platform::set_os_flavour(platform::OsFlavour::kWin32s);
    library_entry(nullptr, kProcessAttach, nullptr);
    library_entry(nullptr, kProcessDetach, nullptr);
    EXPECT_EQ(attach_count(), 0);
    // The detach brought the count back to 0, so this attach is a first session again.
    EXPECT_EQ(library_entry(nullptr, kProcessAttach, nullptr), 1);
    EXPECT_EQ(library_entry(nullptr, 2, nullptr), 1);  // a thread attach changes nothing
    EXPECT_EQ(attach_count(), 1);
    EXPECT_TRUE(platform::ui_log().empty());
    EXPECT_TRUE(exits.empty());
}

TEST_F(SessionGuardTest, WhereLibraryDataIsPerProcessNothingIsRefused) {
    for (const auto flavour : {platform::OsFlavour::kWindowsNT, platform::OsFlavour::kWindows95}) {
        platform::set_os_flavour(flavour);
        library_entry(nullptr, kProcessAttach, nullptr);
        library_entry(nullptr, kProcessAttach, nullptr);
    }
    // Two flavours with two attaches apiece, and no detach between them: three of the four found a
    // count above 0 and still passed.
    EXPECT_EQ(attach_count(), 4);
    EXPECT_TRUE(platform::ui_log().empty());
    EXPECT_TRUE(exits.empty());
}

TEST(SessionGuardStrings, AreCutToTheBuffer) {
    char caption[6];
    // Six places hold five characters and the terminating zero.
    EXPECT_EQ(load_string(0, caption, sizeof caption), 5);
    EXPECT_STREQ(caption, "Error");
    // The table has ids 0 and 1, so 2 is the first unknown one.
    EXPECT_EQ(load_string(2, caption, sizeof caption), 0);
}

TEST(SessionGuardLibrary, LoadsAndExportsCheckInst) {
    // Two loads in one process, as two hosts on Linux would each make: never refused.
    auto first = platform::SharedLibrary::load(UNISESS_LIBRARY);
    ASSERT_TRUE(first.ok()) << platform::last_error_text();
    auto second = platform::SharedLibrary::load(UNISESS_LIBRARY);
    ASSERT_TRUE(second.ok());
    // The plain name is found because the export is extern "C" and has default visibility.
    auto check = first->symbol("CheckInst");
    ASSERT_TRUE(check.ok());
    // The symbol comes back without a type, so the cast must match the real signature: no
    // arguments, no result.
    reinterpret_cast<void (*)()> (*check)();
}

}  // namespace
}  // namespace unisess
