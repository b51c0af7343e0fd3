// Both sides of the link on one thread: the test program's main (hostlink/tests) against the
// host session, each hand-over served at once. Loading, calls with many arguments and long
// strings, results, unloading and the end.
#include <gtest/gtest.h>

#include <string>

#include "hostlink/qel.h"
#include "hostlink/qlk_link.h"
#include "hostlink/tests/test_program.h"
#include "standins/host/link/host_session.h"
#include "standins/host/link/tests/in_process_host.h"

namespace quillhost {
namespace {

using testing::InProcessLinkTest;
using testing::ProgramEnded;

// Runs the test program until it ends; its exit code.
int run_program() {
    char path[] = "/opt/quill/qeltest";
    char* argv[] = {path, nullptr};
    try {
        return qlk::testing::test_program_main(1, argv);
    } catch (const ProgramEnded& ended) {
        return ended.exit_code;
    }
}

TEST_F(InProcessLinkTest, LoadsCallsUnloadsAndTerminates) {
    const std::string text(1200, 'q');
    HostList arguments;
    for (int i = 0; i < 22; ++i) arguments.push_back(HostValue::make_short(i));
    arguments.push_back(HostValue::make_string(text));
    arguments.push_back(HostValue::make_real(0.25));
    session_.add_action(HostAction::load());
    session_.add_action(HostAction::call(qlk::testing::kListFunction, arguments));
    session_.add_action(
        HostAction::call(qlk::testing::kEchoFunction + 2, {HostValue::make_string(text)}));
    session_.add_action(HostAction::unload());
    session_.add_action(HostAction::terminate());
    EXPECT_EQ(run_program(), 0);

    ASSERT_EQ(session_.functions().size(), 8u);
    EXPECT_EQ(session_.functions()[0].name, "C:QELLIST");
    EXPECT_EQ(session_.functions()[1].name, "C:LISTAQEL");
    EXPECT_EQ(session_.functions()[1].code, 2);
    EXPECT_EQ(session_.functions()[3].name, "C:ECOQEL");
    EXPECT_EQ(qel_program_path(), std::string("C:\\QUILL\\QELTEST.EXE"));
    EXPECT_EQ(qlk::link().char_table['q'].mapped, 'Q');

    ASSERT_EQ(session_.results().size(), 2u);
    const HostList& list = session_.results()[0];
    // 15, ( ( 24 ) ( 0 1 ... 21 text 0.25 ) "done" )
    ASSERT_EQ(list.size(), 1u + 5 + 24 + 3);
    EXPECT_EQ(list[0].type, kListFollows);
    EXPECT_EQ(list[1].type, RV_LISTBEGIN);
    EXPECT_EQ(list[3], HostValue::make_short(24));
    EXPECT_EQ(list[6 + 21], HostValue::make_short(21));
    EXPECT_EQ(list[6 + 22], HostValue::make_string(text));
    EXPECT_EQ(list[6 + 23], HostValue::make_real(0.25));
    EXPECT_EQ(list[31], HostValue::make_string("done"));
    EXPECT_EQ(list[32].type, RV_LISTEND);

    const HostList& echo = session_.results()[1];
    ASSERT_EQ(echo.size(), 1u);
    EXPECT_EQ(echo[0], HostValue::make_string(text));
    // The turns: start, loaded (qel_link(-1) sends 1), the handler done (-1), the echo done,
    // unloaded.
    EXPECT_EQ(session_.outcomes(), (std::vector<int>{1, 1, -1, 1, 1}));
    EXPECT_EQ(session_.left_code(), 1000);
}

TEST_F(InProcessLinkTest, AnUnknownRequestIsAnsweredFromTheTable) {
    session_.set_answer(6, [](const HostRequest& request) {
        EXPECT_EQ(qlk::read_string(request.area, qlk::value_offset(0)).value_or(""), "ERRNO");
        return HostReply{4, {HostValue::make_short(74)}};
    });
    start_link();
    qlk_put_string("ERRNO", 0);
    EXPECT_EQ(qlk_transact(6), 100);
    QelItem value{};
    EXPECT_EQ(qlk_get_value(0, &value), 1);
    EXPECT_EQ(value.type, RV_SHORT);
    EXPECT_EQ(value.value.int16, 74);
    EXPECT_EQ(qlk_transact(77), -3);  // no answer in the table: failure, "rejected"
}

}  // namespace
}  // namespace quillhost
