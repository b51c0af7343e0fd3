// Writing, sizing and bounded reading of typed packets.
#include "sqldriver/runtime/packet.h"

#include <bit>
#include <cstring>
#include <string>

#include "platform/endian.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"

namespace {

// Builds and reads a little-endian sequence of items behind a header that holds a byte-order mark
// and, at offset 4, the total length. An item is a 16-bit id, a 16-bit type, a 16-bit length for
// some types, and the value. The Put methods all go through Put, which only counts bytes when no
// buffer is attached. Find and Next go through ScanItem, which leaves the current value for the
// Get methods. Writing and reading share position_, so a packet just written has to be rewound, as
// Find does, before its items can be read.
constexpr std::uint32_t kByteOrderMark = 0x01020304;
// The length field of an item has 16 bits.
constexpr std::uint32_t kLargestValue = 0xFFFF;
// Text of up to this many units is read through the stack.
constexpr std::uint32_t kStackTextUnits = 128;

// Relies on the numeric order of the type codes: every code from kKuvPacketString to
// kKuvPacketBytes carries a length.
bool has_length_field(std::uint16_t type) {
    return type >= kKuvPacketString && type <= kKuvPacketBytes;
}

// The value width of a type without a length field; 0 for an unknown type.
std::uint32_t fixed_width(std::uint16_t type) {
    switch (type) {
        case kKuvPacketByte:
        case kKuvPacketByte2:
            return 1;
        case kKuvPacketShort:
        case kKuvPacketShort2:
            return 2;
        case kKuvPacketFour:
        case kKuvPacketFour2:
        case kKuvPacketLong:
        case kKuvPacketPointer:
            return 4;
        case kKuvPacketDouble:
            return 8;
        default:
            return 0;
    }
}

// Raises 40972; when no frame is open the raise returns and the caller stops with false.
bool malformed() {
    KuvRaise(kKuvErrInternal);
    return false;
}

}  // namespace

// The buffer is used in place and must outlive its use here. A null one makes a sizing packet.
int CKuvPacket::Attach(std::uint8_t* buffer, std::size_t capacity) {
    buffer_ = buffer;
    capacity_ = buffer ? capacity : 0;
    value_ = nullptr;
    position_ = 0;
    value_length_ = 0;
    total_ = 0;
    return 1;
}

// A packet without items has size 0, not the size of a bare header.
std::uint32_t CKuvPacket::Size() const {
    return position_ ? position_ + kKuvPacketHeaderSize : 0;
}

bool CKuvPacket::Reserve(std::uint32_t bytes) const {
    if (buffer_ && kKuvPacketHeaderSize + std::size_t{position_} + bytes > capacity_) {
        return malformed();
    }
    return true;
}

int CKuvPacket::Put(std::uint16_t id, std::uint16_t type, std::uint32_t length,
                    const void* source) {
    if (length > kLargestValue) return malformed();
    const std::uint32_t header = has_length_field(type) ? 6 : 4;
    // Sizing pass: a long adds 4 + 4 bytes, the string "abc" 6 + 4 with its terminator.
    if (!buffer_) {
        position_ += header + length;
        return 1;
    }
    // Checked before the first store, so a refused item leaves the buffer untouched.
    if (!Reserve(header + length)) return 0;
    if (position_ == 0) platform::store_le32(buffer_, kByteOrderMark);
    std::uint8_t* item = buffer_ + kKuvPacketHeaderSize + position_;
    platform::store_le16(item, id);
    platform::store_le16(item + 2, type);
    if (header == 6) platform::store_le16(item + 4, static_cast<std::uint16_t>(length));
    position_ += header;
    if (length > 0) {
        std::uint8_t* value = item + header;
        // A null source reserves the value bytes for the caller to fill, as PutUcStr does.
        if (source) std::memcpy(value, source, length);
        value_ = value;
        value_length_ = length;
        position_ += length;
    }
    // Updated with every item, so the packet is complete after each Put.
    platform::store_le32(buffer_ + 4, position_ + kKuvPacketHeaderSize);
    total_ = 0;  // a later read takes the new length
    return 1;
}

