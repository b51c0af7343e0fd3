// Named shared memory: names, the existed flag, and data seen through a second mapping and a
// second process.
#include "platform/shared_memory.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/object_name.h"
#include "testing/child_process.h"

namespace platform {
namespace {

// A name of this test process alone, removed again at teardown.
class SharedMemoryTest : public ::testing::Test {
  protected:
    // The object outlives its mappings, so it has to be removed by name. The result is ignored
    // because a test such as ZeroSizeIsRefused leaves nothing to remove.
    void TearDown() override { SharedMemory::remove(name_); }
    const std::string name_ = "shm-test-" + std::to_string(getpid()) + ".sys.shm";
};

TEST(ObjectName, CarriesUserAndNamespace) {
    const char* saved = std::getenv("QUILL_NAMESPACE");
    // Copied into a string because the pointer from getenv may stop being valid once setenv or
    // unsetenv runs.
    const std::string previous = saved != nullptr ? saved : "";
    const std::string user = "quill-" + std::to_string(getuid()) + "-";

    unsetenv("QUILL_NAMESPACE");
    EXPECT_EQ(object_name("x.sys.shm"), user + "x.sys.shm");
    setenv("QUILL_NAMESPACE", "run/7", 1);
    // Both kinds of slash become underscores: run/7 turns into run_7 and x\y into x_y, which
    // leaves a name without path separators.
    EXPECT_EQ(object_name("x\\y"), user + "run_7-x_y");

    // An unset variable is put back as unset, not as an empty one.
    if (saved != nullptr) {
        setenv("QUILL_NAMESPACE", previous.c_str(), 1);
    } else {
        unsetenv("QUILL_NAMESPACE");
    }
}

TEST_F(SharedMemoryTest, SecondOpenSeesTheFirstOnesData) {
    auto first = SharedMemory::create_or_open(name_, 4096);
    ASSERT_TRUE(first) << last_error_text();
    EXPECT_FALSE(first->existed());
    // Success sets the last error too: kSuccess for a new object and kAlreadyExists for one that
    // was found, so it is read before another call can change it.
    EXPECT_EQ(last_error(), Win32Error::kSuccess);
    EXPECT_EQ(first->size(), 4096u);
    // The last byte is checked to show that the full 4096 bytes are mapped and start as zero.
    EXPECT_EQ(static_cast<unsigned char*>(first->data())[4095], 0);
    std::memcpy(first->data(), "shared", 7);

    auto second = SharedMemory::create_or_open(name_, 100);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->existed());
    EXPECT_EQ(last_error(), Win32Error::kAlreadyExists);
    EXPECT_EQ(second->size(), 4096u);  // the object's size, not the one asked for
    EXPECT_STREQ(static_cast<const char*>(second->data()), "shared");
}

TEST_F(SharedMemoryTest, ObjectIsPrivateToTheUser) {
    auto memory = SharedMemory::create_or_open(name_, 64);
    ASSERT_TRUE(memory);
    struct stat status {};
    // POSIX shared memory appears on Linux as a file under /dev/shm, so its permissions can be
    // read with stat.
    ASSERT_EQ(stat(("/dev/shm/" + object_name(name_)).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(SharedMemoryTest, RemoveMakesTheNextOpenCreate) {
    {
        // The mapping ends with this block, yet the object stays: the first remove below still
        // finds it and only the second does not.
        auto memory = SharedMemory::create_or_open(name_, 64);
        ASSERT_TRUE(memory);
        std::memcpy(memory->data(), "old", 4);
    }
    EXPECT_EQ(SharedMemory::remove(name_), Win32Error::kSuccess);
    EXPECT_EQ(SharedMemory::remove(name_), Win32Error::kFileNotFound);
    auto fresh = SharedMemory::create_or_open(name_, 64);
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->existed());
    EXPECT_EQ(static_cast<const char*>(fresh->data())[0], '\0');
}

TEST_F(SharedMemoryTest, OpenFindsOnlyAnExistingObject) {
    // The failed open must not create anything. A later open takes no size and reports the 580
    // bytes the object was made with.
    EXPECT_EQ(SharedMemory::open(name_).error(), Win32Error::kFileNotFound);
    auto created = SharedMemory::create_or_open(name_, 580);
    ASSERT_TRUE(created);
    std::memcpy(created->data(), "buffer", 7);
    auto opened = SharedMemory::open(name_);
    ASSERT_TRUE(opened) << last_error_text();
    EXPECT_EQ(opened->size(), 580u);
    EXPECT_STREQ(static_cast<const char*>(opened->data()), "buffer");
}

TEST_F(SharedMemoryTest, ZeroSizeIsRefused) {
    EXPECT_EQ(SharedMemory::create_or_open(name_, 0).error(), Win32Error::kInvalidParameter);
}

TEST_F(SharedMemoryTest, AnotherProcessSharesTheData) {
    auto memory = SharedMemory::create_or_open(name_, 4096);
    ASSERT_TRUE(memory);
    std::memcpy(memory->data(), "from parent", 12);
    // The text must match the suite and name of the child test below, which finds the object's
    // name in SHM_NAME.
    quill::testing::ChildProcess child("SharedMemoryChild.AnswersThroughTheObject",
                                       {{"SHM_NAME", name_}});
    EXPECT_EQ(child.receive(), "existed from parent");
    EXPECT_TRUE(child.finish());
    // The child writes at offset 100, clear of the parent's 12 bytes, and does so before it sends
    // its message.
    EXPECT_STREQ(static_cast<const char*>(memory->data()) + 100, "from child");
}

// The child of AnotherProcessSharesTheData.
TEST(SharedMemoryChild, AnswersThroughTheObject) {
    // In an ordinary run of the test program this test has no parent to talk to and is skipped.
    if (!quill::testing::is_child_process()) GTEST_SKIP() << "runs as a child process";
    auto memory = SharedMemory::create_or_open(std::getenv("SHM_NAME"), 4096);
    ASSERT_TRUE(memory);
    std::strcpy(static_cast<char*>(memory->data()) + 100, "from child");
    quill::testing::child_send(std::string(memory->existed() ? "existed " : "created ") +
                               static_cast<const char*>(memory->data()));
}

}  // namespace
}  // namespace platform
