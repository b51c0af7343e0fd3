// The semaphore ping-pong between this process and a partner process.
#include "sqldriver/service/ipc/bench/ping_pong.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "platform/named_semaphore.h"
#include "platform/process.h"
#include "platform/shared_memory.h"
#include "platform/wait_scale.h"

namespace {

using platform::kInfinite;

// Both processes build this from the same base name, so they open the same two semaphores. Each is
// created with count 0 and maximum 1: a unit in ping gives the turn to the partner, a unit in pong
// gives it back.
struct Pair {
    platform::NamedSemaphore ping, pong;
    explicit Pair(const std::string& base)
        : ping(platform::NamedSemaphore::create_or_open(base + ".ping", 0, 1).value()),
          pong(platform::NamedSemaphore::create_or_open(base + ".pong", 0, 1).value()) {}
};

std::uint32_t& StopWord(platform::SharedMemory& memory) {
    return *static_cast<std::uint32_t*>(memory.data());
}

int RunPartner(const std::string& base) {
    Pair pair(base);
    auto memory = platform::SharedMemory::create_or_open(base + ".stop", 4096);
    if (!memory) return 1;
    for (;;) {
        pair.ping.take(kInfinite);
        // Read only after a ping has arrived, so the last ping, which carries no round trip, wakes
        // the partner to find 1 here and exit with status 0.
        if (std::atomic_ref<std::uint32_t>(StopWord(*memory)).load() != 0) return 0;
        (void)pair.pong.release(1);
    }
}

}  // namespace

void BM_SemaphorePingPong(benchmark::State& state) {
    const std::string base = "ipc-bench-" + std::to_string(getpid());
    Pair pair(base);
    auto memory = platform::SharedMemory::create_or_open(base + ".stop", 4096);
    // The partner inherits the environment as it stands at its start, so the variable is set just
    // before and removed right after.
    setenv("IPC_BENCH_PARTNER", base.c_str(), 1);
    auto partner = platform::Process::start("/proc/self/exe");
    unsetenv("IPC_BENCH_PARTNER");
    if (!memory || !partner) {
        state.SkipWithError("cannot start the partner");
        return;
    }
    for (auto _ : state) {
        (void)pair.ping.release(1);
        pair.pong.take(kInfinite);
    }
    state.counters["round_trips_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The store must come before the ping: in the other order the partner could read 0, answer,
    // and block in its next take, and the wait below would not end.
    std::atomic_ref<std::uint32_t>(StopWord(*memory)).store(1);
    (void)pair.ping.release(1);
    partner->wait(kInfinite);
    platform::SharedMemory::remove(base + ".stop");
}

int RunPingPongPartnerIfAsked() {
    const char* base = std::getenv("IPC_BENCH_PARTNER");
    return base ? RunPartner(base) : -1;
}