int CKuvPacket::PutByte(std::uint16_t id, std::uint8_t value, std::uint16_t type) {
    return Put(id, type, 1, &value);
}

int CKuvPacket::PutShort(std::uint16_t id, std::int16_t value, std::uint16_t type) {
    std::uint8_t bytes[2];
    platform::store_le16(bytes, static_cast<std::uint16_t>(value));
    return Put(id, type, sizeof bytes, bytes);
}

int CKuvPacket::PutLong(std::uint16_t id, std::int32_t value) {
    std::uint8_t bytes[4];
    platform::store_le32(bytes, static_cast<std::uint32_t>(value));
    return Put(id, kKuvPacketLong, sizeof bytes, bytes);
}

int CKuvPacket::PutPointer(std::uint16_t id, std::uint32_t value) {
    std::uint8_t bytes[4];
    platform::store_le32(bytes, value);
    return Put(id, kKuvPacketPointer, sizeof bytes, bytes);
}

int CKuvPacket::PutDouble(std::uint16_t id, double value) {
    std::uint8_t bytes[8];
    platform::store_le64(bytes, std::bit_cast<std::uint64_t>(value));
    return Put(id, kKuvPacketDouble, sizeof bytes, bytes);
}

int CKuvPacket::PutString(std::uint16_t id, const char* text, std::uint16_t type) {
    // The terminator is counted: an empty text has length 1, while a null one is stored with
    // length 0.
    const std::uint32_t length = text ? static_cast<std::uint32_t>(std::strlen(text)) + 1 : 0;
    return Put(id, type, length, text);
}

int CKuvPacket::PutUcStr(std::uint16_t id, const CKuvUcStr& text) {
    const std::uint32_t units = static_cast<std::uint32_t>(text.Length()) + 1;
    // Allows 32767 units including the terminator (65534 bytes); one more would need 65536.
    if (units * 2 > kLargestValue) return malformed();
    // Has to be taken before Put, which moves position_ past the new item.
    std::uint8_t* slot = NextValueSlot();
    if (!Put(id, kKuvPacketUcStr, units * 2, nullptr)) return 0;
    if (slot) {
        const char16_t* data = text.Data();
        for (std::uint32_t i = 0; i < units; ++i) platform::store_le16(slot + 2 * i, data[i]);
    }
    return 1;
}

CKuvUcStr CKuvPacket::GetUcStr() const {
    CKuvUcStr text;
    GetUcStr(text);
    return text;
}

// Ends at the first zero unit or at the end of the value, so an unterminated text is not overrun;
// an odd last byte is ignored. Without a current value the result is an empty text.
int CKuvPacket::GetUcStr(CKuvUcStr& into) const {
    const std::uint32_t available = value_ ? value_length_ / 2 : 0;
    char16_t short_text[kStackTextUnits];
    std::u16string long_text;
    char16_t* units = short_text;
    if (available > kStackTextUnits) {
        long_text.resize(available);
        units = long_text.data();
    }
    std::uint32_t count = 0;
    for (; count < available; ++count) {
        const char16_t unit = platform::load_le16(value_ + 2 * count);
        if (unit == 0) break;
        units[count] = unit;
    }
    return into.AssignN(units, static_cast<int>(count));
}

int CKuvPacket::PutBytes(std::uint16_t id, const void* data, std::uint32_t length) {
    return Put(id, kKuvPacketBytes, length, data);
}

// The 6 is the header of an item with a length field, so the slot is right only for those types
// and only until the next Put.
std::uint8_t* CKuvPacket::NextValueSlot() const {
    return buffer_ ? buffer_ + kKuvPacketHeaderSize + position_ + 6 : nullptr;
}

