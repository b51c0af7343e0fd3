// The progress line under a clock the test drives through the platform's call table.
#include <gtest/gtest.h>

#include <string>

#include "platform/syscalls.h"
#include "render/modelx/tests/exchange_host.h"
#include "render/modelx/xch.h"

namespace {

// Microseconds of the test's clock.
std::uint64_t& clock_us() {
    static std::uint64_t now = 0;
    return now;
}

class ProgressLineTest : public ExchangeHostTest {
  protected:
    void SetUp() override {
        ExchangeHostTest::SetUp();
        clock_us() = 1'000'000;
        platform::syscalls().clock_gettime = [](clockid_t, struct timespec* time) {
            time->tv_sec = static_cast<time_t>(clock_us() / 1'000'000);
            time->tv_nsec = static_cast<long>(clock_us() % 1'000'000 * 1000);
            return 0;
        };
    }
    void TearDown() override {
        xch_spinner(nullptr, true);  // the line forgotten for the next test
        platform::restore_syscalls();
        ExchangeHostTest::TearDown();
    }
};

TEST_F(ProgressLineTest, TurnsAtMostEvery500MsAndShowsANewTextAtOnce) {
    xch_spinner("Reading objects", false);
    for (int call = 0; call < 10'000; ++call) {
        clock_us() += 200;  // 10 000 calls in 2 s
        xch_spinner(nullptr, false);
    }
    EXPECT_EQ(host().printed,
              (std::vector<std::string>{"\rReading objects |", "\rReading objects \\",
                                        "\rReading objects -", "\rReading objects /",
                                        "\rReading objects |"}));
    host().printed.clear();
    xch_spinner("Writing", false);
    EXPECT_EQ(host().printed, std::vector<std::string>{"\rWriting |"});
    host().printed.clear();
    xch_spinner(nullptr, true);
    xch_spinner(nullptr, true);
    EXPECT_EQ(host().printed, std::vector<std::string>{"\rWriting  \n"});
}

TEST_F(ProgressLineTest, CutsLongTextsAndEndsOnlyAHeldOne) {
    xch_spinner(nullptr, true);
    EXPECT_TRUE(host().printed.empty());
    const std::string long_text(100, 'x');
    xch_spinner(long_text.c_str(), false);
    xch_spinner(nullptr, true);
    ASSERT_EQ(host().printed.size(), 2u);
    EXPECT_EQ(host().printed[0], "\r" + std::string(77, 'x') + " |");
    EXPECT_EQ(host().printed[1], "\r" + std::string(77, 'x') + "  \n");
    // After the end the rotation starts again from the first character.
    host().printed.clear();
    xch_spinner("again", false);
    EXPECT_EQ(host().printed, std::vector<std::string>{"\ragain |"});
}

}  // namespace
