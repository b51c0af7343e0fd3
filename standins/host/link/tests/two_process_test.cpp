// The link across processes: this test binary is the host and starts the test program
// (hostlink/tests). The handshake in polling and in event mode, loading, calls with many
// arguments and a long string, nested results, unloading and the end; a lost host noticed
// through the owner word and through the host process's end; step 1 of the handshake refused
// from a process other than the program's parent; buffer numbers of live hosts left alone, and
// programs that do not end ended; and the test programs' --help, run alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "hostlink/qel.h"
#include "hostlink/qlk_setup.h"
#include "hostlink/tests/test_program.h"
#include "platform/endian.h"
#include "platform/messages.h"
#include "platform/shared_memory.h"
#include "platform/thread.h"
#include "platform/wait.h"
#include "platform/window.h"
#include "standins/host/link/link_host.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"
#include "testing/wait_until.h"

extern char** environ;

namespace quillhost {
namespace {

constexpr const char* kHostRoleFlag = "QUILL_LINK_HOST_ROLE";

HostSession::Options session_options() {
    HostSession::Options options;
    options.program_path = QEL_TEST_PROGRAM;
    return options;
}

// Kills the program when a test ends with it still running.
class ProgramGuard {
  public:
    explicit ProgramGuard(LinkHost& host) : host_(host) {}
    ~ProgramGuard() {
        if (host_.program().alive()) ::kill(static_cast<pid_t>(host_.program().id()), SIGKILL);
    }

  private:
    LinkHost& host_;
};

class TwoProcessTest : public ::testing::TestWithParam<LinkHost::WakeupMode> {};

TEST_P(TwoProcessTest, LoadsCallsUnloadsAndTerminates) {
    HostSession session(session_options());
    std::vector<qlk::AreaBytes> handed;
    session.set_observer([&handed](qlk::ConstArea area) {
        qlk::AreaBytes bytes;
        std::copy(area.begin(), area.end(), bytes.begin());
        handed.push_back(bytes);
    });
    const std::string text(1200, 'w');
    HostList arguments;
    for (int i = 0; i < 22; ++i) arguments.push_back(HostValue::make_short(i));
    arguments.push_back(HostValue::make_string(text));
    session.add_action(HostAction::load());
    session.add_action(HostAction::call(qlk::testing::kListFunction + 2, arguments));
    session.add_action(HostAction::unload());
    session.add_action(HostAction::terminate());

    LinkHost::Options options;
    options.mode = GetParam();
    options.buffer_number = GetParam() == LinkHost::WakeupMode::kEvents ? 7 : 8;
    auto host = LinkHost::start(QEL_TEST_PROGRAM, session, options);
    ASSERT_TRUE(host.ok()) << platform::error_name(host.error());
    ProgramGuard guard(**host);
    if (GetParam() == LinkHost::WakeupMode::kEvents) {
        EXPECT_EQ(
            platform::load_le32((*host)->mapping() + qlk::kAreaOffset + qlk::kProgramThreadOffset),
            (*host)->program_thread());
    }
    ASSERT_TRUE((*host)->serve_until_left());
    EXPECT_TRUE((*host)->wait_for_end());

    ASSERT_EQ(session.functions().size(), 8u);
    EXPECT_EQ(session.functions()[2].name, "C:QELECHO");
    ASSERT_EQ(session.results().size(), 1u);
    const HostList& list = session.results()[0];
    ASSERT_EQ(list.size(), 1u + 5 + 23 + 3);
    EXPECT_EQ(list[3], HostValue::make_short(23));
    EXPECT_EQ(list[6 + 22], HostValue::make_string(text));
    EXPECT_EQ(list[30], HostValue::make_string("done"));
    EXPECT_EQ(session.left_code(), 1000);

    // The first hand-over is request -1 with nothing else written; request 100 names the
    // first function in slot 3 with code 0 in slot 0.
    ASSERT_GE(handed.size(), 4u);
    EXPECT_EQ(qlk::code(handed[0]), -1);
    const auto define = std::find_if(handed.begin(), handed.end(),
                                     [](const qlk::AreaBytes& a) { return qlk::code(a) == 100; });
    ASSERT_NE(define, handed.end());
    const std::vector<std::uint8_t> expected = {100, 0, 3, 0, 0, 0};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), define->begin()));
    EXPECT_EQ(qlk::slot_type(*define, 3), qlk::kSlotString);
    EXPECT_EQ(qlk::read_string(*define, qlk::value_offset(3)).value_or(""), "C:QELLIST");
}

