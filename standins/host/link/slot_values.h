// Host values in request-area slots, as the host stand-in writes and reads them. Plain values
// take their slot types (5001 -> 1, ...), group codes their group words (points with 0x2000:
// the host always sends z); "a list follows" is slot type 15. Group 4 comes from the program as
// a binary chunk unless slot 1 holds "DIMSTYLE", and goes to it as a string.
#pragma once

#include <optional>
#include <string>

#include "hostlink/qlk_area.h"
#include "standins/host/link/host_value.h"

namespace quillhost {

// The bytes a value needs from its slot's value (strings with their zero, binary chunks with
// their length word); 0 for fixed values.
std::size_t value_bytes(const HostValue& value);

// True when `value` is a string too long for any inline slot: it travels as a long string.
bool is_long_string(const HostValue& value);

// The slot word a string value travels with: 5, or its group word.
std::uint16_t string_word(const HostValue& value);

// Writes `value` inline at `slot`. False when it cannot travel inline there.
bool write_slot(qlk::Area area, int slot, const HostValue& value);

// A value read from a slot and the slots it took.
struct SlotRead {
    HostValue value;
    int slots = 1;
};

// Reads the value at `slot` (not types 0, 13 or 25). A carried long string (type 26) takes
// `carried` as its text. Nothing when the slot is malformed or of a type the host does not read.
std::optional<SlotRead> read_slot(qlk::ConstArea area, int slot, const std::string& carried);

}  // namespace quillhost
