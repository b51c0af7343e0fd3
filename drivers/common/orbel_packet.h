// OrbelPacket: one request of the host to a display driver, a byte buffer of fixed capacity.
//
// Layout: the request code as a short at +0, then fields that depend on the code (see
// orbel_requests.h); the driver writes its reply into the same buffer. All fields are
// little-endian and packed (an int may start at an odd offset): shorts are 16-bit signed, ints
// 32-bit signed. The accessors read and write one field, named (an OrbelField of
// orbel_fields.h, which gives its type and offset) or at a byte offset.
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
#include <type_traits>

// The largest packet the host sends: a scan-line request (2014, 2015) is 12 bytes of fields
// and up to 65,535 pixel bytes (its length is an unsigned short). Every other request is
// smaller (request 113, the largest fixed one, is 200 bytes).
inline constexpr std::size_t kOrbelPacketCapacity = 12 + 0xFFFF;

// A field of a packet: the type it holds and its byte offset.
template <class T>
struct OrbelField {
    std::size_t offset;
};
using OrbelByteField = OrbelField<std::uint8_t>;
using OrbelShortField = OrbelField<std::int16_t>;
using OrbelUShortField = OrbelField<std::uint16_t>;
using OrbelIntField = OrbelField<std::int32_t>;
using OrbelDoubleField = OrbelField<double>;

// A field repeated every `stride` bytes from `offset`: item i is at offset + i * stride.
template <class T>
struct OrbelFieldRow {
    std::size_t offset;
    std::size_t stride;

    constexpr OrbelField<T> operator[](std::size_t i) const { return {offset + i * stride}; }
};

// Records of `size` bytes from `offset` (the points of a polygon, the entries of a batch); a
// field of the records is a row with the records' size as its stride.
struct OrbelRecords {
    std::size_t offset;
    std::size_t size;

    template <class T>
    constexpr OrbelFieldRow<T> field(std::size_t at) const {
        return {offset + at, size};
    }
};

// A run of bytes from `offset` whose length another field, or the layout, gives.
struct OrbelBytesField {
    std::size_t offset;
};

// A field that every driver answers with the same value.
template <class T>
struct OrbelFixedField {
    OrbelField<T> field;
    T value;
};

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
    static constexpr bool fits(OrbelBytesField field, std::size_t length) {
        return fits(field.offset, length);
    }
    // True when `count` records lie inside the buffer.
    static constexpr bool fits(OrbelRecords records, std::size_t count) {
        return fits(records.offset, records.size * count);
    }

    template <class T>
    T get(OrbelField<T> field) const;
    template <class T>
    void set(OrbelField<T> field, std::type_identity_t<T> value);
    template <class T>
    void set(const OrbelFixedField<T>& fixed) {
        set(fixed.field, fixed.value);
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
    std::span<std::uint8_t> bytes(OrbelBytesField field, std::size_t length) {
        return bytes(field.offset, length);
    }
    std::span<const std::uint8_t> bytes(OrbelBytesField field, std::size_t length) const {
        return bytes(field.offset, length);
    }

    // The whole buffer.
    std::span<std::uint8_t, kOrbelPacketCapacity> buffer() { return bytes_; }
    std::span<const std::uint8_t, kOrbelPacketCapacity> buffer() const { return bytes_; }

    friend bool operator==(const OrbelPacket&, const OrbelPacket&) = default;

  private:
    std::array<std::uint8_t, kOrbelPacketCapacity> bytes_{};
};

template <class T>
T OrbelPacket::get(OrbelField<T> field) const {
    if constexpr (std::is_same_v<T, std::uint8_t>) {
        return byte_at(field.offset);
    } else if constexpr (std::is_same_v<T, std::int16_t>) {
        return short_at(field.offset);
    } else if constexpr (std::is_same_v<T, std::uint16_t>) {
        return ushort_at(field.offset);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return int_at(field.offset);
    } else {
        static_assert(std::is_same_v<T, double>, "a packet field is a byte, short, int or double");
        return double_at(field.offset);
    }
}

template <class T>
void OrbelPacket::set(OrbelField<T> field, std::type_identity_t<T> value) {
    if constexpr (std::is_same_v<T, std::uint8_t>) {
        set_byte(field.offset, value);
    } else if constexpr (std::is_same_v<T, std::int16_t>) {
        set_short(field.offset, value);
    } else if constexpr (std::is_same_v<T, std::uint16_t>) {
        set_ushort(field.offset, value);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        set_int(field.offset, value);
    } else {
        static_assert(std::is_same_v<T, double>, "a packet field is a byte, short, int or double");
        set_double(field.offset, value);
    }
}
