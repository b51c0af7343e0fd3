// The programs' main loop against a scripted host: each host code reaches the program's handler,
// the handlers' statuses go back at the next turn, and a lost link ends the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostlink/qel.h"
#include "hostlink/tests/scripted_host.h"

namespace qlk::testing {
namespace {

using MainLoopTest = LinkTest;

std::vector<std::string> loop_events;

int loop_load() {
    loop_events.push_back("load");
    return -3;  // not every function was defined
}

void loop_unload() {
    loop_events.push_back("unload");
}

int loop_call() {
    loop_events.push_back("call " + std::to_string(qel_funccode()));
    return 3;
}

void loop_link_lost(int code) {
    loop_events.push_back("lost " + std::to_string(code));
}

constexpr QelProgram kLoopProgram = {loop_load, loop_unload, loop_call, loop_link_lost};

TEST_F(MainLoopTest, EachCodeReachesItsHandlerUntilTheLinkIsLost) {
    loop_events.clear();
    host.answer(QEL_LOAD);
    host.then([](Area area) {  // a call of function 9, which has no handler
        set_code(area, QEL_CALL);
        set_slot_type(area, 0, kSlotShort);
        store_i16(area, value_offset(0), 9);
    });
    host.then([](Area area) {  // its arguments: none
        set_code(area, 4);
        set_slot_type(area, 0, kSlotEnd);
    });
    host.answer(4);  // the arguments were read
    host.answer(QEL_END).answer(QEL_QUIT).answer(QEL_UNLOAD).answer(7).vanish();
    int exit_code = 0;
    try {
        qel_serve(kLoopProgram);
    } catch (const ProcessEnded& ended) {
        exit_code = ended.exit_code;
    }
    EXPECT_EQ(exit_code, 1);
    EXPECT_EQ(loop_events, (std::vector<std::string>{"load", "call 9", "unload", "unload", "unload",
                                                     "lost -1", "unload"}));
    // Each turn sends 1, or 3 after the load's -3 and the call's 3; -1 and -18 fetch the call's
    // arguments.
    std::vector<int> codes;
    for (const AreaBytes& handed : host.handed) codes.push_back(load_i16(handed, 0));
    EXPECT_EQ(codes, (std::vector<int>{1, 3, -1, -18, 3, 1, 1, 1, 1}));
}

}  // namespace
}  // namespace qlk::testing
