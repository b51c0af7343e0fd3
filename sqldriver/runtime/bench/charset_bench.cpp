// Converting Western European text between cp1252 and 16-bit units: the runtime's character
// set (loaded from the build tree's definition file) beside its anchor, a benchmark of its own
// in the same run for each direction, glibc's iconv doing the same. The runtime's conversions
// report ratio = their time / iconv's time (testing/anchor_ratio.h).
#include <benchmark/benchmark.h>

#include <iconv.h>

#include <string>
#include <vector>

#include "sqldriver/runtime/charset.h"
#include "sqldriver/runtime/profile.h"
#include "sqldriver/runtime/raise.h"
#include "testing/anchor_ratio.h"

namespace {

// About 4 KB of text with accented letters, as a client sends it.
const std::string& native_text() {
    static const std::string text = [] {
        std::string t;
        while (t.size() < 4096)
            t += "Caf\xe9 cr\xe8"
                 "me, na\xefve fa\xe7"
                 "ade \x80 12,50; ";
        return t;
    }();
    return text;
}

const KuvCharSet* cp1252() {
    static const KuvCharSet* set = [] {
        CKuvProfile profile(KUV_DATA_DIR "/kuv.ini");
        const KuvCharSet* loaded = nullptr;
        KuvTry([&] { loaded = KuvLoadCharSet("cp1252", &profile); });
        return loaded;
    }();
    return set;
}

std::vector<char16_t> units_of(const std::string& text) {
    std::vector<char16_t> units(text.size() + 1);
    KuvNativeToUcs(units.data(), static_cast<int>(units.size()), text.c_str(), -1, cp1252());
    return units;
}

void BM_KuvNativeToUcs(benchmark::State& state) {
    if (!cp1252()) return state.SkipWithError("cp1252 not loaded");
    std::vector<char16_t> out(native_text().size() + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(KuvNativeToUcs(out.data(), static_cast<int>(out.size()),
                                                native_text().c_str(), -1, cp1252()));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(native_text().size()));
}

void BM_KuvUcsToNative(benchmark::State& state) {
    if (!cp1252()) return state.SkipWithError("cp1252 not loaded");
    const std::vector<char16_t> units = units_of(native_text());
    std::vector<char> out(native_text().size() + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            KuvUcsToNative(out.data(), static_cast<int>(out.size()), units.data(), -1, cp1252()));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(native_text().size()));
}

// iconv over the same text, `to` from `from`.
void iconv_loop(benchmark::State& state, const char* to, const char* from, std::string input) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return state.SkipWithError("no iconv");
    std::string out(4 * input.size(), '\0');
    for (auto _ : state) {
        char* in_at = input.data();
        char* out_at = out.data();
        std::size_t in_left = input.size(), out_left = out.size();
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(iconv(cd, &in_at, &in_left, &out_at, &out_left));
    }
    iconv_close(cd);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(native_text().size()));
}

void BM_IconvToUtf16(benchmark::State& state) {
    iconv_loop(state, "UTF-16LE", "CP1252", native_text());
}

void BM_IconvFromUtf16(benchmark::State& state) {
    const std::vector<char16_t> units = units_of(native_text());
    iconv_loop(state, "CP1252", "UTF-16LE",
               std::string(reinterpret_cast<const char*>(units.data()), 2 * native_text().size()));
}

BENCHMARK(BM_IconvToUtf16);
BENCHMARK(BM_KuvNativeToUcs);
BENCHMARK(BM_IconvFromUtf16);
BENCHMARK(BM_KuvUcsToNative);

}  // namespace

int main(int argc, char** argv) {
    return quill::testing::run_with_anchor_ratios(
        argc, argv,
        {{"BM_KuvNativeToUcs", "BM_IconvToUtf16"}, {"BM_KuvUcsToNative", "BM_IconvFromUtf16"}});
}
