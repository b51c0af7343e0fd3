// Copy on write and serials, self-assignment, the dither matrix, the shared counter block of
// live net renditions (also across a second process), and binding routines by name.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/mman.h>

#include <set>
#include <string>

#include "graphics/tests/recording_device.h"
#include "graphics/zt.h"
#include "platform/syscalls.h"
#include "testing/child_process.h"

namespace zt_test {
namespace {

// With one holder there is nobody to protect from the write, so the body is changed in place.
// ZEPHANE.count equals the last serial given out, which shows that each write took a new one.
TEST(CopyOnWrite, SoleHolderKeepsItsBodyAndRenewsTheSerialAtEachWrite) {
    ZT_Palette palette;
    const ZT_Palette_Data* body = palette.data();
    int serial = body->serial;
    for (int i = 0; i < 3; ++i) {
        palette.set_color(i, ZT_RGB32(1, 2, 3));
        EXPECT_EQ(palette.data(), body);
        EXPECT_GT(body->serial, serial);
        EXPECT_EQ(body->serial, ZEPHANE.count);
        serial = body->serial;
    }
}

TEST(CopyOnWrite, WriterOfASharedBodyGetsAFreshCloneAndTheOtherHolderNothing) {
    ZT_Palette first;
    first.set_color(5, ZT_RGB32(10, 20, 30));
    ZT_Palette second = first;
    // A plain pointer adds no use, so the count of 2 below comes from the two palettes alone. It
    // stays valid after the write because `first` still holds the body.
    const ZT_Palette_Data* shared = first.data();
    EXPECT_EQ(second.data(), shared);
    EXPECT_EQ(shared->refcount, 2);
    const int shared_serial = shared->serial;
    // Taken just before the write, so a clone that merely copied the old serial would fail the
    // comparison below.
    const int last_serial = ZEPHANE.count;

    second.set_color(6, ZT_RGB32(40, 50, 60));

    EXPECT_EQ(first.data(), shared);
    EXPECT_EQ(shared->serial, shared_serial);
    EXPECT_EQ(shared->refcount, 1);
    EXPECT_EQ(first.entry(6).use_count, 0);
    EXPECT_NE(second.data(), shared);
    EXPECT_GT(second.data()->serial, last_serial);
    EXPECT_EQ(second.data()->refcount, 1);
    EXPECT_EQ(second.entry(5).color, ZT_RGB32(10, 20, 30));  // the clone copied the entries
    EXPECT_EQ(second.entry(6).use_count, 1);
}

// The body has a single holder here. An assignment that released the old body before taking the
// new one would drop the count from 1 to 0 and destroy what it is about to keep.
TEST(CopyOnWrite, SelfAssignmentKeepsTheBodyAndItsCount) {
    ZT_Matrix matrix;
    matrix.scale(2, 2, 2);
    const ZT_Matrix_Data* body = matrix.data();
    ZT_Matrix& same = matrix;
    matrix = same;
    EXPECT_EQ(matrix.data(), body);
    EXPECT_EQ(body->refcount, 1);
    EXPECT_EQ(matrix.element(0, 0), 2.0f);

    ZT_Counted_Pointer<ZT_Matrix_Data> pointer(new ZT_Matrix_Data);
    const ZT_Counted_Pointer<ZT_Matrix_Data>& alias = pointer;
    pointer = alias;
    // Assigning the raw pointer already held must leave the count at 1 too, neither freeing the
    // object nor counting it twice.
    pointer = pointer.get();
    EXPECT_EQ(pointer->refcount, 1);
}

// The two checks in the loop leave only the steps 2, 6, 10 up to 254, which are (254 - 2) / 4 + 1
// = 64 values. Finding 64 different ones therefore means that none is absent.
TEST(SharedConstants, DitherMatrixHoldsEachThresholdOnce) {
    std::set<int> steps;
    for (std::uint16_t value : SHARED.dither) {
        EXPECT_EQ(value % 256, 0);
        EXPECT_EQ((value / 256 - 2) % 4, 0);
        steps.insert(value / 256);
    }
    EXPECT_EQ(steps.size(), 64u);
    EXPECT_EQ(SHARED.threshold(0, 0), 254 * 256);
    EXPECT_EQ(SHARED.threshold(7, 7), 170 * 256);
}

// ---- Allocation failure ----------------------------------------------------------------------

// Fails the `n`th allocation of a library object from now, for the scope.
class FailingAllocation {
  public:
    // Counting starts at 1: 1 fails the very next allocation, while 2 lets one succeed and fails
    // the one after it.
    explicit FailingAllocation(int n) { ZD_Allocation_Countdown = n; }
    // Disarms a countdown that was not reached, which would otherwise fail an allocation in later
    // code.
    ~FailingAllocation() { ZD_Allocation_Countdown = 0; }
};

TEST(AllocationFailure, AWriteWhoseCopyCannotBeMadeChangesNothing) {
    ZT_Palette first;
    first.set_color(1, ZT_RGB32(1, 1, 1));
    // Sharing the body is what makes the next write allocate; a sole holder would write in place
    // and never meet the failure.
    ZT_Palette second = first;
    {
        FailingAllocation fail(1);
        second.set_color(2, ZT_RGB32(2, 2, 2));
    }
    EXPECT_EQ(second.data(), first.data());
    EXPECT_EQ(first.data()->refcount, 2);
    EXPECT_EQ(second.entry(2).use_count, 0);
    {
        FailingAllocation fail(1);
        EXPECT_EQ(second.install(ZT_Color_Cube(0, 2, 2, 2)), 0);
    }
    EXPECT_EQ(second.cube(), nullptr);
    EXPECT_EQ(second.entry(0).use_count, 0);

    ZT_Matrix matrix;
    ZT_Matrix copy = matrix;
    {
        FailingAllocation fail(1);
        copy.translate(1.0f, 2.0f, 3.0f);
    }
    EXPECT_EQ(copy.data(), matrix.data());
    EXPECT_EQ(copy.element(3, 0), 0.0f);
}

// A copied rendition shares its net rendition, and through it the line rendition, so setting a
// line colour has to clone both. Failing either clone must leave the copy looking at the original
// line.
TEST(AllocationFailure, RenditionSettersDropTheWriteAtEitherLevel) {
    Recording recording;
    RecordingDevice device(recording);
    establish_window(device, 0, 0, 10, 10);
    ZT_Rendition rendition(&device);
    for (int failing = 1; failing <= 2; ++failing) {  // the net copy, then the line copy
        ZT_Rendition copy = rendition;
        {
            FailingAllocation fail(failing);
            copy.set_line_color_index(3);
        }
        EXPECT_EQ(&copy.line(), &rendition.line()) << failing;
        EXPECT_EQ(copy.line().color.index, -1) << failing;
        copy.set_line_color_index(4);  // and the next write succeeds
        EXPECT_EQ(copy.line().color.index, 4);
        EXPECT_EQ(rendition.line().color.index, -1);
    }
    const ZT_Palette palette;
    // Armed after the palette exists, so the allocation that fails is one made by find_mapper.
    FailingAllocation fail(1);
    EXPECT_EQ(device.find_mapper(palette, palette), nullptr);
}

// copy() reports a failed allocation by returning null, so its callers have to check the result.
TEST(AllocationFailure, CameraCopyIsNull) {
    const ZT_Camera_Data camera;
    FailingAllocation fail(1);
    EXPECT_EQ(camera.copy(), nullptr);
}

// ---- The shared counter block ----------------------------------------------------------------

int live_net_renditions() {
    return Counter_Block->counter(PERF_COUNTER_BLOCK::kLiveNetRenditions);
}

class CounterBlockTest : public ::testing::Test {
  protected:
    // `device` is constructed from `recording`, so `recording` must be declared first; members are
    // built in this order and destroyed in reverse.
    Recording recording;
    RecordingDevice device{recording};
};

TEST_F(CounterBlockTest, CountsLiveNetRenditionsIncludingClones) {
    ASSERT_NE(Counter_Block, nullptr);
    // The tests compare with a starting value, not with zero, because the block is shared and may
    // already hold a count.
    const int before = live_net_renditions();
    {
        ZT_Rendition first(&device);
        EXPECT_EQ(live_net_renditions(), before + 1);
        ZT_Rendition copy = first;  // shares the net rendition
        EXPECT_EQ(live_net_renditions(), before + 1);
        copy.set_line_color_index(3);  // clones it
        EXPECT_EQ(live_net_renditions(), before + 2);
    }
    EXPECT_EQ(live_net_renditions(), before);
    // Counter 0 is the live count checked above, so the loop starts at 1. The line after it asks
    // for an index one past the last counter, which must answer 0.
    for (int i = 1; i < PERF_COUNTER_BLOCK::kCounters; ++i) EXPECT_EQ(Counter_Block->counter(i), 0);
    EXPECT_EQ(Counter_Block->counter(PERF_COUNTER_BLOCK::kCounters), 0);
}

TEST_F(CounterBlockTest, WithoutTheBlockRenditionsCountNothing) {
    PERF_COUNTER_BLOCK* const block = Counter_Block;
    const int before = block->counter(0);
    // The rendition must be created, written and destroyed while the pointer is null. If it
    // outlived the inner scope, its destruction would lower a counter that its creation never
    // raised.
    Counter_Block = nullptr;
    {
        ZT_Rendition rendition(&device);
        rendition.set_face_color_index(1);
    }
    Counter_Block = block;
    EXPECT_EQ(live_net_renditions(), before);
}

// The child's half of the test below. It reports the count it finds after loading the library,
// then waits for the parent's message, so it is still running while the parent reads the block.
TEST(CounterBlockChild, LoadsTheLibrary) {
    if (!quill::testing::is_child_process()) GTEST_SKIP() << "runs as a child process";
    quill::testing::child_send(std::to_string(live_net_renditions()));
    quill::testing::child_receive();
}

TEST_F(CounterBlockTest, LoadingInASecondProcessResetsTheCounters) {
    // Makes the count nonzero first, so that the reset by the child can be seen.
    ZT_Rendition rendition(&device);
    ASSERT_GT(live_net_renditions(), 0);
    quill::testing::ChildProcess child("CounterBlockChild.LoadsTheLibrary", {});
    // Waiting for the report ensures that the child has finished loading before the parent looks
    // at the counters.
    EXPECT_EQ(child.receive(), "0");
    EXPECT_EQ(live_net_renditions(), 0);  // the same block, zeroed by the child's load
    child.send("done");
    EXPECT_TRUE(child.finish());
}

// Each case replaces one system call with a failing one that sets errno and returns that call's
// own failure value. For mmap this is MAP_FAILED, which is not null, yet the set-up must still
// return null.
TEST(CounterBlockSetUp, FailureLeavesNoBlockAndSaysWhichStepByTheError) {
    const struct {
        void (*fail)();
        const char* said;
    } cases[] = {
        {[] {
             platform::syscalls().shm_open = [](const char*, int, mode_t) {
                 errno = EACCES;
                 return -1;
             };
         },
         "Zephane: Could not Create Mapped Object for Counters\n"},
        {[] {
             platform::syscalls().mmap = [](void*, std::size_t, int, int, int, off_t) {
                 errno = ENOMEM;
                 return MAP_FAILED;
             };
         },
         "Zephane: Failed to Map View of File for Counters\n"},
    };
    for (const auto& c : cases) {
        c.fail();
        ::testing::internal::CaptureStderr();
        PERF_COUNTER_BLOCK* block = ZD_Set_Up_Counter_Block();
        const std::string output = ::testing::internal::GetCapturedStderr();
        // Restored in every round, so that the second case gets the real shm_open and can reach
        // the failing mmap.
        platform::restore_syscalls();
        EXPECT_EQ(block, nullptr);
        EXPECT_EQ(output, c.said);
    }
}

// ---- Routines by name ------------------------------------------------------------------------

TEST(DynamicRoutine, FindsARoutineOfALoadedLibrary) {
    ZT_Dynamic_Routine routine = ZD_Load_Dynamic_Routine("libm.so.6", "cos");
    ASSERT_NE(routine, nullptr);
    // The routine comes back as a general function pointer and must be cast to its true signature
    // before the call; cos(0) is 1.
    EXPECT_EQ(reinterpret_cast<double (*)(double)>(routine)(0.0), 1.0);
}

// These are globals because the replacements below are lambdas without captures, which cannot
// reach a test's local variables.
int load_attempts = 0;
int unloads = 0;

TEST(DynamicRoutine, MissingLibraryIsTriedTwiceAndMissingRoutineUnloads) {
    load_attempts = unloads = 0;
    // Both replacements count the call and pass it on, so loading behaves as usual.
    platform::syscalls().dlopen = [](const char* name, int flags) {
        ++load_attempts;
        return ::dlopen(name, flags);
    };
    platform::syscalls().dlclose = [](void* library) {
        ++unloads;
        return ::dlclose(library);
    };
    EXPECT_EQ(ZD_Load_Dynamic_Routine("libzt-no-such-library.so", "cos"), nullptr);
    EXPECT_EQ(load_attempts, 2);
    EXPECT_EQ(ZD_Load_Dynamic_Routine("libm.so.6", "no_such_routine"), nullptr);
    // The missing library took two attempts and libm.so.6 opens at the first, giving 2 + 1 = 3.
    // Only libm.so.6 was opened, so there is one unload.
    EXPECT_EQ(load_attempts, 3);
    EXPECT_EQ(unloads, 1);
    platform::restore_syscalls();
}

}  // namespace
}  // namespace zt_test
