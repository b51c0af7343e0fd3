// Round trips of the cheapest request between a client's transport (the one kuvsql's proxy
// uses) and a querrin that the client starts through kuv.ini, beside the anchor, a benchmark of
// its own in the same run: the platform's semaphore ping-pong between two processes
// (ping_pong.h). Counter
// round_trips_per_second; the round trips report ratio = their time / the anchor's time
// (testing/anchor_ratio.h).
//
// The cheapest request is a GetInfo on a handle the server never issued: the connection thread
// hands it to the stub, which checks the handle and answers {2: 40972}; the client raises that
// code. (Without a back end querrin refuses every connect, so no request can succeed.)
//
// A third measure separates the channel from the driver: the same request against a server of
// this program whose connections answer every request with its type, as a successful request
// would be answered.
//
// The plain server is this program again, started by the client's attach with
// IPC_BENCH_SERVER=<server name>.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/process.h"
#include "platform/thread.h"
#include "platform/wait_scale.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/service/ipc/client/channel.h"
#include "sqldriver/service/ipc/client/launcher.h"
#include "sqldriver/service/ipc/client/shm_transport.h"
#include "sqldriver/service/ipc/client/transport.h"
#include "sqldriver/service/ipc/server/connection_service.h"
#include "sqldriver/service/ipc/bench/ping_pong.h"
#include "testing/anchor_ratio.h"

namespace {

// Answers every request with item 11 holding its type.
class PlainService : public KuvConnectionService {
  public:
    void Initialize() override {}
    const std::uint8_t* Serve(std::uint8_t*, std::size_t, std::uint8_t* reply,
                              std::size_t reply_size, std::int32_t type) override {
        CKuvPacket packet;
        packet.Attach(reply, reply_size);
        packet.PutPointer(11, static_cast<std::uint32_t>(type));
        return reply;
    }
    void Terminate() override {}
};

// The plain server: serves until it is killed.
int RunServer(const std::string& name) {
    KuvSetStartupError(0);  // no kuv.ini needed here
    KuvSetConnectionServiceFactory([]() -> KuvConnectionService* { return new PlainService; });
    CKuvLauncher launcher;
    if (!KuvTry([&] { launcher.Start(CKuvUcStr(("/bench/" + name).c_str())); })) return 1;
    for (;;) platform::sleep_ms(1000);  // until the benchmark kills it
}

void BM_QuerrinRequestRoundTrip(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ipc-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "kuv.ini")
        << "[bench]\nDriver = QUERRIN\n[QUERRIN]\nPath = " << QUERRIN_PROGRAM << "\n";
    setenv("KUV", dir.c_str(), 1);
    CKuvLauncher launcher;
    std::unique_ptr<CKuvTransport> transport;
    if (!KuvTry([&] { transport.reset(launcher.LocateDriver(CKuvUcStr("bench"))); })) {
        state.SkipWithError("cannot start querrin");
        return;
    }
    CKuvRequestContext context;
    context.Create(10);
    for (auto _ : state) {
        const bool answered = !KuvTry([&] { transport->SendGetInfo(context, 0, 0); });
        if (!answered || KuvErrorCode() != kKuvErrInternal) {
            state.SkipWithError("unexpected answer");
            break;
        }
    }
    state.counters["round_trips_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    transport.reset();  // disconnects: querrin stops once it is idle
    std::filesystem::remove_all(dir);
}

void BM_ChannelRoundTrip(benchmark::State& state) {
    const std::string name = "ipcbench" + std::to_string(getpid());
    setenv("IPC_BENCH_SERVER", name.c_str(), 1);
    CKuvShmTransport transport;
    const bool connected = KuvTry([&] {
        KuvChannel& channel = transport.Channel();
        name.copy(channel.server_name, kKuvServerNameSize - 1);
        KuvAttachServer("/proc/self/exe", channel);
        transport.OpenConnection();
    });
    unsetenv("IPC_BENCH_SERVER");
    if (!connected) {
        state.SkipWithError(("cannot start the server: " + std::to_string(KuvErrorCode())).c_str());
        return;
    }
    CKuvRequestContext context;
    context.Create(10);
    for (auto _ : state) {
        if (transport.SendGetInfo(context, 0, 0) != kKuvRequestGetInfo) {
            state.SkipWithError("unexpected answer");
            break;
        }
    }
    state.counters["round_trips_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    ::kill(static_cast<pid_t>(transport.Channel().server.id()), SIGKILL);
}

BENCHMARK(BM_SemaphorePingPong)->UseRealTime();
BENCHMARK(BM_ChannelRoundTrip)->UseRealTime();
BENCHMARK(BM_QuerrinRequestRoundTrip)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (const int partner = RunPingPongPartnerIfAsked(); partner >= 0) return partner;
    if (const char* name = std::getenv("IPC_BENCH_SERVER")) return RunServer(name);
    return quill::testing::run_with_anchor_ratios(
        argc, argv,
        {{"BM_ChannelRoundTrip", "BM_SemaphorePingPong"},
         {"BM_QuerrinRequestRoundTrip", "BM_SemaphorePingPong"}});
}
