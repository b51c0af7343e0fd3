// The packet forms of the numeric classes: the items written (checked by reading the packet
// back item by item), round trips through both forms, and malformed blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "sqldriver/runtime/packet.h"
#include "sqldriver/types/number_operators.h"
#include "sqldriver/types/tests/packet_block.h"
#include "sqldriver/types/tests/raised.h"

namespace {

// One item of a written block: id, type and the value as a double or integer.
struct Item {
    std::uint16_t id;
    // A double holds any 16-bit or 32-bit integer exactly, so one field serves all widths.
    double value;
    bool operator==(const Item&) const = default;
};

// A value's block (full or short form) in a packet of the exact size, read back as items.
struct Written : kuv_value_test::Block {
    using Block::Block;

    // Reads on to the end item, so the block must contain one. Reading moves the packet forward,
    // so a block can be listed once.
    std::vector<Item> items() {
        std::vector<Item> all;
        for (;;) {
            const std::uint16_t id = packet.Next();
            double d = 0;
            std::int32_t l = 0;
            std::int16_t s = 0;
            // The width of the current item selects the getter; an item of another width is listed
            // as 0.
            if (packet.ValueLength() == 8) packet.GetDouble(&d);
            // The comma operator keeps the assignment under the same condition as the read.
            if (packet.ValueLength() == 4) packet.GetLong(&l), d = l;
            if (packet.ValueLength() == 2) packet.GetShort(&s), d = s;
            all.push_back({id, d});
            // Tested after the item is stored, so the end item and its class code appear in the
            // list.
            if (id == kKuvPacketEnd) return all;
        }
    }
};

// A block of 32-bit items closed by an end item of `end`.
std::vector<std::uint8_t> block(kuv_value_test::LongItems longs, int end) {
    // The list was passed by value, so the end item is added to a copy and the caller's items stay
    // as they were.
    longs.emplace_back(kKuvPacketEnd, end);
    return kuv_value_test::Longs(longs);
}

// A NULL value has no item 0. Precision and scale go into the full form as items 1 and 2, and the
// short form drops them. A NUMERIC built without attributes writes neither. The end item holds the
// class code, 2 for NUMERIC and 6 for FLOAT. Constructing each block also checks that the packed
// size matches the bytes written.
TEST(PacketFormTest, ItemsWritten) {
    CKuvNumeric numeric(10, 2);
    EXPECT_EQ(Written(numeric, true).items(),
              (std::vector<Item>{{1, 10}, {2, 2}, {kKuvPacketEnd, 2}}));
    numeric.SetDouble(1.5);
    EXPECT_EQ(Written(numeric, true).items(),
              (std::vector<Item>{{0, 1.5}, {1, 10}, {2, 2}, {kKuvPacketEnd, 2}}));
    EXPECT_EQ(Written(numeric, false).items(), (std::vector<Item>{{0, 1.5}, {kKuvPacketEnd, 2}}));
    CKuvNumeric null_default;
    EXPECT_EQ(Written(null_default, true).items(), (std::vector<Item>{{kKuvPacketEnd, 2}}));
    CKuvSmallint small;
    EXPECT_EQ(Written(small, true).items(), (std::vector<Item>{{kKuvPacketEnd, 5}}));
    CKuvInteger integer;
    integer.SetLong(42);
    EXPECT_EQ(Written(integer, true).items(), (std::vector<Item>{{0, 42}, {kKuvPacketEnd, 4}}));
    CKuvFloat f20(20);
    EXPECT_EQ(Written(f20, true).items(), (std::vector<Item>{{1, 20}, {kKuvPacketEnd, 6}}));
    f20.SetDouble(1.5);
    EXPECT_EQ(Written(f20, true).items(),
              (std::vector<Item>{{0, 1.5}, {1, 20}, {kKuvPacketEnd, 6}}));
    EXPECT_EQ(Written(f20, false).items(), (std::vector<Item>{{0, 1.5}, {kKuvPacketEnd, 6}}));
    CKuvDouble dbl;
    EXPECT_EQ(Written(dbl, true).items(), (std::vector<Item>{{kKuvPacketEnd, 8}}));
}

TEST(PacketFormTest, EveryClassRoundTrips) {
    std::vector<std::unique_ptr<CKuvNumber>> values;
    values.emplace_back(new CKuvSmallint);
    values.emplace_back(new CKuvInteger);
    values.emplace_back(new CKuvNumeric(20, 6));
    values.emplace_back(new CKuvDecimal(7, 3));
    values.emplace_back(new CKuvFloat(9));
    values.emplace_back(new CKuvReal);
    values.emplace_back(new CKuvDouble);
    for (auto& value : values) {
        for (bool full : {true, false}) {
            for (bool null : {true, false}) {
                if (null) {
                    value->SetNull();
                } else {
                    // SMALLINT and INTEGER cannot hold the half, which is why the copy is later
                    // compared with what the value itself returns and not with -1234.5.
                    value->SetDouble(-1234.5);
                }
                Written written(*value, full);
                std::unique_ptr<CKuvNumber> copy(value->Clone());
                // With 77 in the copy, a NULL block has to clear it and a value block has to
                // replace it; a read that did nothing would be noticed.
                copy->SetDouble(77);
                EXPECT_EQ(copy->ReadFrom(written.packet), 1);
                EXPECT_EQ(copy->IsNull(), null ? 1 : 0);
                if (!null) {
                    EXPECT_EQ(copy->AsDouble(), value->AsDouble());
                }
                // The short form brings no attributes, so those the copy got from Clone have to
                // survive the read.
                EXPECT_EQ(copy->GetPrecision(), value->GetPrecision());
                EXPECT_EQ(copy->GetScale(), value->GetScale());
            }
        }
    }
}

TEST(PacketFormTest, ShortFloatReadsAsDefaultPrecision) {
    CKuvFloat f20(20);
    f20.SetDouble(1.5);
    Written written(f20, false);
    CKuvFloat plain;
    // The 20 is not in the short block, so the reader stays at 16 while the value 1.5 arrives.
    plain.ReadFrom(written.packet);
    EXPECT_EQ(plain.GetPrecision(), 16);
    EXPECT_EQ(plain.AsDouble(), 1.5);
    // A block with a precision but no item 0 sets the precision to 50 and makes the value NULL,
    // although it held 1.5 before.
    auto wide = block({{1, 50}}, 6);
    CKuvPacket packet;
    packet.Attach(wide.data(), wide.size());
    plain.ReadFrom(packet);
    EXPECT_EQ(plain.GetPrecision(), 50);
    EXPECT_EQ(plain.IsNull(), 1);
}

// The rows break one limit or both: precision 33 is above 32, -1 is below zero, and the scales 11
// and 40 exceed their precisions 10 and 12.
TEST(PacketFormTest, BadAttributesAreRefused) {
    const struct {
        std::int32_t precision, scale;
    } cases[] = {{33, 0}, {10, 11}, {-1, 0}, {12, 40}};
    for (const auto& c : cases) {
        auto bytes = block({{1, c.precision}, {2, c.scale}}, 2);
        CKuvPacket packet;
        packet.Attach(bytes.data(), bytes.size());
        CKuvNumeric value;
        EXPECT_EQ(Raised([&] { value.ReadFrom(packet); }), kKuvErrInternal)
            << c.precision << "," << c.scale;
        // After the refusal the object must still hold a valid pair, so bad attributes may not be
        // left half applied.
        EXPECT_LE(value.GetPrecision(), 32);
        EXPECT_LE(value.GetScale(), value.GetPrecision());
    }
}

TEST(PacketFormTest, NonFiniteExactValueIsRefused) {
    // A packet without a buffer just adds up sizes. The same two items are then written into a
    // buffer of that size, and a further Attach returns to the start for reading.
    CKuvPacket sizing;
    sizing.PutDouble(0, INFINITY);
    sizing.PutLong(kKuvPacketEnd, 3);
    std::vector<std::uint8_t> bytes(sizing.Size());
    CKuvPacket packet;
    packet.Attach(bytes.data(), bytes.size());
    packet.PutDouble(0, INFINITY);
    packet.PutLong(kKuvPacketEnd, 3);
    packet.Attach(bytes.data(), bytes.size());
    CKuvDecimal value;
    // The value is checked on arrival, with the same code 8707 that DECIMAL raises for the text
    // 1e400.
    EXPECT_EQ(Raised([&] { value.ReadFrom(packet); }), 8707);
    EXPECT_EQ(value.IsNull(), 1);
}

TEST(PacketFormTest, UnknownItemsAreSkipped) {
    // Unknown ids stand both before and after item 0, so the reader has to step over them without
    // losing the 9 or stopping early.
    auto bytes = block({{7, 1}, {0, 9}, {8, 2}}, 4);
    CKuvPacket packet;
    packet.Attach(bytes.data(), bytes.size());
    CKuvInteger value;
    value.ReadFrom(packet);
    EXPECT_EQ(value.AsLong(), 9);
}

}  // namespace
