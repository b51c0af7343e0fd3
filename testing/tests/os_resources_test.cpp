// What the process holds, compared before and after: a file opened and mapped appears, one let
// go is lost, and one whose name is removed while it is held stays the same entry.
#include "testing/os_resources.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testing/temp_dir.h"

namespace quill::testing {
namespace {

// A file of one page, open and mapped shared until the end.
class HeldFile {
  public:
    explicit HeldFile(const std::string& path)
        : descriptor_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        EXPECT_GE(descriptor_, 0) << path;
        EXPECT_EQ(::ftruncate(descriptor_, kSize), 0);
        mapping_ = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor_, 0);
        EXPECT_NE(mapping_, MAP_FAILED);
    }
    ~HeldFile() { end(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    void end() {
        if (mapping_ != MAP_FAILED) ::munmap(mapping_, kSize);
        if (descriptor_ >= 0) ::close(descriptor_);
        mapping_ = MAP_FAILED;
        descriptor_ = -1;
    }

  private:
    static constexpr long kSize = 4096;
    int descriptor_;
    void* mapping_ = MAP_FAILED;
};

TEST(OsResources, ComparesWhatIsHeldByThePathItWasOpenedOn) {
    TempDir dir;
    const std::string path = dir.path("held");
    const OsResources before = OsResources::now();
    HeldFile held(path);
    const OsResources holding = OsResources::now();
    EXPECT_EQ(appeared(before, holding),
              "+ descriptor " + path + "\n+ shared mapping " + path + "\n");

    // Removed while held: the kernel marks it deleted, but it is what was held before.
    ASSERT_EQ(std::remove(path.c_str()), 0);
    EXPECT_EQ(leaked(holding, OsResources::now()), "");

    held.end();
    EXPECT_EQ(leaked(holding, OsResources::now()),
              "- descriptor " + path + "\n- shared mapping " + path + "\n");
}

}  // namespace
}  // namespace quill::testing