INSTANTIATE_TEST_SUITE_P(WakeupModes, TwoProcessTest,
                         ::testing::Values(LinkHost::WakeupMode::kPolling,
                                           LinkHost::WakeupMode::kEvents),
                         [](const auto& info) {
                             return info.param == LinkHost::WakeupMode::kEvents ? "Events"
                                                                                : "Polling";
                         });

TEST(LostHost, TheProgramEndsWhenTheOwnerWordChanges) {
    HostSession session(session_options());
    LinkHost::Options options;
    options.mode = LinkHost::WakeupMode::kPolling;
    options.buffer_number = 9;
    auto host = LinkHost::start(QEL_TEST_PROGRAM, session, options);
    ASSERT_TRUE(host.ok()) << platform::error_name(host.error());
    ProgramGuard guard(**host);
    ASSERT_TRUE((*host)->wait_for_request());  // request -1, not answered
    (*host)->change_owner();
    EXPECT_TRUE((*host)->wait_for_end());
}

TEST(BufferNumbers, ALiveHostsBufferIsRefusedAndAnEndedHostsIsTakenOver) {
    HostSession session(session_options());
    LinkHost::Options options;
    options.buffer_number = 11;
    options.timeout_ms = 500;
    {
        auto first = LinkHost::start(QEL_TEST_PROGRAM, session, options);
        ASSERT_TRUE(first.ok()) << platform::error_name(first.error());
        ProgramGuard guard(**first);
        HostSession other(session_options());
        EXPECT_EQ(LinkHost::start(QEL_TEST_PROGRAM, other, options).error(),
                  platform::Win32Error::kAlreadyExists);
        const auto area = [&] {
            return qlk::ConstArea((*first)->mapping() + qlk::kAreaOffset, qlk::kAreaSize);
        };
        bool turn = false;
        while (!turn && (*first)->wait_for_request()) {
            turn = session.at_turn(area());
            if (!turn) (*first)->serve_request();
        }
        EXPECT_TRUE(turn) << "the first host's link is untouched";
        EXPECT_TRUE(session.outcomes().empty());

        // The program waits at its main loop for an action that never comes: it is ended.
        EXPECT_FALSE((*first)->wait_for_end());
        EXPECT_FALSE((*first)->program().alive());
    }

    // A buffer whose host has ended is taken over.
    const std::string name = qlk_buffer_name(12);
    auto stale = platform::SharedMemory::create_or_open(name, qlk::kBufferSize);
    ASSERT_TRUE(stale.ok());
    platform::store_le32(
        static_cast<std::uint8_t*>(stale->data()) + qlk::kAreaOffset + qlk::kHostProcessOffset,
        0x3FFFFF);
    options.buffer_number = 12;
    HostSession third(session_options());
    third.add_action(HostAction::terminate());
    auto taken = LinkHost::start(QEL_TEST_PROGRAM, third, options);
    ASSERT_TRUE(taken.ok()) << platform::error_name(taken.error());
    EXPECT_TRUE((*taken)->serve_until_left());
    EXPECT_TRUE((*taken)->wait_for_end());
}

