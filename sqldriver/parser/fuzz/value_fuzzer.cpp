// The value expressions' libFuzzer target: each input, read as 16-bit units, is parsed as a value
// expression; a code outside the rules' own, or a print that does not read back as the same
// print, is a finding.
#include <cstddef>
#include <cstdint>

#include "sqldriver/parser/fuzz/lex_entry.h"
#include "sqldriver/parser/fuzz/round_trip_entry.h"
#include "sqldriver/runtime/ucstr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const KuvRoundTrip trip = KuvRoundTripValue(KuvFuzzText(data, size));
    if (trip.error != 0 && !KuvIsParserErrorCode(trip.error)) __builtin_trap();
    if (!trip.Holds()) __builtin_trap();
    return 0;
}
