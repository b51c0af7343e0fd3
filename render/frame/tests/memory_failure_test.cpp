// The library's memory and failure routines against the fake host: where blocks come from,
// what a refusal does, and what the guard sees.
#include <gtest/gtest.h>

#include <string>

#include "render/frame/tests/fake_host.h"

namespace {

class MemoryFailureTest : public FakeHostTest {};

TEST_F(MemoryFailureTest, AllocationsComeFromTheHostHeap) {
    void* block = rnd_alloc(40);
    ASSERT_NE(block, nullptr);
    // The fake host keeps its blocks by address, so finding this one there proves that it came
    // from the host heap.
    EXPECT_EQ(host().blocks.count(block), 1u);
    char* copy = rnd_strdup("plaster");
    EXPECT_STREQ(copy, "plaster");
    EXPECT_EQ(host().blocks.count(copy), 1u);
    EXPECT_EQ(rnd_strdup(nullptr), nullptr);
    rnd_free(copy);
    // Takes the address of the pointer so that it can null it after freeing, which makes the
    // second call below harmless.
    rnd_free_ptr(&block);
    EXPECT_EQ(block, nullptr);
    rnd_free_ptr(&block);  // a null pointer is left alone
}

TEST_F(MemoryFailureTest, RefusedAllocationUnwindsUnlessQuiet) {
    host().refuse_malloc = true;
    rnd_flags().quiet_alloc = true;
    // Starts as a non-null value, so the null seen afterwards must have been stored by the lambda:
    // the quiet refusal returned normally, and the guard answers 0.
    void* block = reinterpret_cast<void*>(1);
    EXPECT_EQ(rnd_guard([&] { block = rnd_alloc(64); }), 0);
    EXPECT_EQ(block, nullptr);
    EXPECT_TRUE(host().printed.empty());

    rnd_flags().quiet_alloc = false;
    // With quiet off the refusal does not return to its caller. It prints one message, sets the
    // aborted flag and unwinds to the guard, which answers 3.
    EXPECT_EQ(rnd_guard([] { rnd_alloc(64); }), 3);
    EXPECT_EQ(host().printed.size(), 1u);
    EXPECT_TRUE(rnd_flags().aborted);
}

// The request is held against the sum of the two words: 60 + 40 just covers 100 bytes, 60 + 39
// does not. Unlike rnd_alloc with quiet off, a refusal here gives null without printing or
// unwinding.
TEST_F(MemoryFailureTest, AllocationIfRoomAddsBothAvailableWords) {
    struct Case {
        std::uint32_t physical, paging;
        std::size_t size;
        bool allocated;
    } cases[] = {
        {100, 0, 100, true},
        {60, 40, 100, true},
        {60, 39, 100, false},
        {0, 0, 1, false},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 4096, true},  // the sum does not wrap
    };
    for (const Case& c : cases) {
        host().available[0] = c.physical;
        host().available[1] = c.paging;
        void* block = rnd_alloc_if_room(c.size);
        EXPECT_EQ(block != nullptr, c.allocated) << c.physical << "+" << c.paging;
        rnd_free(block);
    }
    EXPECT_TRUE(host().printed.empty());
}

// The state that suppresses the second box outlives the first guard. Both failures still print
// their text and unwind with 3.
TEST_F(MemoryFailureTest, OnlyTheFirstFatalShowsItsBox) {
    EXPECT_EQ(rnd_guard([] { rnd_fatal("first"); }), 3);
    EXPECT_EQ(rnd_guard([] { rnd_fatal("second"); }), 3);
    EXPECT_EQ(host().boxes, (std::vector<std::string>{"Render: first 0"}));
    EXPECT_EQ(host().printed, (std::vector<std::string>{"first", "second"}));
}

TEST_F(MemoryFailureTest, FormattedFatalIsCutToItsBuffer) {
    const std::string long_name(500, 'n');
    EXPECT_EQ(rnd_guard([&] { rnd_fatalf("name %s", long_name.c_str()); }), 3);
    ASSERT_EQ(host().printed.size(), 1u);
    // "name " takes 5 characters and 194 of the 500 follow, so the message stops at 199
    // characters, which with the terminator makes 200 bytes.
    EXPECT_EQ(host().printed[0], "name " + std::string(194, 'n'));
}

TEST_F(MemoryFailureTest, AlertPrintsInLispModeAndBoxesOtherwise) {
    rnd_alert("typed");
    rnd_flags().lisp_mode = true;
    rnd_alert("from lisp");
    EXPECT_EQ(host().alerts, std::vector<std::string>{"typed"});
    EXPECT_EQ(host().printed, std::vector<std::string>{"ALERT: from lisp\n"});
}

// The rows mark the edges of the reported range: 1 and 84 are reported, while 0, 85 and a negative
// number are not. An unset variable counts as nothing to report.
TEST_F(MemoryFailureTest, ErrnoIsReportedOnlyForItsMessages) {
    struct Case {
        bool set;
        int errno_value;
        int reported;
    } cases[] = {{false, 0, 0}, {true, 0, 0},  {true, 1, 1},
                 {true, 84, 1}, {true, 85, 0}, {true, -3, 0}};
    for (const Case& c : cases) {
        host().variables.erase("ERRNO");
        if (c.set) {
            host().variables["ERRNO"] = {RV_SHORT, c.errno_value, {}};
        }
        host().printed.clear();
        EXPECT_EQ(rnd_report_errno(), c.reported) << c.errno_value;
        // The 0 or 1 expected as the answer is also the number of lines printed.
        EXPECT_EQ(host().printed.size(), static_cast<std::size_t>(c.reported));
    }
}

TEST_F(MemoryFailureTest, UserBreakStaysUntilReset) {
    // One answer is used up per poll. The third call repeats the 7 without polling, so the count
    // stays at 2, and the last 0 is reached only after the reset.
    host().break_answers = {0, 7, 0};
    EXPECT_EQ(rnd_user_break(), 0);
    EXPECT_EQ(rnd_user_break(), 7);
    EXPECT_EQ(rnd_user_break(), 7);
    EXPECT_EQ(host().break_polls, 2);
    rnd_user_break_reset();
    EXPECT_EQ(rnd_user_break(), 0);
    EXPECT_EQ(host().break_polls, 3);
}

TEST_F(MemoryFailureTest, UnwindInACallbackResumesWhenTheHostReturns) {
    // The host's alert box runs a library callback that fails: the callback answers false to
    // the host, and the unwind goes on once the alert returns into the library.
    static bool callback_answer = true;
    // A copy, so that replacing the alert entry leaves the fake host's own table as it was. The
    // static flag lets the replacement lambda write its result without a capture.
    HostFunctionTable table = *fake_host_table();
    table.qel_alertbox = [](const char*) {
        callback_answer = rnd_host_callback([] { rnd_abort(); });
        return RTNORM;
    };
    rnd_bind_host_table(&table);
    bool after_alert = false;
    // The alert entry itself returns RTNORM, yet the line after qel_alertbox must not run: the
    // held unwind resumes there and reaches this guard as 3.
    EXPECT_EQ(rnd_guard([&] {
                  qel_alertbox("with a callback");
                  after_alert = true;
              }),
              3);
    EXPECT_FALSE(callback_answer);
    EXPECT_FALSE(after_alert);
    // Resuming the unwind also clears it, so nothing is left pending for later host calls.
    EXPECT_FALSE(rnd_unwind_held());
}

}  // namespace