TEST(Handshake, AProgramThatNeverAnswersIsEnded) {
    quill::testing::TempDir folder;
    const std::string pid_file = folder.path("pid");
    folder.leave("pid");  // written by the program
    const std::string program =
        folder.write("silent", "#!/bin/sh\necho $$ > " + pid_file + "\nexec sleep 60\n");
    ASSERT_EQ(chmod(program.c_str(), 0700), 0);
    setenv("QUILL_WAIT_SCALE", "0.05", 1);  // the grace after the quit message
    HostSession session(session_options());
    LinkHost::Options options;
    options.buffer_number = 13;
    options.timeout_ms = 300;
    EXPECT_EQ(LinkHost::start(program, session, options).error(),
              platform::Win32Error::kWaitTimeout);
    unsetenv("QUILL_WAIT_SCALE");
    std::ifstream pid_text(pid_file);
    platform::ProcessId pid = 0;
    ASSERT_TRUE(pid_text >> pid);
    if (auto silent = platform::Process::open(pid)) {  // not yet reaped
        EXPECT_EQ(silent->wait(5000), platform::Win32Error::kSuccess);
    }
}

// The host role for the next test: starts the program in event mode, serves it up to its first
// turn, reports the program's process id on standard output and waits to be killed.
TEST(LostHostRole, ServesUntilKilled) {
    if (std::getenv(kHostRoleFlag) == nullptr) GTEST_SKIP() << "runs as the host of LostHost";
    HostSession session(session_options());
    LinkHost::Options options;
    options.buffer_number = 10;
    auto host = LinkHost::start(QEL_TEST_PROGRAM, session, options);
    ASSERT_TRUE(host.ok());
    while (session.outcomes().empty() && (*host)->wait_for_request()) (*host)->serve_request();
    ASSERT_TRUE((*host)->wait_for_request());  // the program waits for its first action
    const std::string line = "program " + std::to_string((*host)->program().id()) + "\n";
    ASSERT_EQ(write(STDOUT_FILENO, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    pause();
}

// Runs this binary again as `role` with kHostRoleFlag and `extra` set in its environment, and
// reads its standard output up to a line that starts with `prefix`: that line, or "" when the
// role ends first. The role is killed afterwards.
std::string run_role(const std::string& role, const std::string& extra, const std::string& prefix) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return "";
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=" + role;
    char* argv[] = {self.data(), filter.data(), nullptr};
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) variables.emplace_back(*entry);
    variables.push_back(std::string(kHostRoleFlag) + "=1");
    if (!extra.empty()) variables.push_back(extra);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    pid_t role_pid = -1;
    const int spawned = posix_spawn(&role_pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    // The role's standard output also carries the test framework's lines.
    std::string line;
    for (char c; spawned == 0 && (line.rfind(prefix, 0) != 0 || line.back() != '\n');) {
        if (!line.empty() && line.back() == '\n') line.clear();
        if (read(pipe_fds[0], &c, 1) != 1) break;
        line += c;
    }
    close(pipe_fds[0]);
    if (spawned != 0) return "";
    ::kill(role_pid, SIGKILL);
    waitpid(role_pid, nullptr, 0);
    return line.rfind(prefix, 0) == 0 ? line : "";
}

TEST(LostHost, TheProgramEndsWhenTheHostProcessEnds) {
    const std::string line = run_role("LostHostRole.ServesUntilKilled", "", "program ");
    ASSERT_EQ(line.rfind("program ", 0), 0u) << "the host role did not start the program";
    auto program =
        platform::Process::open(static_cast<platform::ProcessId>(std::stoul(line.substr(8))));
    if (!program) return;  // it has ended and been reaped already
    const bool ended = program->wait(30000) == platform::Win32Error::kSuccess;
    if (!ended) ::kill(static_cast<pid_t>(program->id()), SIGKILL);
    EXPECT_TRUE(ended);
}

// Run alone with --help, the test programs print their usage and end at once, waiting for no
// host.
TEST(TestPrograms, AnswerHelpWithoutAHost) {
    const struct {
        const char* program;
        const char* usage;
    } kPrograms[] = {
        {QEL_TEST_PROGRAM, "usage: qel_test_program\n"},
        {QEL_CALCULATOR_DOUBLE, "usage: qel_calculator_double\n"},
    };
    for (const auto& entry : kPrograms) {
        const auto help = quill::testing::run_command(std::string(entry.program) + " --help");
        EXPECT_EQ(help.status, 0) << entry.program;
        EXPECT_EQ(help.output.rfind(entry.usage, 0), 0u) << help.output;
    }
}

}  // namespace
}  // namespace quillhost

