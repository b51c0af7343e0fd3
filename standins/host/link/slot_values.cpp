// Writing and reading single host values in slots.
#include "standins/host/link/slot_values.h"

#include <cstring>

namespace quillhost {
namespace {

using qlk::GroupKind;

// Types from 5000 up are plain values whose slot word is the type less 5000. Types below it are
// group codes and get their word from qlk::group_word, so this one comparison picks the encoding
// throughout.
constexpr int kPlainBase = 5000;

// Coordinates lie back to back as 8-byte reals: x at +0, y at +8 and, with three dimensions, z at
// +16. read_slot relies on the same spacing.
void write_point(qlk::Area area, std::size_t at, const HostValue& value, int dimensions) {
    for (int i = 0; i < dimensions; ++i) {
        qlk::store_real(area, at + 8 * static_cast<std::size_t>(i), value.point[i]);
    }
}

// A name is a pair of 32-bit halves kept in order, and both are needed to identify the object.
// read_slot loads them from the same two offsets.
void write_name(qlk::Area area, std::size_t at, const HostValue& value) {
    qlk::store_i32(area, at, value.name[0]);
    qlk::store_i32(area, at + 4, value.name[1]);
}

// Binary chunks the host sends: the binary group kinds (1004, 310-319).
bool binary_to_program(int group) {
    return qlk::group_kind(group) == GroupKind::kBinary;
}

// Binary chunks the program sends: those, and group 4 unless the area is about a dimension
// style.
bool binary_from_program(int group, qlk::ConstArea area) {
    return binary_to_program(group) || (group == 4 && !qlk::dimstyle_context(area));
}

}  // namespace

// The count must match what write_slot stores, because write_slot uses it to test for room before
// it touches the area. Five characters of text give 6 as a string and 7 as a binary chunk.
std::size_t value_bytes(const HostValue& value) {
    if (value.type == 5005) return value.text.size() + 1;
    if (value.type < kPlainBase) {
        if (binary_to_program(value.type)) return value.text.size() + 2;
        if (qlk::group_kind(value.type) == GroupKind::kString) return value.text.size() + 1;
    }
    // Numbers, points, names and markers end here, and so do types that write_slot later refuses.
    return 0;
}

// Slot 0 stands for the best case. write_slot asks the same question about the real slot, so a
// string that is not long by this test may still be refused further along. Binary chunks give
// false whatever their size.
bool is_long_string(const HostValue& value) {
    const bool string = value.type == 5005 || (value.type < kPlainBase &&
                                               qlk::group_kind(value.type) == GroupKind::kString);
    return string && !qlk::fits_inline(0, value.text.size() + 1);
}

// Meant for string values only: the kind is not checked, and any type but 5005 goes straight to
// group_word.
std::uint16_t string_word(const HostValue& value) {
    return value.type == 5005 ? std::uint16_t{qlk::kSlotString} : qlk::group_word(value.type);
}

// Works in a fixed order: room, then the value, then the type word. Each failure returns before
// the type word is stored, so a refused value leaves the slot with the type it had.
bool write_slot(qlk::Area area, int slot, const HostValue& value) {
    if (!qlk::fits_inline(slot, value_bytes(value))) return false;
    const std::size_t at = qlk::value_offset(slot);
    std::uint16_t word = 0;
    if (value.type >= kPlainBase) {
        word = static_cast<std::uint16_t>(value.type - kPlainBase);
        switch (value.type) {
            case 5001:
                qlk::store_real(area, at, value.real);
                break;
            case 5002:
                write_point(area, at, value, 2);
                break;
            case 5009:
                write_point(area, at, value, 3);
                break;
            // The markers share the layout of a short, and their integer goes along as payload.
            // Only the low 16 bits travel: 70000 would be stored as 4464.
            case 5003:
            case 5014:
            case 5016:
            case 5017:
            case 5018:
            case 5019:
            case 5021:
                qlk::store_i16(area, at, static_cast<std::int16_t>(value.integer));
                break;
            case 5005:
                qlk::write_string(area, at, value.text);
                break;
            case 5006:
            case 5007:
                write_name(area, at, value);
                break;
            case 5010:
                qlk::store_i32(area, at, value.integer);
                break;
            // These two are complete with their type word alone, so the value bytes are left as
            // they were.
            case 5000:
            case kListFollows:
                break;
            default:
                return false;
        }
    } else {
        word = qlk::group_word(value.type);
        // Tested ahead of the kind switch, which has no binary case. Group 4 does not count as
        // binary in this direction and goes on to the switch.
        if (binary_to_program(value.type)) {
            // The text holds raw bytes here. Its size, not a terminator, gives the length, so zero
            // bytes inside the chunk are kept.
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(value.text.data());
            if (!qlk::write_binary(area, at, {bytes, value.text.size()})) return false;
        } else {
            switch (qlk::group_kind(value.type)) {
                case GroupKind::kNone:
                    // A group without a value still gets a zero short, so its first two value
                    // bytes do not show what an earlier request left there.
                    qlk::store_i16(area, at, 0);
                    break;
                case GroupKind::kString:
                    qlk::write_string(area, at, value.text);
                    break;
                case GroupKind::kPoint:
                    write_point(area, at, value, 3);
                    word |= qlk::kGroupHasZ;
                    break;
                case GroupKind::kReal:
                    qlk::store_real(area, at, value.real);
                    break;
                case GroupKind::kShort:
                    qlk::store_i16(area, at, static_cast<std::int16_t>(value.integer));
                    break;
                case GroupKind::kLong:
                    qlk::store_i32(area, at, value.integer);
                    break;
                case GroupKind::kName:
                    write_name(area, at, value);
                    break;
                default:
                    return false;
            }
        }
    }
    // The cast keeps all 16 bits. read_slot turns them back to unsigned before it tests the group
    // flags.
    qlk::set_slot_type(area, slot, static_cast<std::int16_t>(word));
    return true;
}

// Decodes in two stages: it settles which type word applies, then reads the value that word calls
// for. The slot count stays 1 except for inline strings and binary chunks, which report their own
// span so that a caller can step past them.
std::optional<SlotRead> read_slot(qlk::ConstArea area, int slot, const std::string& carried) {
    const std::size_t at = qlk::value_offset(slot);
    auto word = static_cast<std::uint16_t>(qlk::slot_type(area, slot));
    const bool is_carried = word == qlk::kSlotCarried;
    // A carried slot keeps the word of the real value 4 bytes into its value. From here on that
    // word decides the type, so a carried text can be a plain string or a string group.
    if (is_carried) word = static_cast<std::uint16_t>(qlk::load_i32(area, at + 4));
    SlotRead read;
    HostValue& value = read.value;
    // Shared by the group and the plain branch. An inline text that cannot be read gives false,
    // which both turn into no result; a carried text leaves the slot count at 1.
    auto take_string = [&]() -> bool {
        if (is_carried) {
            value.text = carried;
            return true;
        }
        const auto text = qlk::read_string(area, at);
        if (!text) return false;
        value.text.assign(*text);
        read.slots = qlk::slots_of_string(area, slot);
        return true;
    };
    if (word & qlk::kGroupBit) {
        const int group = qlk::group_from_word(word);
        value.type = group;
        // A carried value has no bytes of its own in the slot, so it must not be read as an inline
        // chunk. It is left to the switch below, where string kinds take the carried text and a
        // binary kind gives no result.
        if (binary_from_program(group, area) && !is_carried) {
            const auto bytes = qlk::read_binary(area, at);
            if (!bytes) return std::nullopt;
            value.text.assign(reinterpret_cast<const char*>(bytes->data()), bytes->size());
            read.slots = qlk::slots_of_binary(area, slot);
            return read;
        }
        // Negative groups hold names, so -1 is read as two longs. -3 and -4 are the exceptions and
        // go by their own kind.
        const bool name = (word & qlk::kGroupNegative) && group != -3 && group != -4;
        switch (name ? GroupKind::kName : qlk::group_kind(group)) {
            case GroupKind::kNone:
                return read;
            case GroupKind::kString:
                if (!take_string()) return std::nullopt;
                return read;
            case GroupKind::kPoint:
                // All three coordinates are read without a look at the z flag, so the program's
                // side must fill z as well.
                for (int i = 0; i < 3; ++i) {
                    value.point[i] = qlk::load_real(area, at + 8 * static_cast<std::size_t>(i));
                }
                return read;
            case GroupKind::kReal:
                value.real = qlk::load_real(area, at);
                return read;
            case GroupKind::kShort:
                value.integer = qlk::load_i16(area, at);
                return read;
            case GroupKind::kLong:
                value.integer = qlk::load_i32(area, at);
                return read;
            case GroupKind::kName:
                value.name = {qlk::load_i32(area, at), qlk::load_i32(area, at + 4)};
                return read;
            default:
                return std::nullopt;
        }
    }
    // The reverse of the subtraction in write_slot: word 1 becomes 5001. The type is set before
    // the switch, but an unknown word still ends with no result.
    value.type = word + kPlainBase;
    switch (word) {
        case qlk::kSlotReal:
            value.real = qlk::load_real(area, at);
            return read;
        case qlk::kSlotPoint2D:
        case qlk::kSlotPoint3D:
            // A 2D point gets z = 0 and the bytes at +16 are not read, since they are not part of
            // its value.
            value.point = {qlk::load_real(area, at), qlk::load_real(area, at + 8),
                           word == qlk::kSlotPoint3D ? qlk::load_real(area, at + 16) : 0.0};
            return read;
        // Markers are read like shorts, so the payload write_slot sends with them comes back in
        // the integer.
        case qlk::kSlotShort:
        case qlk::kSlotQuiet:
        case qlk::kSlotListBegin:
        case qlk::kSlotListEnd:
        case qlk::kSlotDot:
        case qlk::kSlotNil:
        case qlk::kSlotTrue:
            value.integer = qlk::load_i16(area, at);
            return read;
        case qlk::kSlotString:
            if (!take_string()) return std::nullopt;
            return read;
        case qlk::kSlotEntity:
        case qlk::kSlotPickset:
            value.name = {qlk::load_i32(area, at), qlk::load_i32(area, at + 4)};
            return read;
        case qlk::kSlotLong:
            value.integer = qlk::load_i32(area, at);
            return read;
        case qlk::kSlotListFollows:
            return read;
        default:
            return std::nullopt;
    }
}

}  // namespace quillhost
