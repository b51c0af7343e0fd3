// The test binary re-run as a child: spawning, the line channel over pipes, waiting.
#include "testing/child_process.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>

// Starts a test program as a child and exchanges newline-ended lines with it over two pipes. The
// constructor merges the environment, puts the child's pipe ends on descriptors 3 and 4 and keeps
// the opposite ends for send and receive. In the child, child_send and child_receive use those
// fixed numbers. The destructor calls finish while a child has not been waited for.
extern char** environ;

namespace quill::testing {
namespace {

constexpr const char* kChildFlag = "QUILL_TEST_CHILD";
constexpr int kChildReadFd = 3;   // the child reads the parent's lines here
constexpr int kChildWriteFd = 4;  // and writes its own here

void write_line(int fd, const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// Reads byte by byte, as no buffer outlives the call to keep what follows the newline. End of file
// or an error also ends the line, so an empty line and a closed pipe both give "".
std::string read_line(int fd) {
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& role,
                           const std::vector<std::pair<std::string, std::string>>& environment,
                           const std::string& program) {
    int down[2], up[2];
    // Close-on-exec keeps the original descriptors out of the child; a child holding its own copy
    // of down[1] would never see the parent close it.
    if (pipe2(down, O_CLOEXEC) != 0 || pipe2(up, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe failed";
        return;
    }
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable(*entry);
        const std::string name = variable.substr(0, variable.find('='));
        bool replaced = false;
        for (const auto& given : environment) replaced = replaced || given.first == name;
        if (!replaced) variables.push_back(variable);
    }
    variables.push_back(std::string(kChildFlag) + "=1");
    for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    // These pointers go into the strings, so `variables` must not grow from here on.
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    std::string path = program;
    std::string filter = "--gtest_filter=" + role;
    char* argv[] = {path.data(), filter.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, down[0], kChildReadFd);
    posix_spawn_file_actions_adddup2(&actions, up[1], kChildWriteFd);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
        ADD_FAILURE() << "posix_spawn failed";
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // With up[1] still open here, receive would wait forever once the child had exited.
    close(down[0]);
    close(up[1]);
    to_child_ = down[1];
    from_child_ = up[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) finish();
}

void ChildProcess::send(const std::string& line) {
    write_line(to_child_, line);
}

std::string ChildProcess::receive() {
    return read_line(from_child_);
}

bool ChildProcess::finish() {
    // Closing comes before waiting: a child blocked in child_receive then meets end of file and
    // can exit.
    if (to_child_ >= 0) close(std::exchange(to_child_, -1));
    if (from_child_ >= 0) close(std::exchange(from_child_, -1));
    if (pid_ <= 0) return false;
    int status = 0;
    waitpid(std::exchange(pid_, -1), &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool is_child_process() {
    return std::getenv(kChildFlag) != nullptr;
}

void child_send(const std::string& line) {
    write_line(kChildWriteFd, line);
}

std::string child_receive() {
    return read_line(kChildReadFd);
}

}  // namespace quill::testing
