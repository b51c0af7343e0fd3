// Benchmarks of the message-file library, each beside its anchor measured in the same run:
//   Fetch/<messages>      fetching texts already loaded, for files of 10 to 100000 messages
//                         (flat); anchor: indexing a vector of the same text addresses
//   OpenEntries/<n>       xmf_open of files of n message-table entries with short texts
//                         (grows with n)
//   OpenTextSize/<bytes>  xmf_open of files of 1000 entries whose texts are <bytes> long (flat)
// The open benchmarks report anchor_us, a plain fopen + fread of the bytes xmf_open reads (the
// trailer, the header, the character table and the two index tables), and ratio = open/anchor.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "msgfile/xmf.h"
#include "msgfile/xmx_format.h"
#include "platform/endian.h"
#include "tools/xmxc/xmx_compiler.h"

namespace {

constexpr int kPerModule = 25000;  // a module holds at most 32767 messages

// A directory of compiled files, made on first use and removed at exit.
class Files {
  public:
    ~Files() { std::filesystem::remove_all(dir_); }

    // The path of a file of `messages` messages whose texts are `text_size` bytes long.
    const std::string& get(int messages, int text_size) {
        const auto key = std::make_pair(messages, text_size);
        auto found = paths_.find(key);
        if (found != paths_.end()) return found->second;
        const auto compiled = xmx::compile(source(messages, text_size));
        if (!compiled.ok()) {
            std::fprintf(stderr, "xmf_bench: %s\n", compiled.error.c_str());
            std::exit(1);
        }
        const std::string path =
            dir() + "/m" + std::to_string(messages) + "-" + std::to_string(text_size) + ".xmx";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(compiled.bytes.data()),
                   static_cast<std::streamsize>(compiled.bytes.size()));
        return paths_.emplace(key, path).first->second;
    }

  private:
    static std::string source(int messages, int text_size) {
        std::string text;
        const std::string body(static_cast<std::size_t>(text_size), 'x');
        for (int i = 0; i < messages; ++i) {
            if (i % kPerModule == 0) text += "module " + std::to_string(i / kPerModule) + "\n";
            text += std::to_string(i % kPerModule + 1) + " \"" + body + "\"\n";
        }
        return text;
    }

    const std::string& dir() {
        if (dir_.empty()) {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "xmf-bench-XXXXXX").string();
            if (mkdtemp(pattern.data()) == nullptr) std::exit(1);
            dir_ = pattern;
        }
        return dir_;
    }

    std::string dir_;
    std::map<std::pair<int, int>, std::string> paths_;
};

Files& files() {
    static Files the_files;
    return the_files;
}

int quiet_error(const char* text) {
    std::fprintf(stderr, "%s", text);
    std::exit(1);
}

void BM_Fetch(benchmark::State& state) {
    const int messages = static_cast<int>(state.range(0));
    if (xmf_open(files().get(messages, 16).c_str(), quiet_error) == -1) return;
    // A fixed pseudo-random order of 4096 messages, all loaded before timing.
    std::vector<std::pair<int, int>> order;
    std::vector<const char*> anchor_table;
    unsigned seed = 12345;
    for (int i = 0; i < 4096; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int index = static_cast<int>((seed >> 8) % static_cast<unsigned>(messages));
        order.emplace_back(index / kPerModule, index % kPerModule + 1);
        anchor_table.push_back(xmf_get_message(order.back().first, order.back().second, nullptr));
    }
    using Clock = std::chrono::steady_clock;
    std::size_t next = 0;
    const auto fetch_start = Clock::now();
    for (auto _ : state) {
        const auto& [module, number] = order[next++ & 4095];
        benchmark::DoNotOptimize(xmf_get_message(module, number, nullptr));
    }
    const std::chrono::duration<double, std::nano> fetched = Clock::now() - fetch_start;
    // The anchor: the same lookups in a plain vector of the addresses.
    const auto anchor_start = Clock::now();
    for (std::int64_t i = 0; i < state.iterations(); ++i) {
        benchmark::DoNotOptimize(anchor_table[static_cast<std::size_t>(i) & 4095]);
    }
    const std::chrono::duration<double, std::nano> anchored = Clock::now() - anchor_start;
    state.counters["anchor_ns"] = anchored.count() / static_cast<double>(state.iterations());
    state.counters["ratio"] = fetched.count() / anchored.count();
    xmf_close();
}
BENCHMARK(BM_Fetch)->Arg(10)->Arg(1000)->Arg(100000);

// The bytes xmf_open reads, read with plain C streams.
void read_like_open(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    std::uint8_t trailer[xmx::kTrailerSize];
    std::fseek(file, -static_cast<long>(xmx::kTrailerSize), SEEK_END);
    std::fread(trailer, 1, sizeof trailer, file);
    const long base = std::ftell(file) - static_cast<long>(xmx::kTrailerSize) -
                      static_cast<long>(platform::load_le32(trailer));
    std::uint8_t header[xmx::kHeaderSize];
    std::fseek(file, base, SEEK_SET);
    std::fread(header, 1, sizeof header, file);
    auto number = [&](std::size_t n) {
        return platform::load_le32(header + xmx::kNumbersOffset + 4 * n);
    };
    static std::vector<std::uint8_t> bytes;
    bytes.resize(std::max<std::size_t>(xmx::kCharTableSize, number(xmx::kN4IndexTablesSize)));
    std::fseek(file, base + static_cast<long>(number(xmx::kN1CharTableOffset)), SEEK_SET);
    std::fread(bytes.data(), 1, xmx::kCharTableSize, file);
    std::fseek(file, base + static_cast<long>(number(xmx::kN7ModuleTableOffset)), SEEK_SET);
    std::fread(bytes.data(), 1, number(xmx::kN4IndexTablesSize), file);
    std::fclose(file);
}

// Times xmf_open + xmf_close of `path` per iteration, and the anchor beside it.
void measure_open(benchmark::State& state, const std::string& path) {
    using Clock = std::chrono::steady_clock;
    std::chrono::duration<double, std::micro> opened{0}, anchored{0};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (xmf_open(path.c_str(), quiet_error) == -1) return;
        xmf_close();
        const auto t1 = Clock::now();
        read_like_open(path.c_str());
        const auto t2 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        opened += t1 - t0;
        anchored += t2 - t1;
    }
    state.counters["anchor_us"] = anchored.count() / static_cast<double>(state.iterations());
    state.counters["ratio"] = opened.count() / anchored.count();
}

void BM_OpenEntries(benchmark::State& state) {
    measure_open(state, files().get(static_cast<int>(state.range(0)), 16));
}
BENCHMARK(BM_OpenEntries)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_OpenTextSize(benchmark::State& state) {
    measure_open(state, files().get(1000, static_cast<int>(state.range(0))));
}
BENCHMARK(BM_OpenTextSize)
    ->Arg(16)
    ->Arg(1024)
    ->Arg(16384)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
