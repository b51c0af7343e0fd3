// Named semaphores and events: create-or-open with the existed flag, maximum counts, the
// existence rule across processes (openers keep an object, a killed holder's object is stale),
// events of both kinds across processes, and namespaces kept apart.
#include <gtest/gtest.h>
#include <linux/futex.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/event.h"
#include "platform/named_semaphore.h"
#include "platform/syscalls.h"
#include "platform/tests/test_object_name.h"
#include "testing/child_process.h"

namespace platform {
namespace {

// Checks that named semaphores and events act as one object for several handles, within a process
// and across processes. This helper opens a semaphore for the tests; on failure it records the
// error and returns an empty handle, so the test can go on. The process tests start a SyncChild
// test as a child, pass it the object name in SYNC_NAME and take turns with it by messages. Two
// tests put a recording function into the futex entry of the syscalls() table, which is shared by
// the whole process, and call restore_syscalls afterwards.
NamedSemaphore semaphore(const std::string& name, std::uint32_t initial, std::uint32_t maximum) {
    auto made = NamedSemaphore::create_or_open(name, initial, maximum);
    EXPECT_TRUE(made) << last_error_text();
    return made ? std::move(*made) : NamedSemaphore{};
}

TEST(NamedSemaphore, SecondHandleOpensTheSameSemaphore) {
    const std::string name = test_object_name("sync", ".sys.sem");
    NamedSemaphore first = semaphore(name, 0, 3);
    EXPECT_FALSE(first.existed());
    EXPECT_EQ(last_error(), Win32Error::kSuccess);
    NamedSemaphore second = semaphore(name, 2, 9);  // initial and maximum of an opener: ignored
    EXPECT_TRUE(second.existed());
    EXPECT_EQ(last_error(), Win32Error::kAlreadyExists);
    EXPECT_EQ(second.maximum(), 3u);

    // There is no unit to take, so the initial count of 2 given by the second opener added
    // nothing.
    EXPECT_EQ(second.take(0), Win32Error::kWaitTimeout);
    // release returns the count from before it, here 0. Its two units are then taken one through
    // each handle, and the next take finds none.
    EXPECT_EQ(*first.release(2), 0u);
    EXPECT_EQ(second.take(0), Win32Error::kSuccess);
    EXPECT_EQ(first.take(0), Win32Error::kSuccess);
    EXPECT_EQ(second.take(0), Win32Error::kWaitTimeout);
}

TEST(NamedSemaphore, ReleaseBeyondTheMaximumChangesNothing) {
    // units_after is what must be left whether or not the release was accepted: 200 + 55 reaches
    // the maximum of 255 exactly and passes, while 1 + 255 goes over it and leaves the 1 unit
    // alone.
    struct Case {
        std::uint32_t maximum, initial, release;
        Win32Error expected;
        std::uint32_t units_after;
    } cases[] = {
        {1, 0, 1, Win32Error::kSuccess, 1},
        {1, 1, 1, Win32Error::kTooManyPosts, 1},
        {255, 0, 255, Win32Error::kSuccess, 255},
        {255, 1, 255, Win32Error::kTooManyPosts, 1},
        {255, 200, 55, Win32Error::kSuccess, 255},
        {5, 2, 0, Win32Error::kInvalidParameter, 2},
        {5, 0, 0xFFFFFFFFu, Win32Error::kTooManyPosts, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.maximum) + "/" + std::to_string(c.initial) + "+" +
                     std::to_string(c.release));
        // Cases with the same maximum share a name, such as the three with 255. That works because
        // the handle closes at the end of each round and frees the name; an object still open
        // would keep its old count and ignore c.initial.
        NamedSemaphore units =
            semaphore(test_object_name("sync", std::to_string(c.maximum)), c.initial, c.maximum);
        auto before = units.release(c.release);
        // error() is compared for accepted releases too, where it reads kSuccess.
        EXPECT_EQ(before.error(), c.expected);
        if (before) {
            EXPECT_EQ(*before, c.initial);
        }
        // The count is found by taking units without waiting until none is left.
        std::uint32_t counted = 0;
        while (units.take(0) == Win32Error::kSuccess) ++counted;
        EXPECT_EQ(counted, c.units_after);
    }
}

TEST(NamedSemaphore, BadArgumentsAreRefused) {
    EXPECT_EQ(NamedSemaphore::create_or_open(test_object_name("sync"), 0, 0).error(),
              Win32Error::kInvalidParameter);
    EXPECT_EQ(NamedSemaphore::create_or_open(test_object_name("sync"), 2, 1).error(),
              Win32Error::kInvalidParameter);
    EXPECT_EQ(NamedSemaphore::create_or_open("", 0, 1).error(), Win32Error::kInvalidName);
    // A default-made handle refers to no object, and its calls report that as an error. The
    // semaphore helper returns the same kind of handle when opening fails.
    NamedSemaphore closed;
    EXPECT_EQ(closed.take(0), Win32Error::kInvalidHandle);
    EXPECT_EQ(closed.release(1).error(), Win32Error::kInvalidHandle);
}

TEST(NamedSemaphore, NameOfAnEventIsRefused) {
    // The event stays open during the second call, so its name is in use when the semaphore asks
    // for it. Both kinds draw on one set of names.
    auto event = Event::create_or_open(test_object_name("sync"), EventReset::kAuto, false);
    ASSERT_TRUE(event);
    EXPECT_EQ(NamedSemaphore::create_or_open(test_object_name("sync"), 0, 1).error(),
              Win32Error::kInvalidHandle);
}

// The futex sleeps of a test, recorded on their way to the real call: the time each was limited
// to, in nanoseconds (-1 for none).
std::vector<long long> futex_sleeps;

TEST(NamedSemaphore, TakeWaitsForItsTimeOut) {
    NamedSemaphore units = semaphore(test_object_name("sync"), 0, 1);
    futex_sleeps.clear();
    // Read before the entry is replaced, or the replacement would end up calling itself. It is
    // static because the replacement is stored as a plain function and so cannot capture a local
    // variable.
    static const auto real_futex = syscalls().futex;
    syscalls().futex = [](std::uint32_t* word, int operation, std::uint32_t value,
                          const struct timespec* timeout) {
        // The mask strips flag bits such as the one for private futexes, so that just the command
        // is compared.
        if ((operation & FUTEX_CMD_MASK) == FUTEX_WAIT) {
            // Without a time limit -1 is recorded, which fails the check for a positive limit
            // below.
            futex_sleeps.push_back(
                timeout == nullptr ? -1 : timeout->tv_sec * 1000000000LL + timeout->tv_nsec);
        }
        return real_futex(word, operation, value, timeout);
    };
    const Win32Error taken = units.take(60);
    // Put back before the checks, so that a failing ASSERT cannot leave the recorder in place for
    // later tests.
    restore_syscalls();
    EXPECT_EQ(taken, Win32Error::kWaitTimeout);
    // It slept on the semaphore until the kernel ended the sleep, each time for no longer than
    // what was left of the 60 ms.
    ASSERT_FALSE(futex_sleeps.empty()) << "gave up without waiting";
    // More than one sleep is allowed, since a futex wait may end early. 60 ms are 60,000,000 ns,
    // the upper limit for each of them.
    for (const long long limit : futex_sleeps) {
        EXPECT_GT(limit, 0);
        EXPECT_LE(limit, 60000000);
    }
}

// The futex calls of a test, counted on their way to the real call, from any thread.
std::atomic<int> futex_waits{0}, futex_wakes{0};

// Zeroes both counters and then routes futex calls through a counting function that passes them
// on. The counters are atomic because the waiting thread and the test's own thread both reach it.
// The caller has to run restore_syscalls when done.
void count_futex_calls() {
    futex_waits = 0;
    futex_wakes = 0;
    static const auto real_futex = syscalls().futex;
    syscalls().futex = [](std::uint32_t* word, int operation, std::uint32_t value,
                          const struct timespec* timeout) {
        const int command = operation & FUTEX_CMD_MASK;
        if (command == FUTEX_WAIT) ++futex_waits;
        if (command == FUTEX_WAKE) ++futex_wakes;
        return real_futex(word, operation, value, timeout);
    };
}

TEST(NamedSemaphore, ReleaseWakesOnlyWhenAWaitSleeps) {
    const std::string name = test_object_name("sync");
    NamedSemaphore releaser = semaphore(name, 0, 1);
    NamedSemaphore taker = semaphore(name, 0, 1);
    // Counting starts once both handles are open, so whatever opening does is not counted.
    count_futex_calls();
    ASSERT_TRUE(releaser.release(1));
    EXPECT_EQ(futex_wakes, 0) << "a release with no sleeper called the kernel";
    EXPECT_EQ(taker.take(0), Win32Error::kSuccess);

    Win32Error taken = Win32Error::kInvalidHandle;
    // An endless wait needs a thread of its own. taken is read only after the join, so it needs no
    // lock.
    std::thread waiter([&] { taken = taker.take(kInfinite); });
    // Without a deadline this loop would spin for ever if the taker never reached the kernel. The
    // counter rises just before the real call, so a non-zero value says the taker has got that
    // far, not that it is already asleep.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (futex_waits == 0 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(futex_waits, 0) << "the wait never slept";
    ASSERT_TRUE(releaser.release(1));
    waiter.join();
    EXPECT_EQ(taken, Win32Error::kSuccess);
    // Exactly one wake: the release before the thread started made none, and this one had a single
    // sleeper.
    EXPECT_EQ(futex_wakes, 1);

    // The woken wait no longer counts as a sleeper.
    ASSERT_TRUE(releaser.release(1));
    restore_syscalls();
    EXPECT_EQ(futex_wakes, 1);
    EXPECT_EQ(taker.take(0), Win32Error::kSuccess);
}

TEST(NamedSemaphore, ClosingTheLastHandleFreesTheName) {
    const std::string name = test_object_name("sync");
    {
        NamedSemaphore first = semaphore(name, 1, 1);
        NamedSemaphore second = semaphore(name, 0, 1);
        // Assigning an empty handle closes the one held in first. The temporary on the next line
        // opens the semaphore once more and closes it at the end of its statement, so second alone
        // holds it when the block ends.
        first = NamedSemaphore{};  // one handle remains
        EXPECT_TRUE(semaphore(name, 0, 1).existed());
    }
    // The old semaphore still had its one unit when it was closed. A new one with an initial count
    // of 0 must not show it.
    NamedSemaphore fresh = semaphore(name, 0, 1);
    EXPECT_FALSE(fresh.existed());
    EXPECT_EQ(fresh.take(0), Win32Error::kWaitTimeout);  // not the old unit
}

TEST(Event, AutoResetLetsOneWaitThroughManualResetEvery) {
    // The automatic event starts out set, so the first wait succeeds at once and resets it, and
    // the second times out.
    auto automatic = Event::create_or_open(test_object_name("sync", "a"), EventReset::kAuto, true);
    auto manual = Event::create_or_open(test_object_name("sync", "m"), EventReset::kManual, false);
    ASSERT_TRUE(automatic && manual);
    EXPECT_EQ(automatic->wait(0), Win32Error::kSuccess);
    EXPECT_EQ(automatic->wait(0), Win32Error::kWaitTimeout);
    EXPECT_EQ(manual->wait(0), Win32Error::kWaitTimeout);
    // Once set, a manual event lets both waits through and stays set until reset is called.
    ASSERT_EQ(manual->set(), Win32Error::kSuccess);
    EXPECT_EQ(manual->wait(0), Win32Error::kSuccess);
    EXPECT_EQ(manual->wait(0), Win32Error::kSuccess);
    ASSERT_EQ(manual->reset(), Win32Error::kSuccess);
    EXPECT_EQ(manual->wait(0), Win32Error::kWaitTimeout);
    EXPECT_EQ(Event::open(test_object_name("sync", "none")).error(), Win32Error::kFileNotFound);
    // The opener does not state a kind, so it must come from the object itself.
    EXPECT_TRUE(Event::open(test_object_name("sync", "m"))->manual_reset());
}

// Two processes: the existence rule and events.
class SyncProcessTest : public ::testing::Test {
  protected:
    const std::string name_ = test_object_name("sync");
};

TEST_F(SyncProcessTest, OpenersKeepASemaphoreWhoseCreatorDied) {
    quill::testing::ChildProcess child("SyncChild.HoldsASemaphore", {{"SYNC_NAME", name_}});
    // The child sends this after releasing its unit, so from here on the semaphore exists and
    // holds one.
    ASSERT_EQ(child.receive(), "new");
    // Opened before the kill: this handle is what keeps the object in existence.
    NamedSemaphore opened = semaphore(name_, 0, 5);
    EXPECT_TRUE(opened.existed());
    // SIGKILL cannot be caught, so the child closes nothing on its way out. finish then reports
    // false, as expected for a killed process.
    kill(child.pid(), SIGKILL);
    EXPECT_FALSE(child.finish());
    NamedSemaphore again = semaphore(name_, 0, 5);
    EXPECT_TRUE(again.existed());                    // this process still holds it
    EXPECT_EQ(again.take(0), Win32Error::kSuccess);  // the unit the child released
}

TEST_F(SyncProcessTest, KilledHolderLeavesAStaleSemaphoreThatIsMadeAgain) {
    quill::testing::ChildProcess child("SyncChild.HoldsASemaphore", {{"SYNC_NAME", name_}});
    ASSERT_EQ(child.receive(), "new");
    kill(child.pid(), SIGKILL);
    EXPECT_FALSE(child.finish());
    // Nobody but the killed child had the semaphore open, so the name counts as free. existed() is
    // false and the unit the child had released is gone.
    NamedSemaphore fresh = semaphore(name_, 0, 5);
    EXPECT_FALSE(fresh.existed());
    EXPECT_EQ(fresh.take(0), Win32Error::kWaitTimeout);
}

// Creates the semaphore SYNC_NAME with one unit released, says whether it was new, and waits
// to be killed (or for the parent to go).
TEST(SyncChild, HoldsASemaphore) {
    if (!quill::testing::is_child_process()) GTEST_SKIP() << "runs as a child process";
    auto units = NamedSemaphore::create_or_open(std::getenv("SYNC_NAME"), 0, 5);
    ASSERT_TRUE(units);
    ASSERT_TRUE(units->release(1));
    // Sent after the release, since the parent relies on the unit being there once it has read
    // this.
    quill::testing::child_send(units->existed() ? "existed" : "new");
    // Blocks here so that units stays open. The content of the message does not matter, only that
    // one arrives or the parent goes.
    quill::testing::child_receive();
}

TEST_F(SyncProcessTest, EventsOfBothKindsWorkAcrossProcesses) {
    // Both events must exist before the child starts, because the child uses Event::open, which
    // fails for a name not in use.
    auto automatic = Event::create_or_open(name_ + "a", EventReset::kAuto, false);
    auto manual = Event::create_or_open(name_ + "m", EventReset::kManual, false);
    ASSERT_TRUE(automatic && manual);
    quill::testing::ChildProcess child("SyncChild.WaitsForEvents", {{"SYNC_NAME", name_}});
    ASSERT_EQ(child.receive(), "open");
    ASSERT_EQ(automatic->set(), Win32Error::kSuccess);
    EXPECT_EQ(child.receive(), "auto once");
    // Checked after the child's report, so the child has already finished both of its waits on
    // this event.
    EXPECT_EQ(automatic->wait(0), Win32Error::kWaitTimeout);  // the child's wait reset it
    ASSERT_EQ(manual->set(), Win32Error::kSuccess);
    EXPECT_EQ(child.receive(), "manual twice");
    EXPECT_EQ(manual->wait(0), Win32Error::kSuccess);  // still set
    EXPECT_TRUE(child.finish());
}

// Opens the two events of SYNC_NAME and reports how its waits on them went.
TEST(SyncChild, WaitsForEvents) {
    if (!quill::testing::is_child_process()) GTEST_SKIP() << "runs as a child process";
    const std::string name = std::getenv("SYNC_NAME");
    auto automatic = Event::open(name + "a");
    auto manual = Event::open(name + "m");
    ASSERT_TRUE(automatic && manual);
    quill::testing::child_send("open");
    // The limit of 20 seconds keeps the child from hanging if the parent fails before it sets the
    // event.
    ASSERT_EQ(automatic->wait(20000), Win32Error::kSuccess);
    // The parent sets the event once, so a second success here would mean that the first wait had
    // not reset it.
    quill::testing::child_send(automatic->wait(0) == Win32Error::kWaitTimeout ? "auto once"
                                                                              : "auto twice");
    ASSERT_EQ(manual->wait(20000), Win32Error::kSuccess);
    quill::testing::child_send(manual->wait(0) == Win32Error::kSuccess ? "manual twice"
                                                                       : "manual once");
}

TEST_F(SyncProcessTest, NamespacesKeepParallelRunsApart) {
    const std::string pid = std::to_string(getpid());
    // Both children get the same object name and differ in namespace alone. The process id keeps
    // those namespaces apart from another run of this test at the same time.
    quill::testing::ChildProcess one("SyncChild.HoldsASemaphore",
                                     {{"SYNC_NAME", name_}, {"QUILL_NAMESPACE", "ns-one-" + pid}});
    quill::testing::ChildProcess two("SyncChild.HoldsASemaphore",
                                     {{"SYNC_NAME", name_}, {"QUILL_NAMESPACE", "ns-two-" + pid}});
    // Each child holds its semaphore until it gets a message, so both exist at once and both were
    // still new.
    EXPECT_EQ(one.receive(), "new");
    EXPECT_EQ(two.receive(), "new");
    EXPECT_FALSE(semaphore(name_, 0, 5).existed());  // this run's own namespace
    one.send("end");
    two.send("end");
    EXPECT_TRUE(one.finish());
    EXPECT_TRUE(two.finish());
}

}  // namespace
}  // namespace platform
