// OrbelPacket: one request of the host to a display driver, a byte buffer of fixed capacity.
//
// Layout: the request code as a short at +0, then fields that depend on the code (see
// orbel_requests.h); the driver writes its reply into the same buffer. All fields are
// little-endian and packed (an int may start at an odd offset): shorts are 16-bit signed, ints
// 32-bit signed. The accessors read and write one field at a byte offset.
//
// Packets are host input. A field that does not lie wholly inside the buffer reads as 0 and is
// not written; before indexing with a count, length or position taken from a packet, a driver
// asks fits() (and checks it against its surface), and answers a packet that fails as it
// answers an unknown request: left unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The largest packet the host sends: a scan-line request (2014, 2015) is 12 bytes of fields
// and up to 65,535 pixel bytes (its length is an unsigned short). Every other request is
// smaller (request 113, the largest fixed one, is 200 bytes).
inline constexpr std::size_t kOrbelPacketCapacity = 12 + 0xFFFF;

class OrbelPacket {
  public:
    // A packet of zero bytes.
    OrbelPacket() = default;
    // A packet of zero bytes with `code` at +0.
    explicit OrbelPacket(std::int16_t code) { set_short(0, code); }

    std::int16_t code() const { return short_at(0); }

    // True when `length` bytes from `offset` lie inside the buffer.
    static constexpr bool fits(std::size_t offset, std::size_t length) {
        return offset <= kOrbelPacketCapacity && length <= kOrbelPacketCapacity - offset;
    }

    std::uint8_t byte_at(std::size_t offset) const;
    std::int16_t short_at(std::size_t offset) const;
    std::uint16_t ushort_at(std::size_t offset) const;
    std::int32_t int_at(std::size_t offset) const;
    double double_at(std::size_t offset) const;

    void set_byte(std::size_t offset, std::uint8_t value);
    void set_short(std::size_t offset, std::int16_t value);
    void set_ushort(std::size_t offset, std::uint16_t value);
    void set_int(std::size_t offset, std::int32_t value);
    void set_double(std::size_t offset, double value);

    // `length` bytes from `offset`; empty when they do not fit.
    std::span<std::uint8_t> bytes(std::size_t offset, std::size_t length);
    std::span<const std::uint8_t> bytes(std::size_t offset, std::size_t length) const;

    // The whole buffer.
    std::span<std::uint8_t, kOrbelPacketCapacity> buffer() { return bytes_; }
    std::span<const std::uint8_t, kOrbelPacketCapacity> buffer() const { return bytes_; }

    friend bool operator==(const OrbelPacket&, const OrbelPacket&) = default;

  private:
    std::array<std::uint8_t, kOrbelPacketCapacity> bytes_{};
};
