// Threads, per-thread slots, atomic counters and the program lock.
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/atomic_counter.h"
#include "platform/program_lock.h"
#include "platform/thread_slots.h"

namespace platform {
namespace {

// Starts threads from plain functions and checks their exit codes, their per-thread slots, the
// atomic counters and the recursive program lock. The thread functions capture nothing and get
// their data through one void pointer, so what it points to is declared outside the thread and
// kept until the thread has been joined or has signalled. Results come back through that data or
// the exit code. The slot tests share a fixture that holds one slot index, taken from a table of
// limited size that the whole process shares.
TEST(Thread, RunsTheFunctionAndReturnsItsExitCode) {
    struct Seen {
        int argument = 0;
        ThreadId id = 0;
    } seen;
    auto thread = Thread::start(
        [](void* raw) -> std::uint32_t {
            auto* seen = static_cast<Seen*>(raw);
            seen->argument = 1;
            seen->id = current_thread_id();
            // Wider than one byte, so a cut-down exit code would be noticed.
            return 0xC0FFEEu;
        },
        &seen);
    ASSERT_TRUE(thread);
    EXPECT_NE(thread->id(), current_thread_id());
    EXPECT_EQ(*thread->join(), 0xC0FFEEu);
    // The thread wrote seen without a lock; the join above orders those writes before these reads.
    EXPECT_EQ(seen.argument, 1);
    EXPECT_EQ(seen.id, thread->id());
    // Joining uses the handle up, so a second join is refused instead of waiting.
    EXPECT_FALSE(thread->joinable());
    EXPECT_EQ(thread->join().error(), Win32Error::kInvalidHandle);
}

TEST(Thread, DetachedThreadRunsOn) {
    // Declared outside the inner block, because the detached thread may still use it after its
    // handle is gone.
    std::atomic<int> done{0};
    {
        auto thread = Thread::start(
            [](void* raw) -> std::uint32_t {
                static_cast<std::atomic<int>*>(raw)->store(1);
                static_cast<std::atomic<int>*>(raw)->notify_one();
                return 0;
            },
            &done);
        ASSERT_TRUE(thread);
        EXPECT_EQ(thread->detach(), Win32Error::kSuccess);
        EXPECT_EQ(thread->detach(), Win32Error::kInvalidHandle);
    }
    // Waits for as long as the value is 0 and returns at once if the thread has already stored 1.
    done.wait(0);
    EXPECT_EQ(done.load(), 1);
}

// Allocates a slot for one test and frees it again.
class ThreadSlotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto allocated = allocate_thread_slot();
        ASSERT_TRUE(allocated);
        slot_ = *allocated;
    }
    // The result is ignored. After ReallocatedSlotStartsNull this frees the slot allocated the
    // second time, which has the same index.
    void TearDown() override { free_thread_slot(slot_); }
    std::uint32_t slot_ = 0;
};

TEST_F(ThreadSlotTest, ValuesAreDistinctPerThread) {
    int mine = 1;
    // Null is also what a bad index gives, so the last error tells the two apart: kSuccess here,
    // kInvalidParameter for a slot that is not allocated.
    EXPECT_EQ(thread_slot_value(slot_), nullptr);
    EXPECT_EQ(last_error(), Win32Error::kSuccess);
    ASSERT_EQ(set_thread_slot_value(slot_, &mine), Win32Error::kSuccess);

    std::vector<Thread> threads;
    struct Work {
        std::uint32_t slot;
        int value;
        bool fresh_was_null = false;
        bool kept = false;
    };
    // Sized once up front: the threads keep pointers to the elements, which would dangle if the
    // vector grew.
    std::vector<Work> work(4);
    for (int i = 0; i < 4; ++i) {
        work[i] = Work{slot_, i + 10};
        auto thread = Thread::start(
            [](void* raw) -> std::uint32_t {
                auto* w = static_cast<Work*>(raw);
                w->fresh_was_null = thread_slot_value(w->slot) == nullptr;
                set_thread_slot_value(w->slot, &w->value);
                // Repeated reads give the other threads time to store their own values in the same
                // slot. One wrong read ends the thread with exit code 1 and leaves kept false.
                for (int round = 0; round < 1000; ++round) {
                    if (thread_slot_value(w->slot) != &w->value) return 1;
                }
                w->kept = true;
                return 0;
            },
            &work[i]);
        ASSERT_TRUE(thread);
        threads.push_back(std::move(*thread));
    }
    for (Thread& thread : threads) EXPECT_EQ(*thread.join(), 0u);
    for (const Work& w : work) {
        EXPECT_TRUE(w.fresh_was_null);
        EXPECT_TRUE(w.kept);
    }
    // Four threads have stored under the same index, and this thread's value is still its own.
    EXPECT_EQ(thread_slot_value(slot_), &mine);
}

