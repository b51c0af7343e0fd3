// Round trips between two processes: a ping-pong over two named semaphores, over two auto-reset
// events, and over two semaphores where the waiting side also watches the partner's end (as a
// client waits for a reply or its server's end), against the anchor, a benchmark of its own in
// the same run: the same ping-pong over POSIX named semaphores (sem_open). Counter
// round_trips_per_second; the platform's ping-pongs report ratio = their time / the anchor's
// time (testing/anchor_ratio.h).
//
// The partner is this program again, started with PLATFORM_BENCH_PARTNER=<kind> and
// PLATFORM_BENCH_NAME=<name base>: it waits for "ping", answers "pong", and ends once the
// stop word in the shared memory <base>.stop is set.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <semaphore.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/event.h"
#include "platform/named_semaphore.h"
#include "platform/process.h"
#include "platform/shared_memory.h"
#include "platform/wait.h"
#include "testing/anchor_ratio.h"

namespace {

using platform::kInfinite;

// The two directions of one kind of ping-pong.
struct SemaphorePair {
    platform::NamedSemaphore ping, pong;
    explicit SemaphorePair(const std::string& base)
        : ping(platform::NamedSemaphore::create_or_open(base + ".ping", 0, 1).value()),
          pong(platform::NamedSemaphore::create_or_open(base + ".pong", 0, 1).value()) {}
    void send(platform::NamedSemaphore& side) { (void)side.release(1); }
    void receive(platform::NamedSemaphore& side) { side.take(kInfinite); }
};

struct EventPair {
    platform::Event ping, pong;
    explicit EventPair(const std::string& base)
        : ping(platform::Event::create_or_open(base + ".ping", platform::EventReset::kAuto, false)
                   .value()),
          pong(platform::Event::create_or_open(base + ".pong", platform::EventReset::kAuto, false)
                   .value()) {}
    void send(platform::Event& side) { side.set(); }
    void receive(platform::Event& side) { side.wait(kInfinite); }
};

struct PosixPair {
    sem_t* ping;
    sem_t* pong;
    std::string names[2];
    explicit PosixPair(const std::string& base)
        : names{"/" + base + ".posix.ping", "/" + base + ".posix.pong"} {
        ping = sem_open(names[0].c_str(), O_CREAT, 0600, 0);
        pong = sem_open(names[1].c_str(), O_CREAT, 0600, 0);
    }
    ~PosixPair() {
        sem_close(ping);
        sem_close(pong);
    }
    void send(sem_t* side) { sem_post(side); }
    void receive(sem_t* side) {
        while (sem_wait(side) != 0) {
        }
    }
};

// The stop word the partner reads after each ping.
std::uint32_t& stop_word(platform::SharedMemory& memory) {
    return *static_cast<std::uint32_t*>(memory.data());
}

template <class Pair>
int run_partner(const std::string& base) {
    Pair pair(base);
    auto memory = platform::SharedMemory::create_or_open(base + ".stop", 4096);
    if (!memory) return 1;
    for (;;) {
        pair.receive(pair.ping);
        if (std::atomic_ref<std::uint32_t>(stop_word(*memory)).load() != 0) return 0;
        pair.send(pair.pong);
    }
}

// Starts the partner of `kind`, measures round trips, then stops the partner and waits for it.
template <class Pair, bool kWatchPartner = false>
void ping_pong(benchmark::State& state, const char* kind) {
    const std::string base = "bench-" + std::to_string(getpid()) + "-" + kind;
    Pair pair(base);
    auto memory = platform::SharedMemory::create_or_open(base + ".stop", 4096);
    setenv("PLATFORM_BENCH_PARTNER", kind, 1);
    setenv("PLATFORM_BENCH_NAME", base.c_str(), 1);
    auto partner = platform::Process::start("/proc/self/exe");
    unsetenv("PLATFORM_BENCH_PARTNER");
    if (!memory || !partner) {
        state.SkipWithError("cannot start the partner");
        return;
    }
    for (auto _ : state) {
        pair.send(pair.ping);
        if constexpr (kWatchPartner) {
            const platform::Waitable reply[] = {pair.pong, *partner};
            if (*platform::wait_any(reply, kInfinite) != 0) {
                state.SkipWithError("the partner ended");
                break;
            }
        } else {
            pair.receive(pair.pong);
        }
    }
    state.counters["round_trips_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    std::atomic_ref<std::uint32_t>(stop_word(*memory)).store(1);
    pair.send(pair.ping);
    partner->wait(kInfinite);
    platform::SharedMemory::remove(base + ".stop");
}

void BM_PosixSemaphorePingPong(benchmark::State& state) {
    ping_pong<PosixPair>(state, "posix");
    for (const char* side : {".posix.ping", ".posix.pong"}) {
        sem_unlink(("/bench-" + std::to_string(getpid()) + "-posix" + side).c_str());
    }
}
void BM_SemaphorePingPong(benchmark::State& state) {
    ping_pong<SemaphorePair>(state, "semaphore");
}
void BM_SemaphorePingPongWatchingThePartner(benchmark::State& state) {
    ping_pong<SemaphorePair, true>(state, "semaphore-watching");
}
void BM_EventPingPong(benchmark::State& state) {
    ping_pong<EventPair>(state, "event");
}

BENCHMARK(BM_PosixSemaphorePingPong)->UseRealTime();
BENCHMARK(BM_SemaphorePingPong)->UseRealTime();
BENCHMARK(BM_SemaphorePingPongWatchingThePartner)->UseRealTime();
BENCHMARK(BM_EventPingPong)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (const char* kind = std::getenv("PLATFORM_BENCH_PARTNER")) {
        const std::string which = kind, base = std::getenv("PLATFORM_BENCH_NAME");
        if (which == "posix") return run_partner<PosixPair>(base);
        if (which == "event") return run_partner<EventPair>(base);
        return run_partner<SemaphorePair>(base);
    }
    return quill::testing::run_with_anchor_ratios(
        argc, argv,
        {{"BM_SemaphorePingPong", "BM_PosixSemaphorePingPong"},
         {"BM_SemaphorePingPongWatchingThePartner", "BM_PosixSemaphorePingPong"},
         {"BM_EventPingPong", "BM_PosixSemaphorePingPong"}});
}
