// Scenarios run under the fault loop: whichever call fails, once or from then on, each ends in a
// clean error (returned, and the same as the last error, with a text) or in success, leaves no
// descriptor, shared mapping or named object behind, and every call the scenario's services
// make through the table was failed at least once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/directory_search.h"
#include "platform/event.h"
#include "platform/file.h"
#include "platform/file_lock.h"
#include "platform/named_semaphore.h"
#include "platform/shared_memory.h"
#include "platform/wait.h"
#include "testing/fault_loop_checks.h"
#include "testing/temp_dir.h"

namespace platform {
namespace {

// Writes, reads back, locks, sizes, truncates, renames, lists and deletes one file.
Win32Error file_scenario(const std::string& dir) {
    auto file = File::open(dir + "\\Data.bin", FileAccess::kReadWrite, Disposition::kCreateAlways);
    if (!file) return file.error();
    if (auto written = file->write("0123456789", 10); !written) return written.error();
    if (auto position = file->seek(2, SeekOrigin::kBegin); !position) return position.error();
    char buffer[8];
    auto got = file->read(buffer, sizeof buffer);
    if (!got) return got.error();
    EXPECT_EQ(std::string(buffer, *got), "23456789");
    if (auto error = try_lock_range(*file, 1000000, 2); error != Win32Error::kSuccess) return error;
    if (auto size = file->size(); !size) return size.error();
    if (auto time = file->last_write_time(); !time) return time.error();
    if (auto error = file->truncate(4); error != Win32Error::kSuccess) return error;
    if (auto error = unlock_range(*file, 1000000, 2); error != Win32Error::kSuccess) return error;
    if (auto error = file->close(); error != Win32Error::kSuccess) return error;
    if (auto attributes = file_attributes(dir + "/DATA.BIN"); !attributes) {
        return attributes.error();
    }
    if (auto error = move_file(dir + "/data.bin", dir + "/Moved.bin");
        error != Win32Error::kSuccess) {
        return error;
    }
    if (auto listing = find_files(dir + "/*.BIN"); !listing) return listing.error();
    return delete_file(dir + "/moved.BIN");
}

// Creates a shared object, opens it a second time and checks the data crosses.
Win32Error shared_memory_scenario(const std::string& name) {
    auto first = SharedMemory::create_or_open(name, 4096);
    if (!first) return first.error();
    std::memcpy(first->data(), "seen", 5);
    auto second = SharedMemory::create_or_open(name, 4096);
    if (!second) return second.error();
    EXPECT_STREQ(static_cast<const char*>(second->data()), "seen");
    if (auto error = second->unmap(); error != Win32Error::kSuccess) return error;
    return SharedMemory::remove(name);
}

// Creates a semaphore and an event, opens the semaphore again, and passes a unit and a set
// through a wait on both.
Win32Error sync_scenario(const std::string& name) {
    auto units = NamedSemaphore::create_or_open(name + ".sem", 0, 2);
    if (!units) return units.error();
    auto again = NamedSemaphore::create_or_open(name + ".sem", 0, 2);
    if (!again) return again.error();
    EXPECT_TRUE(again->existed());
    auto event = Event::create_or_open(name + ".evt", EventReset::kAuto, false);
    if (!event) return event.error();
    if (auto released = units->release(1); !released) return released.error();
    const Waitable both[] = {*event, *again};
    auto fired = wait_any(both, 1000);
    if (!fired) return fired.error();
    EXPECT_EQ(*fired, 1u);
    if (auto error = event->set(); error != Win32Error::kSuccess) return error;
    return event->wait(1000);
}

void expect_clean(Win32Error outcome) {
    if (outcome == Win32Error::kSuccess) return;
    EXPECT_EQ(error_name(last_error()), error_name(outcome));
    EXPECT_FALSE(last_error_text().empty());
}

// Runs `scenario` with each of its calls failing (errno `errno_value`), once only and from then
// on; checks that every outcome is clean, then runs `after` (a clean-up of what the run was
// allowed to leave, or a check) and checks that nothing else of the system was left.
template <class Scenario, class After>
quill::testing::FaultReport fail_every_call(int errno_value, Scenario scenario, After after) {
    return quill::testing::fail_every_call_leaving_nothing(
        errno_value, scenario, [&](Win32Error outcome) {
            SCOPED_TRACE("giving " + error_name(outcome));
            expect_clean(outcome);
            after();
        });
}

class FaultLoopTest : public quill::testing::TempDirTest {
  protected:
    void empty_directory() {
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            std::filesystem::remove_all(entry.path());
        }
    }
};

TEST_F(FaultLoopTest, FileScenarioFailsCleanlyAtEveryCall) {
    const auto report = fail_every_call(
        EIO, [&] { return file_scenario(dir_.path()); }, [&] { empty_directory(); });
    EXPECT_GE(report.faulted_runs, 30);  // every call of the scenario was failed, both ways
    quill::testing::expect_failed(
        report, {"open", "write", "lseek", "read", "fcntl_lock", "fstat", "ftruncate", "close",
                 "rename", "opendir", "readdir", "unlink"});
}

TEST_F(FaultLoopTest, SharedMemoryScenarioFailsCleanlyAtEveryCall) {
    const std::string name = "fault-loop-" + std::to_string(getpid()) + ".shm";
    const auto report = fail_every_call(
        ENOMEM, [&] { return shared_memory_scenario(name); }, [&] { SharedMemory::remove(name); });
    quill::testing::expect_failed(
        report, {"shm_open", "fstat", "ftruncate", "mmap", "munmap", "close", "shm_unlink"});
}

TEST_F(FaultLoopTest, SyncScenarioFailsCleanlyAndLeavesNoObjectBehind) {
    const std::string name = "fault-loop-" + std::to_string(getpid());
    const auto report = fail_every_call(
        EIO, [&] { return sync_scenario(name); },
        [&] {
            // A name whose removal was failed may stay, but no live object: each opens as new
            // (and goes with the fresh handle).
            auto units = NamedSemaphore::create_or_open(name + ".sem", 0, 2);
            ASSERT_TRUE(units);
            EXPECT_FALSE(units->existed());
            auto event = Event::create_or_open(name + ".evt", EventReset::kAuto, false);
            ASSERT_TRUE(event);
            EXPECT_FALSE(event->existed());
        });
    quill::testing::expect_failed(report, {"shm_open", "fstat", "ftruncate", "mmap", "munmap",
                                           "close", "fcntl_lock", "shm_unlink"});
}

}  // namespace
}  // namespace platform
