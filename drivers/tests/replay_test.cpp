// A recorded drawing session replayed into both GDI drivers: the pixels must agree, as the
// two drivers draw these requests by one set of rules.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "drivers/tests/driver_session.h"

namespace drivers::testing {
namespace {

quillhost::RequestScript recorded_session() {
    std::ifstream file(DRIVER_TEST_DATA "/drawing_session.txt");
    std::stringstream text;
    text << file.rdbuf();
    quillhost::RequestScript script;
    std::string failure;
    EXPECT_TRUE(quillhost::parse_request_script(text.str(), script, failure)) << failure;
    return script;
}

std::vector<std::uint32_t> replayed(const DriverLibrary& driver, bool backing_store) {
    quillhost::DrawingWindowOptions options;
    options.backing_store = backing_store;
    auto session = open_session(driver, options);
    if (session == nullptr) return {};
    session->run(recorded_session(), nullptr);
    const OrbelDisplayState& state = session->window().state();
    return SurfacePixels(session->window().window_dc(), state.screen_width, state.screen_height)
        .all();
}

TEST(Replay, BothDriversDrawTheSessionAlike) {
    for (bool backing_store : {false, true}) {
        const auto plain = replayed(plainda_library(), backing_store);
        const auto accelerated = replayed({"brisca", BRISCA_LIBRARY}, backing_store);
        ASSERT_EQ(plain.size(), 700u * 520u);
        EXPECT_TRUE(plain == accelerated) << "backing store " << backing_store;
        // The session drew a picture, not a blank: the colours of the requests are there.
        const std::set<std::uint32_t> colours(plain.begin(), plain.end());
        EXPECT_GE(colours.size(), 8u);
    }
}

}  // namespace
}  // namespace drivers::testing