namespace quillhost {
namespace {

// Takes the host thread's registered messages until one of step `step` arrives; its lParam,
// or nothing when the program ends first.
std::optional<std::intptr_t> next_step(std::uint32_t message, std::uint32_t step,
                                       const platform::Process& program) {
    for (;;) {
        platform::Message got;
        while (platform::peek_message(got, platform::PeekMode::kRemove)) {
            if (got.window == 0 && got.id == message) {
                EXPECT_EQ(got.wparam, step) << "an answer out of turn";
                if (got.wparam == step) return got.lparam;
            }
        }
        const platform::Waitable ended[] = {program};
        const auto fired = platform::wait_any(ended, 30000, platform::WaitInput::kMessages);
        if (!fired || *fired == 0) return std::nullopt;
    }
}

TEST(Handshake, RepeatsAreIgnoredAndAFailedAttachStartsAgain) {
    const auto message = platform::register_message(qlk_message_name(QEL_TEST_PROGRAM));
    ASSERT_TRUE(message.ok());
    platform::Message none;
    (void)platform::peek_message(none, platform::PeekMode::kKeep);
    auto program = platform::Process::start(QEL_TEST_PROGRAM);
    ASSERT_TRUE(program.ok());
    struct Killer {
        platform::Process& program;
        ~Killer() { ::kill(static_cast<pid_t>(program.id()), SIGKILL); }
    } killer{*program};
    const auto self = static_cast<std::intptr_t>(platform::current_thread_id());
    // Step 1 until the program's queue takes it.
    std::optional<std::intptr_t> thread;
    while (!thread) {
        (void)platform::post_thread_message(program->id(), *message, qlk::kStepHello, self);
        const platform::Waitable ended[] = {*program};
        const auto fired = platform::wait_any(ended, 20, platform::WaitInput::kMessages);
        ASSERT_FALSE(fired && *fired == 0) << "the program ended";
        platform::Message got;
        while (!thread && platform::peek_message(got, platform::PeekMode::kRemove)) {
            if (got.id == *message && got.wparam == qlk::kStepProgramThread) thread = got.lparam;
        }
    }
    const auto program_thread = static_cast<platform::ThreadId>(*thread);
    // Repeats of step 1 get no answer: the next answer is step 4, 0 for a buffer that does not
    // exist.
    (void)platform::post_thread_message(program_thread, *message, qlk::kStepHello, self);
    ASSERT_EQ(
        platform::post_thread_message(program_thread, *message, qlk::kStepAttach, 4321 | (1 << 16)),
        platform::Win32Error::kSuccess);
    EXPECT_EQ(next_step(*message, qlk::kStepAttached, *program), std::intptr_t{0});
    // The program forgot the host: step 1 is taken again; step 3 with 0 resets once more.
    (void)platform::post_thread_message(program_thread, *message, qlk::kStepHello, self);
    EXPECT_EQ(next_step(*message, qlk::kStepProgramThread, *program), *thread);
    (void)platform::post_thread_message(program_thread, *message, qlk::kStepAttach, 0);
    (void)platform::post_thread_message(program_thread, *message, qlk::kStepHello, self);
    EXPECT_EQ(next_step(*message, qlk::kStepProgramThread, *program), *thread);
}

}  // namespace
}  // namespace quillhost

