// Benchmarks of the extension-program link across processes, beside their anchor, a benchmark
// of its own in the same run:
//   EventPingPong  anchor: one event set by this process and answered by a second process
//                  setting another (the raw hand-over and hand-back)
//   LinkCall       a call of the test program's C:QELECHO with one short argument and one short
//                  result, host to program and back, in event mode; reports calls/s and
//                  ratio = a call's time / a ping-pong's time (testing/anchor_ratio.h)
// The second process of the anchor is this program again, chosen by an environment setting.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "hostlink/tests/test_program.h"
#include "platform/event.h"
#include "platform/process.h"
#include "platform/wait.h"
#include "standins/host/link/link_host.h"
#include "testing/anchor_ratio.h"

namespace {

constexpr const char* kEchoChild = "QUILL_LINK_BENCH_ECHO";  // value: the parent's process id
constexpr const char* kPing = "link_bench.ping";
constexpr const char* kPong = "link_bench.pong";

// The anchor's second process: answers each ping with a pong until its parent ends.
int run_echo_child(const char* parent_id) {
    auto parent = platform::Process::open(static_cast<platform::ProcessId>(std::stoul(parent_id)));
    auto ping = platform::Event::open(kPing);
    auto pong = platform::Event::open(kPong);
    if (!parent || !ping || !pong) return 1;
    for (;;) {
        const platform::Waitable objects[] = {*ping, *parent};
        const auto fired = platform::wait_any(objects, platform::kInfinite);
        if (!fired || *fired != 0) return 0;
        (void)pong->set();
    }
}

void EventPingPong(benchmark::State& state) {
    auto ping = platform::Event::create_or_open(kPing, platform::EventReset::kAuto, false);
    auto pong = platform::Event::create_or_open(kPong, platform::EventReset::kAuto, false);
    if (!ping || !pong) return state.SkipWithError("events");
    setenv(kEchoChild, std::to_string(platform::current_process_id()).c_str(), 1);
    auto child = platform::Process::start("/proc/self/exe");
    unsetenv(kEchoChild);
    if (!child) return state.SkipWithError("echo process");
    for (auto _ : state) {
        (void)ping->set();
        if (pong->wait(30000) != platform::Win32Error::kSuccess) {
            return state.SkipWithError("no pong");
        }
    }
}
BENCHMARK(EventPingPong)->UseRealTime();

void LinkCall(benchmark::State& state) {
    quillhost::HostSession::Options options;
    options.program_path = QEL_TEST_PROGRAM;
    quillhost::HostSession session(options);
    session.add_action(quillhost::HostAction::load());
    quillhost::LinkHost::Options link_options;
    link_options.buffer_number = 30;
    auto host = quillhost::LinkHost::start(QEL_TEST_PROGRAM, session, link_options);
    if (!host) return state.SkipWithError("the test program did not attach");
    while (session.functions().size() < 4 && (*host)->wait_for_request()) (*host)->serve_request();
    const quillhost::HostList argument = {quillhost::HostValue::make_short(5)};
    for (auto _ : state) {
        session.add_action(quillhost::HostAction::call(qlk::testing::kEchoFunction, argument));
        const std::size_t results = session.results().size();
        while (session.results().size() == results) {
            if (!(*host)->wait_for_request() || !(*host)->serve_request()) {
                return state.SkipWithError("the program left");
            }
        }
    }
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    session.add_action(quillhost::HostAction::terminate());
    (void)(*host)->serve_until_left();
    (void)(*host)->wait_for_end();
}
BENCHMARK(LinkCall)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (const char* parent = std::getenv(kEchoChild)) return run_echo_child(parent);
    return quill::testing::run_with_anchor_ratios(argc, argv, {{"LinkCall", "EventPingPong"}});
}
