// The error frames run as a command of the exchange runs them: a frame of the command whose
// handler sets the result, bodies raising below it, the report when the result is not 5100.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "render/modelx/tests/exchange_host.h"
#include "render/modelx/xch.h"

namespace {

constexpr int kImport = 2;

// A command: the error code cleared, the body under the command's frame, whose handler answers
// -5002 for a cancel and -5001 otherwise; the dispatcher's report when it did not succeed.
int run_command(const std::function<void()>& body) {
    int result = RTNORM;
    xch_set_error(0, nullptr);
    xch_protect(body, [&](ErrorFrame& frame) {
        result = xch_error_code() == kXchCancel ? RTCANCEL : RTFAULT;
        frame.pass_on = 0;
    });
    if (result != RTNORM) {
        xch_report_error(kImport);
    }
    return result;
}

struct ReportLine {
    int number;  // of group 123
    bool shown;  // the host's text call, else its print call
};

struct FrameCase {
    const char* name;
    std::function<void(std::vector<std::string>& trace)> body;
    int result;
    int recorded;
    std::vector<ReportLine> report;
    std::vector<std::string> trace;
};

std::vector<FrameCase> frame_cases() {
    return {
        {"57 then 22 while releasing reports the 57",
         [](std::vector<std::string>& trace) {
             xch_protect([] { xch_raise(kXchNotOpenedRead, "model.3ds"); },
                         [&](ErrorFrame&) {
                             trace.push_back(xch_last_text());
                             xch_raise(kXchReadWrite, nullptr);
                         });
         },
         RTFAULT,
         kXchNotOpenedRead,
         {{8, false}, {12, false}},
         {"model.3ds"}},
        {"a consumed error stays recorded, nothing is reported",
         [](std::vector<std::string>& trace) {
             xch_protect([] { xch_raise(kXchReadWrite, nullptr); },
                         [&](ErrorFrame& frame) {
                             trace.push_back("consumed");
                             frame.pass_on = 0;
                         });
             trace.push_back("went on");
         },
         RTNORM,
         kXchReadWrite,
         {},
         {"consumed", "went on"}},
        {"a cancelled host call is a quiet cancel",
         [](std::vector<std::string>&) { xch_check_result(RTCANCEL); },
         RTCANCEL,
         kXchCancel,
         {},
         {}},
        {"code 0 abandons a region without a report",
         [](std::vector<std::string>& trace) {
             for (int group = 0; group < 2; ++group) {
                 xch_protect(
                     [&] {
                         if (group == 0) {
                             xch_raise(0, nullptr);
                         }
                         trace.push_back("group read");
                     },
                     [&](ErrorFrame& frame) {
                         if (xch_error_code() == 0) {
                             trace.push_back("group abandoned");
                             frame.pass_on = 0;
                         }
                     });
             }
         },
         RTNORM,
         0,
         {},
         {"group abandoned", "group read"}},
        {"nested frames pass on from the innermost out",
         [](std::vector<std::string>& trace) {
             auto level = [&](const char* name, const std::function<void()>& inner) {
                 xch_protect(inner, [&trace, name](ErrorFrame&) { trace.push_back(name); });
             };
             level("outer", [&] {
                 level("middle", [&] { level("inner", [] { xch_raise(53, nullptr); }); });
             });
         },
         RTFAULT,
         53,
         {{9, true}, {12, false}},
         {"inner", "middle", "outer"}},
        {"a failed host call raises 8",
         [](std::vector<std::string>&) { xch_check_result(RTFAULT); },
         RTFAULT,
         kXchHostCall,
         {{10, false}, {12, false}},
         {}},
        {"an allocation that gave nothing raises 1",
         [](std::vector<std::string>&) { xch_check_alloc(nullptr); },
         RTFAULT,
         kXchNoMemory,
         {{1, false}, {12, false}},
         {}},
        {"a code of no row reports the internal error",
         [](std::vector<std::string>&) { xch_check(99); },
         RTFAULT,
         99,
         {{10, false}, {12, false}},
         {}},
    };
}

class ErrorFramesTest : public ExchangeHostTest {};

TEST_F(ErrorFramesTest, CommandsAnswerRecordAndReportAsTheirFramesDecide) {
    for (const FrameCase& c : frame_cases()) {
        SCOPED_TRACE(c.name);
        host().printed.clear();
        std::vector<std::string> trace;
        EXPECT_EQ(run_command([&] { c.body(trace); }), c.result);
        EXPECT_EQ(xch_error_code(), c.recorded);
        EXPECT_EQ(trace, c.trace);
        std::vector<std::string> expected;
        for (const ReportLine& line : c.report) {
            const std::string text = rnd_message(123, line.number);
            ASSERT_FALSE(text.empty());
            expected.push_back(line.shown ? text : text + "\n");
        }
        EXPECT_EQ(host().printed, expected);
        EXPECT_EQ(xch_innermost_frame(), nullptr);
    }
}

TEST_F(ErrorFramesTest, OwnersReleaseOnceOnEveryPathAndAFatalUnwindPassesThrough) {
    const auto allocate_twice = [](XchBlock& block, XchList& list) {
        *block.slot() = rnd_alloc(64);
        *list.slot() = qel_newitem(RV_SHORT);
    };
    // A raise: the handler frees, the owners find nothing left.
    run_command([&] {
        XchBlock block;
        XchList list;
        xch_protect(
            [&] {
                allocate_twice(block, list);
                xch_raise(kXchReadWrite, nullptr);
            },
            [&](ErrorFrame&) {
                xch_free_ptr(block.slot());
                xch_release_list(list.slot());
            });
    });
    // A fatal unwind of the frame from two frames deep: no handler runs, the owners free.
    bool handled = false;
    const int guard = rnd_guard([&] {
        xch_protect(
            [&] {
                XchBlock block;
                XchList list;
                allocate_twice(block, list);
                xch_protect([] { rnd_unwind(); }, [&](ErrorFrame&) { handled = true; });
            },
            [&](ErrorFrame&) { handled = true; });
    });
    EXPECT_EQ(guard, 3);
    EXPECT_FALSE(handled);
    EXPECT_EQ(xch_innermost_frame(), nullptr);
    // A normal end: the owners free.
    run_command([&] {
        XchBlock block;
        XchList list;
        allocate_twice(block, list);
    });
}

TEST_F(ErrorFramesTest, RaiseOrPopWithoutAFrameEndsTheCommandWithTheInternalError) {
    for (const auto& misuse : std::vector<std::function<void()>>{
             [] { xch_raise(kXchReadWrite, nullptr); }, [] { xch_pop_frame(); }}) {
        host().printed.clear();
        EXPECT_EQ(rnd_guard(misuse), 3);
        EXPECT_EQ(host().printed,
                  std::vector<std::string>{std::string(rnd_message(123, 10)) + "\n"});
    }
}

TEST_F(ErrorFramesTest, AHandlerRewritesTheCodeItPassesOnAndTheFirstStaysRecorded) {
    int seen_code = 0;
    std::string seen_text;
    run_command([&] {
        xch_protect(
            [&] {
                xch_protect([] { xch_raise(kXchReadWrite, "scene.3ds"); },
                            [](ErrorFrame&) { xch_set_error(kXchNotOpenedWrite, "other"); });
            },
            [&](ErrorFrame&) {
                seen_code = xch_last_code();
                seen_text = xch_last_text();
            });
    });
    EXPECT_EQ(seen_code, kXchNotOpenedWrite);
    EXPECT_EQ(seen_text, "scene.3ds");
    EXPECT_EQ(xch_error_code(), kXchReadWrite);
    xch_set_error(0, nullptr);
    EXPECT_EQ(xch_error_code(), 0);
    EXPECT_EQ(xch_last_text(), nullptr);
}

TEST_F(ErrorFramesTest, ARaiseInADialogCallbackIsHeldAndGoesOnAfterTheDialog) {
    std::vector<std::string> trace;
    const int result = run_command([&] {
        xch_protect(
            [&] {
                // What the host's dialog run calls back.
                EXPECT_FALSE(xch_host_callback(7, [] { xch_raise(kXchReadWrite, nullptr); }));
                trace.push_back("dialog returned");
                xch_resume_held_raise();
                trace.push_back("not reached");
            },
            [&](ErrorFrame&) { trace.push_back("handled"); });
    });
    EXPECT_EQ(result, RTFAULT);
    EXPECT_EQ(ended(), (std::vector<std::pair<int, int>>{{7, 0}}));
    EXPECT_EQ(trace, (std::vector<std::string>{"dialog returned", "handled"}));
    xch_resume_held_raise();  // nothing held any more
}

}  // namespace
