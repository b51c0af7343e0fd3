// Windows and messages: classes and windows, posted messages, the quit request, timers, sends
// across threads, registered names, posts to another process's thread and window, waits that
// wake for input, and the runtime directory.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/endian.h"
#include "platform/event.h"
#include "platform/message_endpoint.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/runtime_directory.h"
#include "platform/thread.h"
#include "platform/wait.h"
#include "platform/window.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace platform {
namespace {

// What the test procedure saw, in order: "<id>:<wparam>:<lparam>@<thread>".
std::vector<std::string> seen;
// Holds the thread of the most recent call. It is atomic because the procedure runs on whichever
// thread owns the window.
std::atomic<ThreadId> handled_on{0};

// Answers kUser itself with 42, a value a sender can recognize, and passes everything else to the
// default procedure. That is what makes kClose destroy the window in these tests.
std::intptr_t recording_procedure(WindowHandle window, std::uint32_t id, std::uintptr_t wparam,
                                  std::intptr_t lparam) {
    seen.push_back(std::to_string(id) + ":" + std::to_string(wparam) + ":" +
                   std::to_string(lparam));
    handled_on = current_thread_id();
    if (id == message::kUser) return 42;
    return default_window_procedure(window, id, wparam, lparam);
}

// A registered class and one window of it on the test's thread, gone again at teardown.
class WindowTest : public ::testing::Test {
  protected:
    // Creating the window already calls the procedure, so each test starts with 1:0:0 in seen.
    // Clearing the list has to come first, as it is shared by all the tests.
    void SetUp() override {
        seen.clear();
        ASSERT_EQ(register_window_class({"Test_Class", recording_procedure, 0}),
                  Win32Error::kSuccess);
        auto made = create_window("test_class", "Title", window_style::kDisabled);
        ASSERT_TRUE(made) << last_error_text();
        window_ = *made;
    }
    // The window goes before its class, because a class with windows cannot be unregistered. A
    // test may have destroyed the window itself, hence the question first. The loop then empties
    // the thread's queue, so that leftover messages do not turn up in the next test.
    void TearDown() override {
        if (is_window(window_)) destroy_window(window_);
        EXPECT_EQ(unregister_window_class("TEST_CLASS"), Win32Error::kSuccess);
        Message left;
        while (peek_message(left, PeekMode::kRemove)) {
        }
    }
    WindowHandle window_ = 0;
};

// Message 1 arrives on creation and 2 on destruction. Class names are matched without regard to
// case, so TEST_class counts as a duplicate of Test_Class. Once destroyed, the handle is refused
// by each call that takes it.
TEST_F(WindowTest, CreateAndDestroyReachTheProcedure) {
    EXPECT_EQ(seen, std::vector<std::string>{"1:0:0"});
    EXPECT_TRUE(is_window(window_));
    EXPECT_EQ(*window_title(window_), "Title");
    EXPECT_EQ(register_window_class({"TEST_class", recording_procedure, 0}),
              Win32Error::kClassAlreadyExists);
    EXPECT_EQ(unregister_window_class("test_class"), Win32Error::kClassHasWindows);
    EXPECT_EQ(create_window("no_class", "", 0).error(), Win32Error::kClassDoesNotExist);

    EXPECT_EQ(*find_window("TEST_CLASS", current_process_id()), window_);
    ASSERT_EQ(destroy_window(window_), Win32Error::kSuccess);
    EXPECT_EQ(seen.back(), "2:0:0");
    EXPECT_EQ(find_window("test_class", 0).error(), Win32Error::kFileNotFound);
    EXPECT_FALSE(is_window(window_));
    EXPECT_EQ(destroy_window(window_), Win32Error::kInvalidWindowHandle);
    EXPECT_EQ(post_message(window_, message::kUser, 0, 0), Win32Error::kInvalidWindowHandle);
}

TEST_F(WindowTest, PostedMessagesComeInOrderAndTheQuitLast) {
    // Asked for first but delivered last: the quit request waits until the posted messages have
    // been taken. The 7 comes back as wparam.
    post_quit_message(7);
    ASSERT_EQ(post_message(window_, message::kUser + 1, 1, -1), Win32Error::kSuccess);
    ASSERT_EQ(post_thread_message(current_thread_id(), message::kUser + 2, 2, 0),
              Win32Error::kSuccess);
    ASSERT_EQ(post_message(window_, message::kClose, 0, 0), Win32Error::kSuccess);

    Message next;
    // kKeep leaves the message in the queue, so the loop below gets it once more as its first.
    ASSERT_TRUE(peek_message(next, PeekMode::kKeep));
    EXPECT_EQ(next.id, message::kUser + 1);
    std::vector<std::uint32_t> ids;
    // get_message returns false for the quit but still fills in next, which is read after the
    // loop.
    while (get_message(next)) {
        EXPECT_EQ(next.sender, 0u);  // posted in this process
        ids.push_back(next.id);
        dispatch_message(next);
    }
    EXPECT_EQ(
        ids, (std::vector<std::uint32_t>{message::kUser + 1, message::kUser + 2, message::kClose}));
    EXPECT_EQ(next.id, message::kQuit);
    EXPECT_EQ(next.wparam, 7u);
    // 1025 is kUser + 1, 16 is kClose and 2 is the destruction that follows from it. 1026 is
    // absent: it was posted to the thread and not to a window, so dispatching it reaches no
    // procedure.
    EXPECT_EQ(seen, (std::vector<std::string>{"1:0:0", "1025:1:-1", "16:0:0", "2:0:0"}));
    EXPECT_FALSE(is_window(window_));  // the default procedure destroyed it on kClose
    EXPECT_FALSE(peek_message(next, PeekMode::kRemove));
}

TEST_F(WindowTest, TimerMessagesComeWhileNothingElseWaits) {
    // Timer 5 of the window, with an interval of 10. Nothing else is queued, so get_message waits
    // until it fires, and wparam then holds the timer's number.
    ASSERT_EQ(set_timer(window_, 5, 10), Win32Error::kSuccess);
    Message next;
    ASSERT_TRUE(get_message(next));
    EXPECT_EQ(next.window, window_);
    EXPECT_EQ(next.id, message::kTimer);
    EXPECT_EQ(next.wparam, 5u);
    EXPECT_EQ(kill_timer(window_, 5), Win32Error::kSuccess);
    // The timer is gone after the first call, so killing it again is an error.
    EXPECT_EQ(kill_timer(window_, 5), Win32Error::kInvalidParameter);
}

TEST_F(WindowTest, SendFromAnotherThreadBlocksUntilTheOwnerHandlesIt) {
    // Shared by the two threads. answer is a plain field: the sender writes it before setting
    // answered, and the test reads it only after the join.
    struct Sender {
        WindowHandle window;
        std::atomic<int> answered{0};
        std::intptr_t answer = 0;
    } sender{window_};
    auto thread = Thread::start(
        [](void* raw) -> std::uint32_t {
            auto* sender = static_cast<Sender*>(raw);
            // Blocks until the thread that owns the window has run the procedure, and then gives
            // that procedure's result.
            auto answer = send_message(sender->window, message::kUser, 3, 4);
            sender->answer = answer ? *answer : -1;
            sender->answered = 1;
            // get_message handles sent messages inside itself without returning them. Without this
            // post the owner would stay in its get.
            post_message(sender->window, message::kUser + 9, 0, 0);  // ends the owner's get
            return 0;
        },
        &sender);
    ASSERT_TRUE(thread);
    // The wait returns once the sent message is in this thread's queue: from then on the
    // sender waits for its answer, which nobody has given yet.
    ASSERT_EQ(*wait_any({}, kInfinite, WaitInput::kMessages), 0u);
    EXPECT_EQ(sender.answered, 0);
    Message next;
    ASSERT_TRUE(get_message(next));  // handles the sent message, then returns the post
    EXPECT_EQ(next.id, message::kUser + 9);
    EXPECT_TRUE(thread->join());
    EXPECT_EQ(sender.answered, 1);
    EXPECT_EQ(sender.answer, 42);
    // The procedure ran on the thread that owns the window, not on the one that called
    // send_message.
    EXPECT_EQ(handled_on, current_thread_id());
    EXPECT_EQ(seen.back(), "1024:3:4");
}

// A window ends with the thread that made it. Sending to it must fail at once, since no one is
// left to answer, and its class can be unregistered because the window no longer counts as one of
// its own.
TEST(Window, SendToAWindowWhoseThreadEndedFails) {
    ASSERT_EQ(register_window_class({"ended_class", default_window_procedure, 0}),
              Win32Error::kSuccess);
    WindowHandle orphan = 0;
    auto thread = Thread::start(
        [](void* raw) -> std::uint32_t {
            *static_cast<WindowHandle*>(raw) = *create_window("ended_class", "", 0);
            return 0;
        },
        &orphan);
    // Joining comes before orphan is read, both to see the handle the thread stored and to be sure
    // that thread has ended.
    ASSERT_TRUE(thread && thread->join());
    EXPECT_EQ(send_message(orphan, message::kUser, 0, 0).error(), Win32Error::kInvalidWindowHandle);
    EXPECT_EQ(unregister_window_class("ended_class"), Win32Error::kSuccess);
}

// The id depends on the name alone, without regard to case. The child registers a third spelling
// and must report the same number, which is what lets two programs agree on a message. Empty names
// and names with a line break are refused.
TEST(RegisteredMessage, OneIdPerNameInEveryProcess) {
    auto id = register_message("qmrk_qel_TEST");
    ASSERT_TRUE(id) << last_error_text();
    EXPECT_GE(*id, message::kFirstRegistered);
    EXPECT_EQ(*register_message("QMRK_QEL_test"), *id);
    EXPECT_NE(*register_message("qmrk_qel_OTHER"), *id);
    EXPECT_EQ(register_message("").error(), Win32Error::kInvalidParameter);
    EXPECT_EQ(register_message("two\nlines").error(), Win32Error::kInvalidParameter);

    quill::testing::ChildProcess child("MessageChild.RegistersAName", {});
    EXPECT_EQ(child.receive(), std::to_string(*id));
    EXPECT_TRUE(child.finish());
}

TEST(MessageChild, RegistersAName) {
    // Only the parent test reads the answer, so an ordinary run skips this.
    if (!quill::testing::is_child_process()) GTEST_SKIP() << "runs as a child process";
    auto id = register_message("Qmrk_Qel_Test");
    ASSERT_TRUE(id);
    quill::testing::child_send(std::to_string(*id));
}

// The child reports its thread, window and parent, then collects what arrives until a quit. Both
// processes register the same name in different case and so use the same id. The expected reply
// depends on posts arriving in the order they were made.
TEST(CrossProcessPost, ReachesAThreadAndAWindowOfAnotherProcess) {
    auto id = register_message("qmrk_qel_CROSS");
    ASSERT_TRUE(id);
    quill::testing::ChildProcess child("MessageChild.ServesPosts", {});
    std::istringstream where(child.receive());
    ThreadId thread = 0;
    WindowHandle window = 0;
    ProcessId parent = 0;
    where >> thread >> window >> parent;
    ASSERT_NE(thread, 0u);
    EXPECT_EQ(parent, current_process_id());
    auto found = find_window("QMRK_WSERVER_CLASS", static_cast<ProcessId>(child.pid()));
    ASSERT_TRUE(found) << last_error_text();
    EXPECT_EQ(*found, window);

    EXPECT_EQ(post_thread_message(thread, *id, 1, -5), Win32Error::kSuccess) << last_error_text();
    EXPECT_EQ(post_message(window, *id, 2, 3), Win32Error::kSuccess) << last_error_text();
    // 0x100000000 is one more than 32 bits can hold. A post to another process refuses such a
    // value instead of cutting it to 0, and nothing of it appears in the child's report.
    EXPECT_EQ(post_message(window, *id, 0x100000000u, 0), Win32Error::kInvalidParameter);
    // A quit posted to the thread ends the child's get loop, and only then does it send its
    // report.
    EXPECT_EQ(post_thread_message(thread, message::kQuit, 0, 0), Win32Error::kSuccess);
    const std::string self = std::to_string(current_process_id());
    EXPECT_EQ(child.receive(), "thread 1 -5 from " + self + "; window 2 3 dispatched; quit");
    // Has to come before the checks below, which need the process to be gone.
    EXPECT_TRUE(child.finish());
    // The child is gone, and its endpoint and window entry with it.
    EXPECT_EQ(post_thread_message(thread, *id, 0, 0), Win32Error::kInvalidThreadId);
    EXPECT_EQ(find_window("qmrk_wserver_class", static_cast<ProcessId>(child.pid())).error(),
              Win32Error::kFileNotFound);
}

TEST(CrossProcessPost, OneFromAnotherUserIsDropped) {
    if (getuid() != 0) GTEST_SKIP() << "needs to run as root to post as another user";
    Message next;
    peek_message(next, PeekMode::kRemove);  // this thread's queue and the process's endpoint
    auto path = detail::endpoint_path(current_process_id());
    ASSERT_TRUE(path);
    quill::testing::ChildProcess child(
        "MessageChild.PostsAsAnotherUser",
        {{"ENDPOINT_PATH", *path}, {"PARENT_THREAD", std::to_string(current_thread_id())}});
    // The foreign post is in the endpoint's queue once this word arrives. Only then is the test's
    // own post made, so it must line up behind the other.
    EXPECT_EQ(child.receive(), "sent");
    EXPECT_TRUE(child.finish());
    // A post of this user, after the other user's in the endpoint's queue, comes first.
    ASSERT_EQ(detail::post_to_process(current_process_id(), detail::PostTarget::kThread,
                                      current_thread_id(), Message{0, message::kUser + 8, 0, 0}),
              Win32Error::kSuccess);
    ASSERT_TRUE(get_message(next));
    // Had the foreign post been let in, kUser + 7 would have come first.
    EXPECT_EQ(next.id, message::kUser + 8);
}

// Connects to ENDPOINT_PATH, becomes the user "nobody" and posts to PARENT_THREAD.
TEST(MessageChild, PostsAsAnotherUser) {
    if (!quill::testing::is_child_process()) GTEST_SKIP() << "runs as a child process";
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most one byte less than the field holds. The address was zeroed, so the path
    // always ends in a zero.
    std::strncpy(address.sun_path, std::getenv("ENDPOINT_PATH"), sizeof address.sun_path - 1);
    // Connecting comes before the change of user: the path is checked at connect, and the new user
    // may not be allowed to reach it. The connected socket keeps working afterwards.
    ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(setresuid(65534, 65534, 65534), 0);
    // Twenty bytes, zeroed. The first three little-endian words are filled in: the kind of target,
    // the thread and the message id. The rest stays zero.
    std::uint8_t post[20] = {};
    store_le32(post, 1);  // a thread
    store_le32(post + 4, static_cast<std::uint32_t>(std::stoul(std::getenv("PARENT_THREAD"))));
    store_le32(post + 8, message::kUser + 7);
    ASSERT_EQ(send(fd, post, sizeof post, 0), static_cast<ssize_t>(sizeof post));
    quill::testing::child_send("sent");
}

// Collects the report in order of arrival: the procedure adds the posts to the window and the get
// loop those to the thread.
std::string served;

// Takes only registered messages, so creation and destruction go to the default procedure and
// leave no trace in the report.
std::intptr_t serving_procedure(WindowHandle window, std::uint32_t id, std::uintptr_t wparam,
                                std::intptr_t lparam) {
    if (id >= message::kFirstRegistered) {
        served +=
            "window " + std::to_string(wparam) + " " + std::to_string(lparam) + " dispatched; ";
        return 0;
    }
    return default_window_procedure(window, id, wparam, lparam);
}

// Makes a hidden window, reports its thread and window, and reports what it got until a quit.
TEST(MessageChild, ServesPosts) {
    if (!quill::testing::is_child_process()) GTEST_SKIP() << "runs as a child process";
    auto id = register_message("QMRK_QEL_cross");
    ASSERT_TRUE(id);
    ASSERT_EQ(register_window_class({"qmrk_wserver_class", serving_procedure, 0}),
              Win32Error::kSuccess);
    auto window =
        create_window("qmrk_wserver_class", "qmrk_server_window", window_style::kDisabled);
    ASSERT_TRUE(window);
    // Sent only when the window exists, because the parent looks it up and posts to it as soon as
    // it has read this line.
    quill::testing::child_send(std::to_string(current_thread_id()) + " " + std::to_string(*window) +
                               " " + std::to_string(parent_process_id()));
    Message next;
    while (get_message(next)) {
        // A post to the thread carries no window, which tells it from a post to the window with
        // the same id. sender is the process that posted it.
        if (next.window == 0 && next.id == *id) {
            served += "thread " + std::to_string(next.wparam) + " " + std::to_string(next.lparam) +
                      " from " + std::to_string(next.sender) + "; ";
        }
        // Runs for thread posts too. They have no window, so the procedure is not called and the
        // report gets them only once.
        dispatch_message(next);
    }
    quill::testing::child_send(served + "quit");
}

TEST(MessageWait, WakesForAnEventAMessageAndTheOtherProcessEnd) {
    // The process number keeps test runs going on at the same time from sharing one event.
    const std::string name = "msgwait-" + std::to_string(getpid());
    // Resets itself when a wait takes it, so the event set for the first wait does not end the
    // second.
    auto event = Event::create_or_open(name, EventReset::kAuto, false);
    ASSERT_TRUE(event);
    Message next;
    peek_message(next, PeekMode::kRemove);  // this thread's queue exists before the child posts
    quill::testing::ChildProcess child(
        "MessageChild.SignalsItsParent",
        {{"EVENT_NAME", name}, {"PARENT_THREAD", std::to_string(current_thread_id())}});
    // Opened while the child still runs, so that its end can be waited for later.
    auto process = Process::open(static_cast<ProcessId>(child.pid()));
    ASSERT_TRUE(process);
    // The order gives the results: 0 for the event, 1 for the end of the process, and 2, the size
    // of the set, for a message.
    const Waitable set[] = {*event, *process};

    child.send("set");
    // The time limit turns a wake-up that never comes into a failed test instead of a hang.
    auto fired = wait_any(set, 20000, WaitInput::kMessages);
    ASSERT_TRUE(fired) << last_error_text();
    EXPECT_EQ(*fired, 0u);
    child.send("post");
    fired = wait_any(set, 20000, WaitInput::kMessages);
    ASSERT_TRUE(fired);
    EXPECT_EQ(*fired, 2u);
    // Takes the message out, so that it cannot end the next wait, which is meant for the end of
    // the process.
    ASSERT_TRUE(peek_message(next, PeekMode::kRemove));
    EXPECT_EQ(next.id, message::kUser + 5);
    child.send("end");
    fired = wait_any(set, 20000, WaitInput::kMessages);
    ASSERT_TRUE(fired);
    EXPECT_EQ(*fired, 1u);
    EXPECT_TRUE(child.finish());
}

// Sets EVENT_NAME, posts to PARENT_THREAD, or ends, as the parent says.
TEST(MessageChild, SignalsItsParent) {
    if (!quill::testing::is_child_process()) GTEST_SKIP() << "runs as a child process";
    auto event = Event::open(std::getenv("EVENT_NAME"));
    ASSERT_TRUE(event);
    const auto parent =
        static_cast<ThreadId>(std::strtoul(std::getenv("PARENT_THREAD"), nullptr, 10));
    // An empty line ends the loop as well as end does, so the child does not go on without a
    // command.
    for (std::string line; (line = quill::testing::child_receive()) != "end" && !line.empty();) {
        if (line == "set") {
            ASSERT_EQ(event->set(), Win32Error::kSuccess);
        }
        if (line == "post") {
            ASSERT_EQ(post_thread_message(parent, message::kUser + 5, 0, 0), Win32Error::kSuccess);
        }
    }
}

TEST(ExitProcess, EndsTheProcessInsideAHandlerOfASentMessage) {
    quill::testing::ChildProcess child("MessageChild.EndsInsideDestroy", {});
    const auto process = static_cast<ProcessId>(child.pid());
    // Worked out from the process number while the child runs; the path is needed again after it
    // has ended.
    auto endpoint = detail::endpoint_path(process);
    ASSERT_TRUE(endpoint);
    EXPECT_EQ(child.receive(), "destroying");
    EXPECT_TRUE(child.finish());  // exit code 0
    // Ending inside a handler must still clean up: the endpoint's file and the window's entry are
    // both gone, though the get loop never came to its end.
    EXPECT_FALSE(std::filesystem::exists(*endpoint));
    EXPECT_EQ(find_window("ending_class", process).error(), Win32Error::kFileNotFound);
}

std::intptr_t ending_procedure(WindowHandle window, std::uint32_t id, std::uintptr_t wparam,
                               std::intptr_t lparam) {
    if (id == message::kDestroy) {
        quill::testing::child_send("destroying");
        // Does not return. The report has to be sent before it, and the other thread is still
        // waiting for an answer at this point.
        exit_process(0);
    }
    return default_window_procedure(window, id, wparam, lparam);
}

// As a server stops: a second thread sends kDestroy to the main thread's window, whose
// procedure ends the process.
TEST(MessageChild, EndsInsideDestroy) {
    if (!quill::testing::is_child_process()) GTEST_SKIP() << "runs as a child process";
    ASSERT_EQ(register_window_class({"ending_class", ending_procedure, 0}), Win32Error::kSuccess);
    // Static, so that the thread function can use it without a capture; Thread::start also takes a
    // separate pointer, which is null here.
    static WindowHandle window = *create_window("ending_class", "", 0);
    auto listener = Thread::start(
        [](void*) -> std::uint32_t {
            (void)send_message(window, message::kDestroy, 0, 0);
            return 1;  // not reached: the process ends inside the handler
        },
        nullptr);
    ASSERT_TRUE(listener);
    Message next;
    while (get_message(next)) dispatch_message(next);
    // Reached only if the loop ends by a quit, whereas the process should end inside get_message
    // while it handles the sent message.
    FAIL() << "the message loop ended";
}

// The runtime directory under a private XDG_RUNTIME_DIR of the test.
class RuntimeDirectoryTest : public quill::testing::TempDirTest {
  protected:
    // The old value is copied into a string, because the pointer from getenv may no longer be
    // valid after setenv.
    void SetUp() override {
        const char* saved = std::getenv("XDG_RUNTIME_DIR");
        saved_ = saved != nullptr ? std::optional<std::string>(saved) : std::nullopt;
        setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    }
    // A variable that was not set before is removed again, not left empty, since the two are
    // different to a reader.
    void TearDown() override {
        if (saved_) {
            setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
    }
    std::optional<std::string> saved_;
};

TEST_F(RuntimeDirectoryTest, IsPrivateAndRefusedWhenNot) {
    auto made = runtime_directory();
    ASSERT_TRUE(made) << last_error_text();
    // rfind with position 0 matches only at the very start, so this tests for a prefix.
    EXPECT_EQ(made->rfind(dir_.path() + "/quill-", 0), 0u);
    struct stat status {};
    // lstat looks at the entry itself and does not follow a link, so the mode checked is that of
    // the name returned.
    ASSERT_EQ(lstat(made->c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    // A directory others may read is refused, not repaired: the call reports kAccessDenied and
    // hands out no path.
    chmod(made->c_str(), 0755);
    EXPECT_EQ(runtime_directory().error(), Win32Error::kAccessDenied);
    std::filesystem::remove(*made);
    std::filesystem::create_directory(dir_.path("elsewhere"));
    // The target gets the right mode and belongs to the same user, so the link itself is the only
    // ground left for refusing it.
    chmod(dir_.path("elsewhere").c_str(), 0700);
    std::filesystem::create_directory_symlink(dir_.path("elsewhere"), *made);
    EXPECT_EQ(runtime_directory().error(), Win32Error::kAccessDenied);
    dir_.leave("elsewhere");
    dir_.leave(std::filesystem::path(*made).filename().string());  // the link in its place
}

}  // namespace
}  // namespace platform