namespace quillhost {
namespace {

constexpr const char* kProgramVariable = "QUILL_LINK_PROGRAM";

// The program's hidden window, once it has made it; 0 when it does not within 30 s.
platform::WindowHandle program_window(platform::ProcessId program) {
    platform::WindowHandle found = 0;
    (void)quill::testing::wait_until(
        [&] {
            const auto window = platform::find_window(qlk::kWindowClass, program);
            if (window) found = *window;
            return found != 0;
        },
        std::chrono::seconds(30));
    return found;
}

// The stranger for the next test: a process of the same user that did not start the program
// posts step 1 to its window, reports "posted" and waits to be killed.
TEST(StrangerRole, PostsStepOne) {
    if (std::getenv(kHostRoleFlag) == nullptr) GTEST_SKIP() << "runs as the stranger of Handshake";
    const auto message = platform::register_message(qlk_message_name(QEL_TEST_PROGRAM));
    ASSERT_TRUE(message.ok());
    const auto program =
        static_cast<platform::ProcessId>(std::stoul(std::getenv(kProgramVariable)));
    const platform::WindowHandle window = program_window(program);
    ASSERT_NE(window, 0u);
    const auto self = static_cast<std::intptr_t>(platform::current_thread_id());
    ASSERT_EQ(platform::post_message(window, *message, qlk::kStepHello, self),
              platform::Win32Error::kSuccess);
    const std::string line = "posted\n";
    ASSERT_EQ(write(STDOUT_FILENO, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    pause();
}

TEST(Handshake, StepOneFromAProcessOtherThanTheParentIsRefused) {
    const auto message = platform::register_message(qlk_message_name(QEL_TEST_PROGRAM));
    ASSERT_TRUE(message.ok());
    platform::Message none;
    (void)platform::peek_message(none, platform::PeekMode::kKeep);
    auto program = platform::Process::start(QEL_TEST_PROGRAM);
    ASSERT_TRUE(program.ok());
    struct Killer {
        platform::Process& program;
        ~Killer() { ::kill(static_cast<pid_t>(program.id()), SIGKILL); }
    } killer{*program};
    ASSERT_EQ(
        run_role("StrangerRole.PostsStepOne",
                 std::string(kProgramVariable) + "=" + std::to_string(program->id()), "posted"),
        "posted\n");
    // The stranger's step 1 came first; had the program taken it, it would ignore this one.
    const platform::WindowHandle window = program_window(program->id());
    ASSERT_NE(window, 0u);
    const auto self = static_cast<std::intptr_t>(platform::current_thread_id());
    ASSERT_EQ(platform::post_message(window, *message, qlk::kStepHello, self),
              platform::Win32Error::kSuccess);
    const auto thread = next_step(*message, qlk::kStepProgramThread, *program);
    ASSERT_TRUE(thread.has_value());
    EXPECT_NE(*thread, 0);
}

}  // namespace
}  // namespace quillhost

namespace quillhost {
namespace {

// Members across processes: a handler of the test program prompts, reads a variable and runs a
// command; the host answers from its table, in both wake-up modes.
TEST_P(TwoProcessTest, MembersAreAnsweredFromTheHostsTable) {
    HostSession session(session_options());
    session.set_answer(13, [](const HostRequest&) {
        return HostReply{4, {HostValue::make_short(42)}};
    });
    session.set_answer(6, [](const HostRequest& request) {
        const bool errno_asked =
            qlk::read_string(request.area, qlk::value_offset(0)).value_or("") == "ERRNO";
        return HostReply{errno_asked ? 4 : 5, {HostValue::make_short(74)}};
    });
    HostList command;
    session.set_answer(19, [&command](const HostRequest& request) {
        command.insert(command.end(), request.values.begin(), request.values.end());
        return HostReply{7, {}};
    });
    session.set_answer(-20, [](const HostRequest&) { return HostReply{13, {}}; });
    session.add_action(HostAction::load());
    session.add_action(HostAction::call(qlk::testing::kMembersFunction, {}));
    session.add_action(HostAction::terminate());

    LinkHost::Options options;
    options.mode = GetParam();
    options.buffer_number = GetParam() == LinkHost::WakeupMode::kEvents ? 11 : 12;
    auto host = LinkHost::start(QEL_TEST_PROGRAM, session, options);
    ASSERT_TRUE(host.ok()) << platform::error_name(host.error());
    ProgramGuard guard(**host);
    ASSERT_TRUE((*host)->serve_until_left());
    EXPECT_TRUE((*host)->wait_for_end());

    ASSERT_EQ(session.results().size(), 1u);
    EXPECT_EQ(session.results()[0],
              (HostList{HostValue{kListFollows, 0, {}, 0, {}, {}}, HostValue::make_short(0),
                        HostValue::make_short(42), HostValue::make_short(0),
                        HostValue::make_short(74), HostValue::make_short(RTCANCEL - RTNORM)}));
    EXPECT_EQ(command, (HostList{HostValue::make_string("_LINE"), HostValue::make_point(0, 0, 0),
                                 HostValue::make_string("")}));
}

}  // namespace
}  // namespace quillhost

namespace quillhost {
namespace {

// qel_invoke from one test program to another: the first program's request 104 is answered by
// calling the second program's C:QELECHO through its own link and giving back what it returned.
TEST(Invoke, OneProgramCallsAnotherThroughTheHost) {
    HostSession callee_session(session_options());
    callee_session.add_action(HostAction::load());
    LinkHost::Options callee_options;
    callee_options.buffer_number = 13;
    auto callee = LinkHost::start(QEL_TEST_PROGRAM, callee_session, callee_options);
    ASSERT_TRUE(callee.ok()) << platform::error_name(callee.error());
    ProgramGuard callee_guard(**callee);
    // Served up to its turn after the load (request 1), which is left waiting.
    const auto loaded_turn = [&callee, &callee_session] {
        const qlk::ConstArea area((*callee)->mapping() + qlk::kAreaOffset, qlk::kAreaSize);
        return callee_session.outcomes().size() == 1 && qlk::code(area) == 1;
    };
    while (true) {
        ASSERT_TRUE((*callee)->wait_for_request());
        if (loaded_turn()) break;
        ASSERT_TRUE((*callee)->serve_request());
    }

    HostSession caller_session(session_options());
    HostList invoked;
    caller_session.set_answer(104, [&](const HostRequest& request) {
        invoked = request.values;  // 5015, "C:QELECHO", 7
        HostList arguments(request.values.begin() + 2, request.values.end());
        callee_session.add_action(HostAction::call(qlk::testing::kEchoFunction, arguments));
        const std::size_t before = callee_session.results().size();
        while (callee_session.results().size() == before) {
            if (!(*callee)->serve_request() || !(*callee)->wait_for_request()) {
                return HostReply{5, {}};
            }
        }
        return HostReply{4, callee_session.results().back()};
    });
    caller_session.add_action(HostAction::load());
    caller_session.add_action(HostAction::call(qlk::testing::kInvokeFunction, {}));
    LinkHost::Options caller_options;
    caller_options.buffer_number = 14;
    auto caller = LinkHost::start(QEL_TEST_PROGRAM, caller_session, caller_options);
    ASSERT_TRUE(caller.ok()) << platform::error_name(caller.error());
    ProgramGuard caller_guard(**caller);
    ASSERT_TRUE((*caller)->serve_until_left());
    EXPECT_TRUE((*caller)->wait_for_end());
    // The callee's next turn has been waited for already: terminate it.
    while ((*callee)->serve_request() && (*callee)->wait_for_request()) {
    }
    EXPECT_TRUE(callee_session.program_left());
    EXPECT_TRUE((*callee)->wait_for_end());

    ASSERT_EQ(invoked.size(), 3u);
    EXPECT_EQ(invoked[1], HostValue::make_string("C:QELECHO"));
    ASSERT_EQ(caller_session.results().size(), 1u);
    const HostList& result = caller_session.results()[0];
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].type, kListFollows);
    EXPECT_EQ(result[1], HostValue::make_short(7));
}

}  // namespace
}  // namespace quillhost
