// Processes and waits on several objects: starting programs and the errors of a failed start,
// following a process by id, any-of waits over semaphores, processes and threads, and the
// scaling of protocol waits.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/event.h"
#include "platform/named_semaphore.h"
#include "platform/syscalls.h"
#include "platform/tests/test_object_name.h"
#include "platform/thread.h"
#include "platform/thread_watch.h"
#include "platform/wait.h"
#include "platform/wait_scale.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace platform {
namespace {

using ProcessStartTest = quill::testing::TempDirTest;

// Each program fails for a different reason, and the error must arrive both in the returned result
// and in last_error().
TEST_F(ProcessStartTest, FailuresMapToTheCallersErrors) {
    dir_.write("plain.txt", "not a program");
    // The execute permission lets this file get as far as the check of its contents, which gives
    // kBadFormat. plain.txt is written without a chmod and stops earlier, with kAccessDenied.
    chmod(dir_.write("garbage", "\x01\x02 not an executable format").c_str(), 0755);
    std::filesystem::create_directory(dir_.path("folder"));
    dir_.leave("folder");
    // A missing last component and a missing directory are told apart here, although POSIX reports
    // ENOENT for both.
    const struct {
        std::string program;
        Win32Error expected;
    } cases[] = {
        {dir_.path("missing"), Win32Error::kFileNotFound},
        {dir_.path("no-dir/program"), Win32Error::kPathNotFound},
        {dir_.path("plain.txt"), Win32Error::kAccessDenied},
        {dir_.path("folder"), Win32Error::kAccessDenied},
        {dir_.path("garbage"), Win32Error::kBadFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        auto started = Process::start(c.program);
        EXPECT_EQ(started.error(), c.expected) << last_error_text();
        EXPECT_EQ(last_error(), c.expected);
    }
}

TEST(Process, StartFailuresOfTheSystemMapToTheCallersErrors) {
    // Static, so that the lambda below can read it without a capture; a lambda with captures would
    // not convert to a plain function pointer.
    static int failure = 0;
    const struct {
        int errno_value;
        Win32Error expected;
    } cases[] = {
        {EMFILE, Win32Error::kTooManyOpenFiles}, {ENFILE, Win32Error::kTooManyOpenFiles},
        {ENOMEM, Win32Error::kNotEnoughMemory},  {E2BIG, Win32Error::kBadEnvironment},
        {ENOEXEC, Win32Error::kBadFormat},       {EIO, Win32Error::kGenFailure},
    };
    // posix_spawn returns its error number instead of setting errno, so returning `failure` is
    // enough to imitate each case. No program is started while the replacement is in place.
    syscalls().posix_spawn = [](pid_t*, const char*, const posix_spawn_file_actions_t*,
                                const posix_spawnattr_t*, char* const[],
                                char* const[]) { return failure; };
    for (const auto& c : cases) {
        failure = c.errno_value;
        EXPECT_EQ(Process::start("/bin/true").error(), c.expected) << c.errno_value;
    }
    // The table of system calls is shared by the process; without this, later tests could not
    // start real programs.
    restore_syscalls();
}

TEST(Process, StartedProgramRunsAndEnds) {
    auto started = Process::start("\\bin\\true");  // the original's separators
    ASSERT_TRUE(started) << last_error_text();
    EXPECT_NE(started->id(), current_process_id());
    // The 20 seconds are only an upper limit: the wait returns as soon as the program ends.
    EXPECT_EQ(started->wait(20000), Win32Error::kSuccess);
    EXPECT_FALSE(started->alive());
}

TEST(Process, OpenFollowsAProcessToItsEnd) {
    // The child runs the named test and blocks reading lines, so it stays alive until "end" is
    // sent.
    quill::testing::ChildProcess child("ProcessChild.EndsWhenTold", {});
    auto opened = Process::open(static_cast<ProcessId>(child.pid()));
    ASSERT_TRUE(opened) << last_error_text();
    EXPECT_TRUE(opened->alive());
    // Nothing has told the child to end yet, so this short wait has to run out.
    EXPECT_EQ(opened->wait(30), Win32Error::kWaitTimeout);
    child.send("end");
    EXPECT_EQ(opened->wait(20000), Win32Error::kSuccess);
    EXPECT_FALSE(opened->alive());
    EXPECT_TRUE(child.finish());

    // Ids that name no process are refused when opening, while a default-constructed Process fails
    // only when it is used.
    EXPECT_EQ(Process::open(0).error(), Win32Error::kInvalidParameter);
    EXPECT_EQ(Process::open(0x3FFFFF).error(), Win32Error::kInvalidParameter);
    EXPECT_EQ(Process().wait(0), Win32Error::kInvalidHandle);
}

TEST(Process, TerminateEndsAProgramThatWouldNotEnd) {
    quill::testing::ChildProcess child("ProcessChild.EndsWhenTold", {});
    auto opened = Process::open(static_cast<ProcessId>(child.pid()));
    ASSERT_TRUE(opened) << last_error_text();
    // No "end" is sent in this test, so only terminate() can make the wait below succeed.
    EXPECT_EQ(opened->terminate(), Win32Error::kSuccess);
    EXPECT_EQ(opened->wait(20000), Win32Error::kSuccess);
    EXPECT_EQ(opened->terminate(), Win32Error::kSuccess);  // ended already
    EXPECT_FALSE(child.finish());                          // killed, not a clean end
    EXPECT_EQ(Process().terminate(), Win32Error::kInvalidHandle);
}

// Ends when the parent says so, after doing what SEMAPHORE_NAME asks: release one unit of it.
TEST(ProcessChild, EndsWhenTold) {
    // In an ordinary run there is no parent to send the lines this test reads.
    if (!quill::testing::is_child_process()) GTEST_SKIP() << "runs as a child process";
    std::optional<NamedSemaphore> units;
    // The name is optional: tests that only need a live process leave it out, and `units` then
    // stays empty. The parent may send "release" only if it passed a name, because that branch
    // dereferences `units`.
    if (const char* name = std::getenv("SEMAPHORE_NAME")) {
        auto opened = NamedSemaphore::create_or_open(name, 0, 1);
        ASSERT_TRUE(opened);
        units = std::move(*opened);
    }
    // An empty line ends the loop just as "end" does; other unknown lines are ignored.
    for (std::string line; (line = quill::testing::child_receive()) != "end" && !line.empty();) {
        if (line == "release") {
            ASSERT_TRUE(units->release(1));
        }
    }
}

TEST(WaitAny, FiresForASemaphoreUnitAndThenForTheProcessEnd) {
    auto units = NamedSemaphore::create_or_open(test_object_name("wait"), 0, 1);
    ASSERT_TRUE(units);
    quill::testing::ChildProcess child("ProcessChild.EndsWhenTold",
                                       {{"SEMAPHORE_NAME", test_object_name("wait")}});
    auto process = Process::open(static_cast<ProcessId>(child.pid()));
    ASSERT_TRUE(process);
    // The position in the set is what wait_any returns: 0 for the semaphore, 1 for the process.
    const Waitable set[] = {*units, *process};

    // The semaphore starts with no units and the child is still running, so neither object can
    // fire.
    EXPECT_EQ(wait_any(set, 30).error(), Win32Error::kWaitTimeout);
    child.send("release");
    auto fired = wait_any(set, 20000);
    ASSERT_TRUE(fired) << last_error_text();
    EXPECT_EQ(*fired, 0u);
    EXPECT_EQ(units->take(0), Win32Error::kWaitTimeout);  // the wait took the unit
    child.send("end");
    // With the unit already taken, index 0 is no longer signalled and the wait can get through to
    // the process at index 1.
    fired = wait_any(set, 20000);
    ASSERT_TRUE(fired);
    EXPECT_EQ(*fired, 1u);
    EXPECT_TRUE(child.finish());
}

TEST(WaitAny, FiresForTheEndOfAThread) {
    auto units = NamedSemaphore::create_or_open(test_object_name("wait"), 0, 1);
    ASSERT_TRUE(units);
    auto thread = Thread::start(
        [](void*) -> std::uint32_t {
            sleep_ms(20);
            return 0;
        },
        nullptr);
    ASSERT_TRUE(thread);
    const Waitable set[] = {*units, *thread};
    // Nobody releases a unit here, so only the thread at index 1 can end the wait.
    auto fired = wait_any(set, 20000);
    ASSERT_TRUE(fired);
    EXPECT_EQ(*fired, 1u);
    EXPECT_EQ(*wait_any(set, 0), 1u);  // an ended thread stays ended
}

TEST(ThreadWatch, SeesTheEndOfAThreadOfAnotherProcess) {
    const std::string name = test_object_name("wait");
    // Created before the child starts, because the child only opens the event by name and would
    // fail if it did not exist.
    auto finish = Event::create_or_open(name, EventReset::kManual, false);
    ASSERT_TRUE(finish);
    quill::testing::ChildProcess child("ProcessChild.RunsAThreadUntilTheEvent",
                                       {{"EVENT_NAME", name}});
    // Receiving blocks until the child has started its thread and sent the id, so the id is valid
    // by the time the watch opens.
    const auto thread = static_cast<ThreadId>(std::stoul(child.receive()));
    const auto process = static_cast<ProcessId>(child.pid());
    auto watch = ThreadWatch::open(process, thread);
    if (watch.error() == Win32Error::kNotSupported) GTEST_SKIP() << "no thread pidfds";
    ASSERT_TRUE(watch) << last_error_text();
    EXPECT_TRUE(watch->alive());
    EXPECT_EQ(watch->wait(30), Win32Error::kWaitTimeout);
    // Setting the event is what lets the watched thread return; until then the wait above had to
    // time out.
    ASSERT_EQ(finish->set(), Win32Error::kSuccess);
    EXPECT_EQ(watch->wait(20000), Win32Error::kSuccess);
    EXPECT_TRUE(Process::open(process)->alive());  // only the thread has ended

    // The calling thread exists but belongs to this process, not to the child, so the pair of ids
    // is refused.
    EXPECT_EQ(ThreadWatch::open(process, current_thread_id()).error(),
              Win32Error::kInvalidParameter);
    EXPECT_EQ(ThreadWatch::open(process, 0).error(), Win32Error::kInvalidParameter);
    child.send("end");
    EXPECT_TRUE(child.finish());
}

// Reports the id of a thread that ends once the event EVENT_NAME is set, and ends when told.
TEST(ProcessChild, RunsAThreadUntilTheEvent) {
    if (!quill::testing::is_child_process()) GTEST_SKIP() << "runs as a child process";
    auto finish = Event::open(std::getenv("EVENT_NAME"));
    ASSERT_TRUE(finish);
    auto thread = Thread::start(
        [](void* event) -> std::uint32_t {
            // The exit code carries the result of the wait to join(): 0 if the event was set, 1 if
            // the wait failed.
            return static_cast<Event*>(event)->wait(kInfinite) == Win32Error::kSuccess ? 0 : 1;
        },
        &*finish);
    ASSERT_TRUE(thread);
    quill::testing::child_send(std::to_string(thread->id()));
    // The thread uses `finish` through a pointer to this function's local, so it must be joined
    // before the function returns.
    EXPECT_EQ(*thread->join(), 0u);
    // Holds the process open after its thread has ended, which lets the parent see that the
    // process is still alive.
    quill::testing::child_receive();
}

TEST(WaitAny, LowestSignalledIndexFiresAndOnlyItIsConsumed) {
    auto first = NamedSemaphore::create_or_open(test_object_name("wait") + "1", 1, 1);
    auto second = NamedSemaphore::create_or_open(test_object_name("wait") + "2", 1, 1);
    ASSERT_TRUE(first && second);
    // The order is reversed on purpose: the index follows the place in the set, not the order of
    // creation.
    const Waitable set[] = {*second, *first};
    // Both semaphores hold one unit. The first wait takes only the unit at index 0, the second
    // finds the one left at index 1, and the third finds nothing. Had the first wait consumed both
    // units, the second would time out.
    EXPECT_EQ(*wait_any(set, 0), 0u);
    EXPECT_EQ(*wait_any(set, 0), 1u);
    EXPECT_EQ(wait_any(set, 0).error(), Win32Error::kWaitTimeout);
}

TEST(WaitAny, BadSetsAreRefused) {
    EXPECT_EQ(wait_any({}, 0).error(), Win32Error::kInvalidParameter);
    const NamedSemaphore closed;
    const Waitable with_closed[] = {closed};
    EXPECT_EQ(wait_any(with_closed, 0).error(), Win32Error::kInvalidHandle);
    auto units = NamedSemaphore::create_or_open(test_object_name("wait"), 0, 1);
    ASSERT_TRUE(units);
    // Every entry refers to the same open semaphore, so it is the count, one above the limit, that
    // gets the set refused.
    const std::vector<Waitable> too_many(kMaximumWaitObjects + 1, Waitable(*units));
    EXPECT_EQ(wait_any(too_many, 0).error(), Win32Error::kInvalidParameter);
}

TEST(WaitScale, ScalesProtocolWaitsOnlyWhenSet) {
    // The wait is multiplied by the scale: 5000 at 0.01 gives 50. At 0.0001 the product is 0.5,
    // but the result is 1, so a real wait does not turn into a mere poll. Zero and kInfinite pass
    // through unchanged, and an empty, negative or non-numeric scale is ignored. A huge product
    // stops at kInfinite - 1, so a finite wait stays finite.
    const struct {
        const char* scale;  // null: unset
        std::uint32_t wait, expected;
    } cases[] = {
        {nullptr, 5000, 5000},
        {"", 5000, 5000},
        {"0.01", 5000, 50},
        {"0.0001", 5000, 1},
        {"2", 5000, 10000},
        {"0.01", 0, 0},
        {"0.01", kInfinite, kInfinite},
        {"-1", 5000, 5000},
        {"fast", 5000, 5000},
        {"1e12", 5000, kInfinite - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale != nullptr ? c.scale : "unset");
        if (c.scale != nullptr) {
            setenv("QUILL_WAIT_SCALE", c.scale, 1);
        } else {
            unsetenv("QUILL_WAIT_SCALE");
        }
        // The variable changes between cases within one process, so scaled_wait has to notice the
        // new value on each call.
        EXPECT_EQ(scaled_wait(c.wait), c.expected);
    }
    // Leaves no scale behind for waits made later in this process.
    unsetenv("QUILL_WAIT_SCALE");
}

}  // namespace
}  // namespace platform
