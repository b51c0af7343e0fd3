// Tests that need a second process run this test binary again as a child (or a test program
// of their own made for the role), chosen by an environment flag, that runs one test (its role)
// and talks to the parent over two pipes.
//
//   Parent:  ChildProcess child("FileLockChild.HoldsRange", {{"LOCK_FILE", path}});
//            EXPECT_EQ(child.receive(), "locked");  child.send("release");  child.finish();
//   Child:   TEST(FileLockChild, HoldsRange) {
//                if (!is_child_process()) GTEST_SKIP() << "runs as a child process";
//                ... child_send("locked"); child_receive(); ...
//            }
// The child's roles skip in the ordinary run of the binary.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace quill::testing {

class ChildProcess {
  public:
    // Starts `program` (this binary by default) with --gtest_filter=<role>, the child flag and
    // `environment` added (a variable given there replaces the inherited one).
    ChildProcess(const std::string& role,
                 const std::vector<std::pair<std::string, std::string>>& environment,
                 const std::string& program = "/proc/self/exe");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void send(const std::string& line);
    std::string receive();  // the next line from the child, "" when it closed its end
    bool finish();          // closes the pipes and waits; true when the child's test passed
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
};

// In the child: true when this run is a child's; the line channel to the parent.
bool is_child_process();
void child_send(const std::string& line);
std::string child_receive();

}  // namespace quill::testing
