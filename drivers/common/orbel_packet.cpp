// Field access of request packets, little-endian, through the platform's byte-order helpers.
#include "drivers/common/orbel_packet.h"

#include <bit>

#include "platform/endian.h"

std::uint8_t OrbelPacket::byte_at(std::size_t offset) const {
    return fits(offset, 1) ? bytes_[offset] : 0;
}

// The sign comes from the cast: bytes FF FF load as 65535 and return as -1. The bounds check is
// the one in ushort_at.
std::int16_t OrbelPacket::short_at(std::size_t offset) const {
    return static_cast<std::int16_t>(ushort_at(offset));
}

std::uint16_t OrbelPacket::ushort_at(std::size_t offset) const {
    return fits(offset, 2) ? platform::load_le16(&bytes_[offset]) : 0;
}

std::int32_t OrbelPacket::int_at(std::size_t offset) const {
    // fits() is tested before the buffer is indexed. With 65,547 bytes, an int at 65,544 has only
    // 3 left, so it reads as 0, not as a partial value.
    return fits(offset, 4) ? static_cast<std::int32_t>(platform::load_le32(&bytes_[offset])) : 0;
}

double OrbelPacket::double_at(std::size_t offset) const {
    // The 64 bits are reinterpreted, not converted, so set_double followed by double_at returns
    // the same bit pattern.
    return fits(offset, 8) ? std::bit_cast<double>(platform::load_le64(&bytes_[offset])) : 0.0;
}

void OrbelPacket::set_byte(std::size_t offset, std::uint8_t value) {
    if (fits(offset, 1)) bytes_[offset] = value;
}

void OrbelPacket::set_short(std::size_t offset, std::int16_t value) {
    set_ushort(offset, static_cast<std::uint16_t>(value));
}

void OrbelPacket::set_ushort(std::size_t offset, std::uint16_t value) {
    if (fits(offset, 2)) platform::store_le16(&bytes_[offset], value);
}

void OrbelPacket::set_int(std::size_t offset, std::int32_t value) {
    // A field that overruns the end is dropped whole; its leading bytes are not written either.
    if (fits(offset, 4)) platform::store_le32(&bytes_[offset], static_cast<std::uint32_t>(value));
}

void OrbelPacket::set_double(std::size_t offset, double value) {
    if (fits(offset, 8)) platform::store_le64(&bytes_[offset], std::bit_cast<std::uint64_t>(value));
}

// The span points into the packet itself, so writing through it changes the packet, and it must
// not outlive it. A length of 0 also gives an empty span.
std::span<std::uint8_t> OrbelPacket::bytes(std::size_t offset, std::size_t length) {
    if (!fits(offset, length)) return {};
    return std::span<std::uint8_t>(bytes_).subspan(offset, length);
}

std::span<const std::uint8_t> OrbelPacket::bytes(std::size_t offset, std::size_t length) const {
    if (!fits(offset, length)) return {};
    return std::span<const std::uint8_t>(bytes_).subspan(offset, length);
}
