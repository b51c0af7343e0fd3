// The request area's fields and slot codec: little-endian loads and stores, bounded reads.
#include "hostlink/qlk_area.h"

#include <bit>
#include <cstring>

#include "platform/endian.h"

namespace qlk {

// Turns the bytes of the request area into typed values and back, and sorts group codes by how
// their values travel. The fixed-width loads and stores are the base; the slot, string and binary
// functions add offsets from slot_offset() and value_offset() to them. Loads and stores do not
// check their offset, so the caller must keep offset plus width inside the area, while the string
// and binary functions check theirs and report failure. No state is kept between calls, and the
// views returned point into the area, so a later write there changes what they show.
std::int16_t load_i16(ConstArea area, std::size_t offset) {
    return static_cast<std::int16_t>(platform::load_le16(area.data() + offset));
}
std::int32_t load_i32(ConstArea area, std::size_t offset) {
    return static_cast<std::int32_t>(platform::load_le32(area.data() + offset));
}
double load_real(ConstArea area, std::size_t offset) {
    return std::bit_cast<double>(platform::load_le64(area.data() + offset));
}
void store_i16(Area area, std::size_t offset, std::int16_t value) {
    platform::store_le16(area.data() + offset, static_cast<std::uint16_t>(value));
}
void store_i32(Area area, std::size_t offset, std::int32_t value) {
    platform::store_le32(area.data() + offset, static_cast<std::uint32_t>(value));
}
void store_real(Area area, std::size_t offset, double value) {
    platform::store_le64(area.data() + offset, std::bit_cast<std::uint64_t>(value));
}

std::int16_t code(ConstArea area) {
    return load_i16(area, 0);
}
void set_code(Area area, std::int16_t value) {
    store_i16(area, 0, value);
}
std::int16_t slot_type(ConstArea area, int slot) {
    return load_i16(area, slot_offset(slot));
}
void set_slot_type(Area area, int slot, std::int16_t type) {
    store_i16(area, slot_offset(slot), type);
}

std::optional<std::string_view> read_string(ConstArea area, std::size_t offset) {
    // Must come before the search: kInlineEnd - offset is unsigned and would wrap to a huge length
    // for a larger offset.
    if (offset >= kInlineEnd) return std::nullopt;
    const auto* first = reinterpret_cast<const char*>(area.data() + offset);
    const void* zero = std::memchr(first, 0, kInlineEnd - offset);
    if (zero == nullptr) return std::nullopt;
    return std::string_view(first, static_cast<const char*>(zero) - first);
}

bool write_string(Area area, std::size_t offset, std::string_view text) {
    // The 1 is the closing zero. At offset 4 a text of 506 characters still fits (4 + 506 + 1 =
    // 511, zero at 510); 507 are refused.
    if (offset + text.size() + 1 > kInlineEnd) return false;
    std::memcpy(area.data() + offset, text.data(), text.size());
    area[offset + text.size()] = 0;
    return true;
}

std::optional<std::span<const std::uint8_t>> read_binary(ConstArea area, std::size_t offset) {
    if (offset + 2 > kInlineEnd) return std::nullopt;
    const std::int16_t length = load_i16(area, offset);
    // The sign is tested before the cast: a length of -1 would become the largest size_t, the sum
    // would wrap to offset + 1, and the bound would seem to hold.
    if (length < 0 || offset + 2 + static_cast<std::size_t>(length) > kInlineEnd) {
        return std::nullopt;
    }
    return area.subspan(offset + 2, static_cast<std::size_t>(length));
}

bool write_binary(Area area, std::size_t offset, std::span<const std::uint8_t> bytes) {
    // The first test keeps the size within the i16 length field and also keeps the sum after it
    // from wrapping.
    if (bytes.size() > 0x7FFF || offset + 2 + bytes.size() > kInlineEnd) return false;
    store_i16(area, offset, static_cast<std::int16_t>(bytes.size()));
    // An empty span may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(area.data() + offset + 2, bytes.data(), bytes.size());
    return true;
}

namespace {

// Slots taken by a value that runs `extra` bytes past its slot's value (0 or less: one slot).
int slots_past_value(std::ptrdiff_t extra) {
    // Rounds the overrun up to whole 26-byte slots and adds the item's own slot: 1 to 26 bytes
    // over give 2 slots, 27 give 3.
    return extra <= 0 ? 1 : static_cast<int>((extra + 25) / 26 + 1);
}

}  // namespace

int slots_of_string(ConstArea area, int slot) {
    const auto text = read_string(area, value_offset(slot));
    if (!text) return 0;
    // Adds the closing zero and the type word, then subtracts one slot: 23 characters give 0 and
    // take one slot, 24 give 1 and take two.
    return slots_past_value(static_cast<std::ptrdiff_t>(text->size()) + 1 + 2 - 26);
}

int slots_of_binary(ConstArea area, int slot) {
    const auto bytes = read_binary(area, value_offset(slot));
    if (!bytes) return 0;
    // Here the two extra pairs of bytes are the length field and the type word, so 22 bytes fill
    // one slot and 23 need a second.
    return slots_past_value(static_cast<std::ptrdiff_t>(bytes->size()) + 2 + 2 - 26);
}

GroupKind group_kind(int g) {
    // These codes are matched exactly because the range rule below would get them wrong: 1004
    // would come out as a string, 1071 as a short, and the negative codes as unsupported.
    switch (g) {
        case -1:
        case -2:
            return GroupKind::kName;
        case -3:
            return GroupKind::kNone;
        case -4:
            return GroupKind::kString;
        case 1004:
            return GroupKind::kBinary;
        case 1071:
            return GroupKind::kLong;
        default:
            break;
    }
    if (g < 0 || g >= 1100) return GroupKind::kUnsupported;
    const int base = g >= 1000 ? g - 1000 : g;
    // The tens of the code choose the kind: 1040 has base 40 and gives 4, a real; 340 gives 34, a
    // name.
    switch ((base & 0x1FF) / 10) {
        case 0:
        case 10:
        case 30:
            return GroupKind::kString;
        case 31:
            return GroupKind::kBinary;
        case 1:
        case 21:
            return GroupKind::kPoint;
        case 2:
        case 3:
        case 4:
        case 5:
        case 14:
            return GroupKind::kReal;
        case 6:
        case 7:
        case 8:
        case 17:
        case 27:
        case 28:
            return GroupKind::kShort;
        case 9:
            return GroupKind::kLong;
        case 20:
        case 32:
        case 33:
        case 34:
        case 35:
        case 36:
            return GroupKind::kName;
        default:
            return GroupKind::kUnsupported;
    }
}

std::uint16_t group_word(int g) {
    if (g < 0) return static_cast<std::uint16_t>(0x1800 | ((-g) & 0xFF));
    // The mask keeps nine bits, so codes up to 511 come back unchanged from group_from_word(),
    // while 600 becomes 0x1058, the same word as 88.
    if (g < 1000) return static_cast<std::uint16_t>(kGroupBit | (g & 0x1FF));
    // For example, 1071 gives 0x5000 | 71 = 0x5047.
    if (g < 1100) return static_cast<std::uint16_t>(kGroupBit | kGroupThousand | (g - 1000));
    return static_cast<std::uint16_t>(g);  // codes from 1100 on go as the raw code
}

int group_from_word(std::uint16_t word) {
    int g = word & 0x1FF;
    // The thousand is added before the sign is applied. 0x5047 gives 71 + 1000 = 1071, and 0x1803
    // gives 3, then -3; the 0x2000 bit has no effect.
    if (word & kGroupThousand) g += 1000;
    if (word & kGroupNegative) g = -g;
    return g;
}

bool dimstyle_context(ConstArea area) {
    const auto text = read_string(area, value_offset(1));
    return text && *text == "DIMSTYLE";
}

std::string_view read_record_text(ConstArea area, std::size_t offset) {
    if (offset >= kAreaSize) return {};
    const char* start = reinterpret_cast<const char*>(area.data() + offset);
    std::size_t length = 0;
    while (offset + length < kAreaSize && start[length] != 0) ++length;
    return {start, length};
}

void write_record_text(Area area, std::size_t offset, std::string_view text) {
    // Keeps the unsigned subtraction below from wrapping; at offset 511 it yields 0 and just the
    // zero is written.
    if (offset >= kAreaSize) return;
    const std::size_t length = std::min(text.size(), kAreaSize - offset - 1);
    std::memcpy(area.data() + offset, text.data(), length);
    area[offset + length] = 0;
}

}  // namespace qlk
