// The value expressions' libFuzzer target: each input, read as 16-bit units, is parsed as a value
// expression; a code outside the rules' own, or a print that does not read back as the same
// print, is a finding.
#include <cstddef>
#include <cstdint>

#include "sqldriver/parser/fuzz/lex_entry.h"
#include "sqldriver/parser/fuzz/value_entry.h"
#include "sqldriver/runtime/ucstr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const KuvValueRoundTrip trip = KuvRoundTripValue(KuvFuzzText(data, size));
    if (trip.error != 0 && !KuvIsValueErrorCode(trip.error)) __builtin_trap();
    if (!trip.Holds()) __builtin_trap();
    return 0;
}
