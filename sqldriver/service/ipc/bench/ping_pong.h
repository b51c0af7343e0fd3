// The anchor of the round-trip benchmarks: the platform's semaphore ping-pong between two
// processes, the partner being the benchmark program itself, started again with
// IPC_BENCH_PARTNER=<name base>. Counter round_trips_per_second.
#pragma once

#include <benchmark/benchmark.h>

void BM_SemaphorePingPong(benchmark::State& state);

// In the partner process: serves the ping-pong until the benchmark stops it and returns the
// exit status; -1 in any other process. A benchmark program's main calls it first.
int RunPingPongPartnerIfAsked();
