// Packet blocks for tests: an object's block written into a buffer of exactly its packed size
// and read back item by item, and packets of 32-bit items.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "sqldriver/runtime/packet.h"

namespace kuv_value_test {

using LongItems = std::vector<std::pair<std::uint16_t, std::int32_t>>;

// An object's block in a buffer of the exact size its PackedSize (or PackedSize2) gives.
struct Block {
    std::vector<std::uint8_t> bytes;
    CKuvPacket packet;

    Block(CKuvObject& object, bool full) {
        const std::uint32_t size = full ? object.PackedSize() : object.PackedSize2();
        bytes.resize(size);
        packet.Attach(bytes.data(), bytes.size());
        EXPECT_EQ(full ? object.WriteTo(packet) : object.WriteTo2(packet), size);
        packet.Attach(bytes.data(), bytes.size());
    }

    // The ids and 32-bit values (0 for other widths) of every item, the end items included.
    LongItems Items() {
        LongItems items;
        for (std::uint16_t id = packet.Next(); packet.Value(); id = packet.Next()) {
            std::int32_t value = 0;
            if (packet.ValueLength() == 4) packet.GetLong(&value);
            items.emplace_back(id, value);
        }
        return items;
    }
};

// A packet of 32-bit items.
inline std::vector<std::uint8_t> Longs(const LongItems& items) {
    CKuvPacket sizing;
    for (auto [id, v] : items) sizing.PutLong(id, v);
    std::vector<std::uint8_t> bytes(sizing.Size());
    CKuvPacket packet;
    packet.Attach(bytes.data(), bytes.size());
    for (auto [id, v] : items) packet.PutLong(id, v);
    return bytes;
}

}  // namespace kuv_value_test