TEST_F(ThreadSlotTest, ReallocatedSlotStartsNull) {
    int value = 1;
    ASSERT_EQ(set_thread_slot_value(slot_, &value), Win32Error::kSuccess);
    ASSERT_EQ(free_thread_slot(slot_), Win32Error::kSuccess);
    // After the free, reading, writing and freeing again are all refused with the same error.
    EXPECT_EQ(thread_slot_value(slot_), nullptr);
    EXPECT_EQ(last_error(), Win32Error::kInvalidParameter);
    EXPECT_EQ(set_thread_slot_value(slot_, &value), Win32Error::kInvalidParameter);
    EXPECT_EQ(free_thread_slot(slot_), Win32Error::kInvalidParameter);

    auto again = allocate_thread_slot();
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, slot_);  // the lowest free index comes back
    // The address stored before the free must not show through in the new allocation.
    EXPECT_EQ(thread_slot_value(slot_), nullptr);
}

TEST_F(ThreadSlotTest, IndexesRunOut) {
    std::vector<std::uint32_t> taken;
    for (;;) {
        auto slot = allocate_thread_slot();
        if (!slot) {
            EXPECT_EQ(slot.error(), Win32Error::kNoMoreItems);
            break;
        }
        taken.push_back(*slot);
    }
    EXPECT_EQ(taken.size() + 1, kThreadSlotCount);  // the fixture holds one
    // Given back because the table belongs to the process; later tests would otherwise find no
    // free slot.
    for (std::uint32_t slot : taken) free_thread_slot(slot);
    // Valid indexes end at kThreadSlotCount - 1, so the count itself is the first one out of
    // range.
    EXPECT_EQ(thread_slot_value(kThreadSlotCount), nullptr);
    EXPECT_EQ(last_error(), Win32Error::kInvalidParameter);
}

TEST(AtomicCounter, CountsUnderContention) {
    std::int32_t counter = 0;
    constexpr int kThreads = 8, kRounds = 20000;
    std::vector<Thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        auto thread = Thread::start(
            [](void* raw) -> std::uint32_t {
                auto& counter = *static_cast<std::int32_t*>(raw);
                for (int round = 0; round < kRounds; ++round) {
                    // Two steps up and one down leave +1 a round, so 8 threads with 20000 rounds
                    // each must end at 160000. A single lost update would change the total.
                    atomic_increment(counter);
                    atomic_increment(counter);
                    atomic_decrement(counter);
                }
                return 0;
            },
            &counter);
        ASSERT_TRUE(thread);
        threads.push_back(std::move(*thread));
    }
    for (Thread& thread : threads) EXPECT_TRUE(thread.join());
    EXPECT_EQ(atomic_load(counter), kThreads * kRounds);
}

TEST(AtomicCounter, ReturnsNewAndPreviousValues) {
    std::int32_t counter = 5;
    EXPECT_EQ(atomic_increment(counter), 6);
    EXPECT_EQ(atomic_decrement(counter), 5);
    // The new value comes before the expected one, and the value found is returned either way. The
    // counter holds 5, so expecting 4 changes nothing, while expecting 5 stores 9.
    EXPECT_EQ(atomic_compare_exchange(counter, 9, 4), 5);  // not 4: unchanged
    EXPECT_EQ(counter, 5);
    EXPECT_EQ(atomic_compare_exchange(counter, 9, 5), 5);
    EXPECT_EQ(counter, 9);
    EXPECT_EQ(atomic_exchange(counter, 1), 9);
    EXPECT_EQ(counter, 1);
}

TEST(ProgramLock, IsRecursiveAndExcludesOtherThreads) {
    std::int32_t inside = 0;  // threads inside the lock at once
    bool overlapped = false;
    {
        // With a lock that is not recursive the second guard would block its own thread for good,
        // and the test would hang here.
        const ProgramLockGuard outer;
        const ProgramLockGuard inner;  // the same thread enters again
    }
    std::vector<Thread> threads;
    struct Shared {
        std::int32_t* inside;
        bool* overlapped;
    } shared{&inside, &overlapped};
    for (int i = 0; i < 4; ++i) {
        auto thread = Thread::start(
            [](void* raw) -> std::uint32_t {
                auto* shared = static_cast<Shared*>(raw);
                for (int round = 0; round < 2000; ++round) {
                    // Held until the end of the round, so the decrement below still happens under
                    // the lock.
                    const ProgramLockGuard hold;
                    // The increment returns the new value: 1 means this thread is alone inside,
                    // anything else that another one has got in as well.
                    if (atomic_increment(*shared->inside) != 1) *shared->overlapped = true;
                    atomic_decrement(*shared->inside);
                }
                return 0;
            },
            &shared);
        ASSERT_TRUE(thread);
        threads.push_back(std::move(*thread));
    }
    for (Thread& thread : threads) EXPECT_TRUE(thread.join());
    EXPECT_FALSE(overlapped);
}

}  // namespace
}  // namespace platform
