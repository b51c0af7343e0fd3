// Benchmarks of the message-file library, each beside its anchor, a benchmark of its own in the
// same run on the same file (<name>Anchor/<argument>):
//   Fetch/<messages>      fetching texts already loaded, for files of 10 to 100000 messages
//                         (flat); anchor: indexing a vector of the same text addresses
//   OpenEntries/<n>       xmf_open and xmf_close of files of n message-table entries with short
//                         texts (grows with n)
//   OpenTextSize/<bytes>  xmf_open and xmf_close of files of 1000 entries whose texts are <bytes>
//                         long (flat)
// The open benchmarks' anchor is a plain fopen + fread of the bytes xmf_open reads (the trailer,
// the header, the character table and the two index tables). Each reports ratio = its time / its
// anchor's time (testing/anchor_ratio.h).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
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
#include "testing/anchor_ratio.h"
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

// An open file of `messages` messages with a fixed pseudo-random order of 4096 of them, all
// loaded before timing, and the addresses of their texts.
struct FetchOrder {
    explicit FetchOrder(int messages)
        : opened(xmf_open(files().get(messages, 16).c_str(), quiet_error) != -1) {
        unsigned seed = 12345;
        for (int i = 0; opened && i < 4096; ++i) {
            seed = seed * 1103515245u + 12345u;
            const int index = static_cast<int>((seed >> 8) % static_cast<unsigned>(messages));
            ids.emplace_back(index / kPerModule, index % kPerModule + 1);
            texts.push_back(xmf_get_message(ids.back().first, ids.back().second, nullptr));
        }
    }
    ~FetchOrder() {
        if (opened) xmf_close();
    }

    bool opened;
    std::vector<std::pair<int, int>> ids;  // (module, number)
    std::vector<const char*> texts;
};

// The anchor: the same lookups in a plain vector of the addresses.
void BM_FetchAnchor(benchmark::State& state) {
    const FetchOrder order(static_cast<int>(state.range(0)));
    if (!order.opened) return;
    std::size_t next = 0;
    for (auto _ : state) benchmark::DoNotOptimize(order.texts[next++ & 4095]);
}

void BM_Fetch(benchmark::State& state) {
    const FetchOrder order(static_cast<int>(state.range(0)));
    if (!order.opened) return;
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& [module, number] = order.ids[next++ & 4095];
        benchmark::DoNotOptimize(xmf_get_message(module, number, nullptr));
    }
}

void message_counts(benchmark::internal::Benchmark* family) {
    family->Arg(10)->Arg(1000)->Arg(100000);
}
BENCHMARK(BM_FetchAnchor)->Apply(message_counts);
BENCHMARK(BM_Fetch)->Apply(message_counts);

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

void open_and_close(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        if (xmf_open(path.c_str(), quiet_error) == -1) return;
        xmf_close();
    }
}

void read_as_open_does(benchmark::State& state, const std::string& path) {
    for (auto _ : state) read_like_open(path.c_str());
}

const std::string& entries_file(const benchmark::State& state) {
    return files().get(static_cast<int>(state.range(0)), 16);
}

void BM_OpenEntriesAnchor(benchmark::State& state) {
    read_as_open_does(state, entries_file(state));
}
void BM_OpenEntries(benchmark::State& state) {
    open_and_close(state, entries_file(state));
}
void entry_counts(benchmark::internal::Benchmark* family) {
    family->Arg(10)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_OpenEntriesAnchor)->Apply(entry_counts);
BENCHMARK(BM_OpenEntries)->Apply(entry_counts);

const std::string& text_size_file(const benchmark::State& state) {
    return files().get(1000, static_cast<int>(state.range(0)));
}

void BM_OpenTextSizeAnchor(benchmark::State& state) {
    read_as_open_does(state, text_size_file(state));
}
void BM_OpenTextSize(benchmark::State& state) {
    open_and_close(state, text_size_file(state));
}
void text_sizes(benchmark::internal::Benchmark* family) {
    family->Arg(16)->Arg(1024)->Arg(16384)->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_OpenTextSizeAnchor)->Apply(text_sizes);
BENCHMARK(BM_OpenTextSize)->Apply(text_sizes);

}  // namespace

int main(int argc, char** argv) {
    return quill::testing::run_with_anchor_ratios(argc, argv,
                                                  {{"BM_Fetch", "BM_FetchAnchor"},
                                                   {"BM_OpenEntries", "BM_OpenEntriesAnchor"},
                                                   {"BM_OpenTextSize", "BM_OpenTextSizeAnchor"}});
}