std::uint32_t CKuvPacket::TotalLength() {
    // 0 means not read yet. An accepted total is at least the header size, so 0 can also report
    // failure.
    if (total_ == 0) {
        if (capacity_ < kKuvPacketHeaderSize) return malformed();
        const std::uint32_t total = platform::load_le32(buffer_ + 4);
        // The capacity limit keeps ScanItem inside the buffer whatever length the header states.
        if (total < kKuvPacketHeaderSize || total > capacity_) return malformed();
        total_ = total;
    }
    return total_;
}

bool CKuvPacket::ScanItem(std::uint16_t* id) {
    value_ = nullptr;
    value_length_ = 0;
    if (!buffer_ || !TotalLength()) return false;
    const std::uint32_t end = total_ - kKuvPacketHeaderSize;
    // The regular end of the items, reported without a raise.
    if (position_ >= end) return false;
    if (end - position_ < 4) return malformed();
    const std::uint8_t* item = buffer_ + kKuvPacketHeaderSize + position_;
    *id = platform::load_le16(item);
    const std::uint16_t type = platform::load_le16(item + 2);
    std::uint32_t header = 4, length = fixed_width(type);
    if (has_length_field(type)) {
        if (end - position_ < 6) return malformed();
        header = 6;
        length = platform::load_le16(item + 4);
    } else if (length == 0) {
        // The width of an unknown type is not known, so the next item cannot be located. The scan
        // ends without a raise and position_ stays on this item.
        return false;
    }
    // Subtracting from the bytes left, already known to cover the header, cannot wrap as adding to
    // position_ could.
    if (end - position_ - header < length) return malformed();
    position_ += header + length;
    value_length_ = length;
    // An item with an empty value is found but has no value, so GetLong, GetShort and GetDouble
    // return 0 for it.
    value_ = length ? item + header : nullptr;
    return true;
}

// Searches from the start whatever was read before. After a hit, Next goes on with the item behind
// it.
int CKuvPacket::Find(std::uint32_t id) {
    position_ = 0;
    std::uint16_t item_id = 0;
    while (ScanItem(&item_id)) {
        if (item_id == id) return 1;
    }
    value_ = nullptr;
    value_length_ = 0;
    return 0;
}

std::uint16_t CKuvPacket::Next() {
    std::uint16_t id = 0;
    // The end value also stands for an unknown type and for a malformed item whose raise returned.
    return ScanItem(&id) ? id : kKuvPacketEnd;
}

const std::uint8_t* CKuvPacket::Value() const {
    return value_;
}
std::uint32_t CKuvPacket::ValueLength() const {
    return value_ ? value_length_ : 0;
}

// `width` is a minimum: a longer value is accepted and its first bytes are read. The item's type
// is not compared. No value gives a quiet null, a short one raises.
const std::uint8_t* CKuvPacket::ValueFor(std::uint32_t width) const {
    if (!value_) return nullptr;
    if (value_length_ < width) {
        malformed();
        return nullptr;
    }
    return value_;
}

int CKuvPacket::GetLong(std::int32_t* out) const {
    const std::uint8_t* value = ValueFor(4);
    if (!value) return 0;
    *out = static_cast<std::int32_t>(platform::load_le32(value));
    return 1;
}

int CKuvPacket::GetShort(std::int16_t* out) const {
    const std::uint8_t* value = ValueFor(2);
    if (!value) return 0;
    *out = static_cast<std::int16_t>(platform::load_le16(value));
    return 1;
}

int CKuvPacket::GetDouble(double* out) const {
    const std::uint8_t* value = ValueFor(8);
    if (!value) return 0;
    *out = std::bit_cast<double>(platform::load_le64(value));
    return 1;
}

int CKuvPacket::NextPackedFormat() {
    std::int32_t format = 0;
    // Next must run first, as it loads the value GetLong reads. It does not rewind, so this call
    // belongs at the start of the items.
    if (Next() != 0 || !GetLong(&format) || format != kKuvPackedFormat) return malformed();
    return 1;
}
