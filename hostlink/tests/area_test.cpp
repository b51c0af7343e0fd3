// The request area's slot codec: group words, value kinds, slot counts and bounded reads.
#include <gtest/gtest.h>

#include <string>

#include "hostlink/qlk_area.h"

namespace qlk {
namespace {

// Each row tests group_word, but the way back through group_from_word only where the word still
// holds the whole code. The rows show three bases: 0x1000 for codes from 0, 0x5000 for codes
// counted from 1000 (1071 gives 71, or 0x47), and 0x1800 plus the magnitude for negative codes.
TEST(GroupWord, EncodesAndDecodesEachRange) {
    struct Case {
        int group;
        std::uint16_t word;
    };
    const Case cases[] = {
        {0, 0x1000},    {8, 0x1008},    {10, 0x100A}, {370, 0x1172}, {999, 0x11E7}, {1000, 0x5000},
        {1071, 0x5047}, {1099, 0x5063}, {-1, 0x1801}, {-3, 0x1803},  {-4, 0x1804},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(group_word(c.group), c.word) << c.group;
        // Below 1000 the word keeps nine bits of the code: 999 is 0x3E7 and leaves 0x1E7, which is
        // 487. Codes 512 to 999 therefore cannot make the round trip.
        if (c.group < 512 || c.group >= 1000) {
            EXPECT_EQ(group_from_word(c.word), c.group);
        }
    }
    // Points from the host carry 0x2000 when z is present; the code stays the same.
    EXPECT_EQ(group_from_word(0x100A | kGroupHasZ), 10);
}

// Kinds follow ranges with exceptions inside them: 1004 is binary although 1001 is a string, and
// -3 carries no value between the names -1, -2 and the string -4.
TEST(GroupKind, FollowsTheKindTable) {
    struct Case {
        int group;
        GroupKind kind;
    };
    const Case cases[] = {
        {0, GroupKind::kString},        {9, GroupKind::kString},
        {1004, GroupKind::kBinary},     {1001, GroupKind::kString},
        {-4, GroupKind::kString},       {310, GroupKind::kBinary},
        {10, GroupKind::kPoint},        {210, GroupKind::kPoint},
        {1010, GroupKind::kPoint},      {40, GroupKind::kReal},
        {140, GroupKind::kReal},        {1040, GroupKind::kReal},
        {62, GroupKind::kShort},        {280, GroupKind::kShort},
        {1071, GroupKind::kLong},       {90, GroupKind::kLong},
        {200, GroupKind::kName},        {330, GroupKind::kName},
        {-1, GroupKind::kName},         {-2, GroupKind::kName},
        {-3, GroupKind::kNone},         {80, GroupKind::kShort},
        {150, GroupKind::kUnsupported}, {1100, GroupKind::kUnsupported},
        {-5, GroupKind::kUnsupported},
    };
    for (const Case& c : cases) EXPECT_EQ(group_kind(c.group), c.kind) << c.group;
}

// A slot has 26 bytes, 24 of them after its type word. A string with its zero gets 24 bytes in its
// first slot and 26 in each later one, whose type word it overruns. 1200 characters need 1201
// bytes; 46 slots give 24 + 45 * 26 = 1194, so it takes 47.
TEST(SlotCount, StringsAndBinaryChunksRunIntoLaterSlots) {
    EXPECT_EQ(slots_for_bytes(0), 1);
    EXPECT_EQ(slots_for_bytes(23), 1);  // a 23-character string takes one slot
    EXPECT_EQ(slots_for_bytes(24), 2);  // a 24-character string two
    EXPECT_EQ(slots_for_bytes(49), 2);
    EXPECT_EQ(slots_for_bytes(50), 3);
    EXPECT_EQ(slots_for_bytes(1200), 47);

    AreaBytes bytes{};
    Area area(bytes);
    for (const auto& [length, slots] : {std::pair{23, 1}, {24, 2}, {49, 2}, {50, 3}}) {
        ASSERT_TRUE(write_string(area, value_offset(2), std::string(length, 'x')));
        EXPECT_EQ(slots_of_string(area, 2), slots) << length;
    }
    // A binary value has a two-byte length in front and no closing zero: 2 + 22 bytes just fill
    // one slot, 2 + 23 need a second.
    const std::uint8_t data[22] = {};
    ASSERT_TRUE(write_binary(area, value_offset(0), data));
    EXPECT_EQ(slots_of_binary(area, 0), 1);
    const std::uint8_t more[23] = {};
    ASSERT_TRUE(write_binary(area, value_offset(0), more));
    EXPECT_EQ(slots_of_binary(area, 0), 2);
}

TEST(InlineSpace, EndsBeforeOffset511) {
    EXPECT_TRUE(fits_inline(0, 507));  // value 4 + 507 = 511
    EXPECT_FALSE(fits_inline(0, 508));
    EXPECT_TRUE(fits_inline(18, 39));  // value 472
    EXPECT_FALSE(fits_inline(18, 40));
    // Slot 19 would start at offset 496 and run past the area's 512 bytes, so it is refused even
    // for no bytes at all.
    EXPECT_FALSE(fits_inline(19, 0));
    AreaBytes bytes{};
    // The closing zero counts too: 4 + 506 + 1 = 511 still fits.
    EXPECT_TRUE(write_string(Area(bytes), value_offset(0), std::string(506, 'a')));
    EXPECT_FALSE(write_string(Area(bytes), value_offset(0), std::string(507, 'a')));
}

TEST(BoundedRead, AValueRunningPastTheAreaIsMalformed) {
    AreaBytes bytes;
    bytes.fill('z');  // no zero anywhere
    Area area(bytes);
    EXPECT_FALSE(read_string(area, value_offset(0)));
    // 0 marks a malformed string; a valid one takes at least 1 slot, even when empty.
    EXPECT_EQ(slots_of_string(area, 0), 0);
    bytes[510] = 0;
    EXPECT_EQ(read_string(area, value_offset(18))->size(), 510 - value_offset(18));
    bytes[510] = 'z';
    bytes[511] = 0;  // the zero must come before offset 511
    EXPECT_FALSE(read_string(area, value_offset(18)));

    // The length word is signed and is checked against the room behind it. From slot 0 the largest
    // that passes is 505, since 4 + 2 + 505 = 511.
    store_i16(area, value_offset(0), 600);
    EXPECT_FALSE(read_binary(area, value_offset(0)));
    store_i16(area, value_offset(0), -1);
    EXPECT_FALSE(read_binary(area, value_offset(0)));
    store_i16(area, value_offset(0), 505);
    EXPECT_EQ(read_binary(area, value_offset(0))->size(), 505u);
}

TEST(Fields, AreLittleEndian) {
    AreaBytes bytes{};
    Area area(bytes);
    set_code(area, -1);
    store_i32(area, value_offset(0), 0x01020304);
    store_real(area, value_offset(1), 1.0);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(bytes[4], 0x04);
    EXPECT_EQ(bytes[7], 0x01);
    // As an IEEE double 1.0 is 0x3FF0000000000000, so its two highest bytes come last.
    EXPECT_EQ(bytes[value_offset(1) + 7], 0x3F);
    EXPECT_EQ(bytes[value_offset(1) + 6], 0xF0);
    EXPECT_EQ(load_real(area, value_offset(1)), 1.0);
}

TEST(Dimstyle, OnlyTheExactTextInSlotOne) {
    AreaBytes bytes{};
    Area area(bytes);
    write_string(area, value_offset(1), "DIMSTYLE");
    EXPECT_TRUE(dimstyle_context(area));
    // The first eight characters still match, so comparing only a prefix would fail here.
    write_string(area, value_offset(1), "DIMSTYLES");
    EXPECT_FALSE(dimstyle_context(area));
}

}  // namespace
}  // namespace qlk
