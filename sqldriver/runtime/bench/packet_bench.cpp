// Encoding and decoding a packet of 1,000 mixed items, beside the anchor, a benchmark of its own
// in the same run: memcpy of the same bytes. Encoding and decoding report ratio = their time /
// memcpy's time (testing/anchor_ratio.h).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/ucstr.h"
#include "testing/anchor_ratio.h"

namespace {

// A multiple of 4, so each of the four kinds of item appears 250 times.
constexpr int kItems = 1000;

// Must put the same items on every call, since encoded() sizes the buffer with one call and fills
// it with the next.
void put_items(CKuvPacket& packet, const CKuvUcStr& text) {
    for (int i = 0; i < kItems; ++i) {
        // The ids run from 0 to 999; above 65536 items they would wrap and repeat.
        const auto id = static_cast<std::uint16_t>(i);
        switch (i % 4) {
            case 0:
                packet.PutLong(id, i);
                break;
            case 1:
                packet.PutDouble(id, i * 0.5);
                break;
            case 2:
                packet.PutString(id, "column value");
                break;
            case 3:
                packet.PutUcStr(id, text);
                break;
        }
    }
}

std::vector<std::uint8_t> encoded(const CKuvUcStr& text) {
    // With no buffer attached, this packet serves only to add up the size the items need.
    CKuvPacket sizing;
    put_items(sizing, text);
    std::vector<std::uint8_t> buffer(sizing.Size());
    CKuvPacket packet;
    packet.Attach(buffer.data(), buffer.size());
    put_items(packet, text);
    return buffer;
}

void BM_PacketEncode(benchmark::State& state) {
    const CKuvUcStr text("a 16-bit text");
    std::vector<std::uint8_t> buffer = encoded(text);
    for (auto _ : state) {
        // A new packet each time starts again at the front of the buffer, whose size fits because
        // encoded() measured the same items.
        CKuvPacket packet;
        packet.Attach(buffer.data(), buffer.size());
        put_items(packet, text);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * buffer.size());
}

void BM_PacketDecode(benchmark::State& state) {
    const CKuvUcStr text("a 16-bit text");
    std::vector<std::uint8_t> buffer = encoded(text);
    for (auto _ : state) {
        CKuvPacket packet;
        packet.Attach(buffer.data(), buffer.size());
        std::int64_t sum = 0;
        while (packet.Next() != kKuvPacketEnd) {
            std::int32_t value = 0;
            // The length is tested first, so GetLong is called only for values of four bytes;
            // other items add just their length.
            if (packet.ValueLength() == 4 && packet.GetLong(&value)) sum += value;
            sum += packet.ValueLength();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * buffer.size());
}

void BM_Memcpy(benchmark::State& state) {
    const std::vector<std::uint8_t> source = encoded(CKuvUcStr("a 16-bit text"));
    std::vector<std::uint8_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        // Makes the compiler treat the copied bytes as read, so the memcpy cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * source.size());
}

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_PacketEncode);
BENCHMARK(BM_PacketDecode);

}  // namespace

int main(int argc, char** argv) {
    // The pairs refer to benchmarks by their registered names, so renaming a function means
    // changing its string here too.
    return quill::testing::run_with_anchor_ratios(
        argc, argv, {{"BM_PacketEncode", "BM_Memcpy"}, {"BM_PacketDecode", "BM_Memcpy"}});
}
