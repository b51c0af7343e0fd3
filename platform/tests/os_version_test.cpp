// The reported Windows flavour and its version word.
#include "platform/os_version.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testing/child_process.h"

namespace platform {
namespace {

// Checks which flavour the process reports, the version word that follows from it, and its
// selection through QUILL_OS. The flavour is state of the whole process, so the test that sets it
// puts the earlier value back, while the environment setting is tried in a fresh child process for
// each case.
TEST(OsVersion, WindowsNTUnlessSelected) {
    if (std::getenv("QUILL_OS") != nullptr) GTEST_SKIP() << "QUILL_OS is set";
    EXPECT_EQ(os_flavour(), OsFlavour::kWindowsNT);
}

TEST(OsVersion, TopBitMarksWindows95AndWin32s) {
    const OsFlavour before = os_flavour();
    const struct {
        OsFlavour flavour;
        bool top_bit;
        std::uint32_t major, minor;
    } cases[] = {
        {OsFlavour::kWindowsNT, false, 4, 0},
        {OsFlavour::kWindows95, true, 4, 0},
        {OsFlavour::kWin32s, true, 3, 10},
    };
    for (const auto& c : cases) {
        set_os_flavour(c.flavour);
        EXPECT_EQ(os_flavour(), c.flavour);
        const std::uint32_t word = version_word();
        // NT and 95 both report 4.0, so only the top bit tells them apart. The low byte is the
        // major version and the next one the minor: 3.10 gives 3 and then 10.
        EXPECT_EQ((word & kVersionNotNT) != 0, c.top_bit);
        EXPECT_EQ(word & 0xFF, c.major);
        EXPECT_EQ((word >> 8) & 0xFF, c.minor);
    }
    set_os_flavour(before);
}

TEST(OsVersion, EnvironmentSelectsTheFlavour) {
    const struct {
        const char* setting;
        // The enumerator's number as text, as the child sends it; an unknown setting gives 0, the
        // same as "nt".
        const char* flavour;
    } cases[] = {{"nt", "0"}, {"95", "1"}, {"win32s", "2"}, {"other", "0"}};
    for (const auto& c : cases) {
        quill::testing::ChildProcess child("OsVersionChild.ReportsTheFlavour",
                                           {{"QUILL_OS", c.setting}});
        EXPECT_EQ(child.receive(), c.flavour) << "QUILL_OS=" << c.setting;
        EXPECT_TRUE(child.finish());
    }
}

// The child of EnvironmentSelectsTheFlavour.
TEST(OsVersionChild, ReportsTheFlavour) {
    if (!quill::testing::is_child_process()) GTEST_SKIP() << "runs as a child process";
    quill::testing::child_send(std::to_string(static_cast<int>(os_flavour())));
}

}  // namespace
}  // namespace platform
