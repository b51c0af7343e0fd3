// The byte layout of the link's 512-byte request area and the codec of its value slots: pure
// functions over the area's bytes, used by the program side and by the host stand-in alike.
//
//   area offset  size  field
//   0            2     code (i16): the request code, replaced by the answer
//   2 + 26k      2     slot k (0-18): type word (i16)
//   4 + 26k      24    slot k: value; strings and binary chunks may run on into later slots,
//                      ending before offset 511
//   12           495   the chunk of a long string (type 25) carried in slot 0, at value + 8
//
// Plain slot types: 0 end, 1 real, 2 2-D point, 3 short, 5 inline string, 6 entity name,
// 7 selection-set name, 9 3-D point, 10 long, 13 continuation, 14/16/17/18/19/21 markers
// (i16 -1), 15 "a list follows", 25 long string {i32 length, i32 real type word, chunk},
// 26 long string already carried. Item type = slot type + 5000.
//
// Group-coded words (0x1000 set) carry one item of an entity data list:
//   g < 0            0x1800 | ((-g) & 0xFF)       (-3: 0x1803 with i16 value 0)
//   0 <= g < 1000    0x1000 | (g & 0x1FF)
//   1000 <= g < 1100 0x5000 | (g - 1000)
//   points from the host add 0x2000 when z is present
// All numbers are little-endian; every read is bounded by the area's end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qlk {

inline constexpr std::size_t kAreaSize = 512;
inline constexpr int kSlotCount = 19;
inline constexpr std::size_t kSlotSize = 26;
inline constexpr std::size_t kValueSize = 24;
inline constexpr std::size_t kInlineEnd = 511;   // inline data ends before this offset
inline constexpr std::size_t kChunkSize = 495;   // bytes of a long string per hand-over
inline constexpr std::size_t kChunkOffset = 12;  // slot 0's value + 8
inline constexpr std::size_t kTextOffset = 2;    // the text of request 4
// The longest long string the link accepts from the other side; a longer length is malformed.
inline constexpr std::int32_t kMaxLongString = 1 << 24;

using Area = std::span<std::uint8_t, kAreaSize>;
using ConstArea = std::span<const std::uint8_t, kAreaSize>;
using AreaBytes = std::array<std::uint8_t, kAreaSize>;

// Plain slot types.
enum SlotType : std::int16_t {
    kSlotEnd = 0,
    kSlotReal = 1,
    kSlotPoint2D = 2,
    kSlotShort = 3,
    kSlotString = 5,
    kSlotEntity = 6,
    kSlotPickset = 7,
    kSlotPoint3D = 9,
    kSlotLong = 10,
    kSlotContinue = 13,
    kSlotQuiet = 14,
    kSlotListFollows = 15,
    kSlotListBegin = 16,
    kSlotListEnd = 17,
    kSlotDot = 18,
    kSlotNil = 19,
    kSlotTrue = 21,
    kSlotLongString = 25,
    kSlotCarried = 26,
};

// Bits of group-coded slot words.
inline constexpr std::uint16_t kGroupBit = 0x1000;
inline constexpr std::uint16_t kGroupNegative = 0x0800;
inline constexpr std::uint16_t kGroupHasZ = 0x2000;
inline constexpr std::uint16_t kGroupThousand = 0x4000;
inline constexpr std::uint16_t kGroupStartXdata = 0x1803;  // group -3

constexpr std::size_t slot_offset(int slot) {
    return 2 + kSlotSize * static_cast<std::size_t>(slot);
}
constexpr std::size_t value_offset(int slot) {
    return slot_offset(slot) + 2;
}

// The fixed-width fields, at an area offset.
std::int16_t load_i16(ConstArea area, std::size_t offset);
std::int32_t load_i32(ConstArea area, std::size_t offset);
double load_real(ConstArea area, std::size_t offset);
void store_i16(Area area, std::size_t offset, std::int16_t value);
void store_i32(Area area, std::size_t offset, std::int32_t value);
void store_real(Area area, std::size_t offset, double value);

std::int16_t code(ConstArea area);
void set_code(Area area, std::int16_t code);
std::int16_t slot_type(ConstArea area, int slot);
void set_slot_type(Area area, int slot, std::int16_t type);

// True when n bytes written from `slot`'s value end before offset 511.
constexpr bool fits_inline(int slot, std::size_t n) {
    return slot >= 0 && slot < kSlotCount && value_offset(slot) + n <= kInlineEnd;
}

// Slots an item takes whose value needs n bytes (string length, binary length + 1, 0 fixed).
constexpr int slots_for_bytes(std::size_t n) {
    return n + 2 <= 25 ? 1 : static_cast<int>((n + 2) / kSlotSize + 1);
}

// The inline string whose first byte is at `offset`, when its zero comes before offset 511.
std::optional<std::string_view> read_string(ConstArea area, std::size_t offset);

// Copies `text` and its zero to `offset`; false (nothing written) when it would not end before
// offset 511.
bool write_string(Area area, std::size_t offset, std::string_view text);

// A text of a record that fills the area (the dialog records): it may run to the area's last
// byte. Reading stops at the end of the area when no zero comes; writing cuts the text so that
// its zero is the last byte at most.
std::string_view read_record_text(ConstArea area, std::size_t offset);
void write_record_text(Area area, std::size_t offset, std::string_view text);

// A binary chunk {i16 length, bytes} at `offset`: the bytes when the length is not negative and
// they end before offset 511.
std::optional<std::span<const std::uint8_t>> read_binary(ConstArea area, std::size_t offset);
bool write_binary(Area area, std::size_t offset, std::span<const std::uint8_t> bytes);

// Slots taken by the inline value found at `slot` (strings and binary chunks by their length);
// 0 when that value does not end before offset 511.
int slots_of_string(ConstArea area, int slot);
int slots_of_binary(ConstArea area, int slot);

// How a group code's value travels (the kind k = (g' & 0x1FF) / 10, g' = g - 1000 for 1000 to
// 1099): k 0, 10, 30 and -4 string; 31 and 1004 binary; 1, 21 point; 2-5, 14 real; 6-8, 17, 27,
// 28 short (1071 long); 9 long; 20, 32-36, -1, -2 name; -3 none; all else unsupported.
enum class GroupKind { kUnsupported, kNone, kString, kBinary, kPoint, kReal, kShort, kLong, kName };
GroupKind group_kind(int group_code);

// The slot word of group code g, without 0x2000.
std::uint16_t group_word(int group_code);

// The group code a slot word carries (0x1000 set): 0x4000 adds 1000, 0x800 negates.
int group_from_word(std::uint16_t word);

// True when slot 1 holds exactly the text "DIMSTYLE": group 4 then travels as a string, else as
// a binary chunk.
bool dimstyle_context(ConstArea area);

}  // namespace qlk
