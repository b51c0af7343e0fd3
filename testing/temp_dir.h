// The temporary directory of one test: unique, made when the test starts, and at its end
// checked to hold only what the test meant to leave, then removed.
//
// A test names what it means to leave: the files it writes through write() are named by that,
// anything else (what the code under test makes) with leave(). When the TempDir goes, every
// entry that is not named, not inside a named directory and not a directory on the way to a
// named entry fails the current test, listed by its path in the directory; then the directory is
// removed with everything in it.
//
//   TEST(Compiler, WritesItsOutput) {
//       quill::testing::TempDir dir;
//       const std::string source = dir.write("in.msg", "module 0\n");
//       compile(source, dir.path("out.xmx"));
//       dir.leave("out.xmx");  // a temporary file the compiler forgot would fail the test
//   }
//
// The helper reaches the file system through the C++ library, never through the platform's call
// table, so a fault loop that fails the table's calls never fails the helper.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quill::testing {

class TempDir {
  public:
    TempDir();   // <system temporary directory>/quill-test-XXXXXX, mode 0700
    ~TempDir();  // the check, then the removal
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory itself.
    const std::string& path() const { return path_; }
    // The path of `name` (relative, "/" between its components) inside the directory.
    std::string path(std::string_view name) const;

    // Writes `bytes` as file `name`, making the directories on its way, and names it; returns
    // its path.
    std::string write(std::string_view name, std::string_view bytes);
    std::string write(std::string_view name, const std::vector<std::uint8_t>& bytes);
    // The bytes of file `name`; "" when it cannot be read.
    std::string read(std::string_view name) const;

    // Names `name`, a file or a directory, as left on purpose; a directory named so may hold
    // anything.
    void leave(std::string_view name);

    // The entries the check would report now: their paths in the directory, sorted.
    std::vector<std::string> unexpected() const;

  private:
    std::string path_;
    std::vector<std::string> named_;
};

// A fixture whose every test has a TempDir of its own.
class TempDirTest : public ::testing::Test {
  protected:
    TempDir dir_;
};

}  // namespace quill::testing
