// The statements' libFuzzer target: each input, read as 16-bit units, is parsed as a whole
// statement; a code outside the parser's own, or a print that does not read back as the same
// print, is a finding. An empty corpus directory is given the query seeds first.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "sqldriver/parser/fuzz/lex_entry.h"
#include "sqldriver/parser/fuzz/round_trip_entry.h"
#include "sqldriver/parser/fuzz/statement_seeds.h"
#include "sqldriver/runtime/ucstr.h"

namespace {

// Writes each seed as little-endian 16-bit units into `directory` when it holds no input yet.
void seed_corpus(const std::filesystem::path& directory) {
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error) ||
        !std::filesystem::is_empty(directory, error))
        return;
    int index = 0;
    for (const char* seed : kKuvStatementSeeds) {
        std::ofstream file(directory / ("seed-" + std::to_string(index++)), std::ios::binary);
        for (const char* unit = seed; *unit; ++unit) {
            file.put(*unit);
            file.put('\0');
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i) {
        if ((*argv)[i][0] != '-') seed_corpus((*argv)[i]);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const KuvRoundTrip trip = KuvRoundTripStatement(KuvFuzzText(data, size));
    if (trip.error != 0 && !KuvIsParserErrorCode(trip.error)) __builtin_trap();
    if (!trip.Holds()) __builtin_trap();
    return 0;
}
