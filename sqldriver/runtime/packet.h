// CKuvPacket, the wire format of every message the database driver exchanges between
// processes: an 8-byte header and a flat run of self-describing items, little-endian.
//
//   offset 0  u32 byte-order mark 0x01020304 (bytes 04 03 02 01)
//   offset 4  u32 total length of the packet, header included
//   offset 8  items, unpadded:  u16 id, u16 type, [u16 length for types 10..13], value
//
// Types and value widths: 1, 2 one byte; 3, 4 two bytes; 5, 6, 7 (32-bit integer) and 8 (32-bit
// handle) four bytes; 9 an IEEE double, eight bytes; 10, 11 8-bit text with its NUL; 12 UTF-16
// text with its 0 unit; 13 raw bytes (10..13 carry their length). Id 0xFFFF ends a nested
// block.
//
// A packet without a buffer only counts (the sizing pass): Size() is then exactly the size the
// real packet will take. The packet never allocates or owns its buffer.
//
// Reading treats the buffer as outside input: the total length is taken once, on the first
// read after Attach, and must lie within the buffer; an item that would run past it, or a value
// shorter than what its getter reads, raises 40972 "internal KUV error". A put that would run
// past the buffer, or a value longer than 65,535 bytes, raises 40972 as well.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sqldriver/runtime/object.h"

class CKuvUcStr;

enum EKuvPacketType : std::uint16_t {
    kKuvPacketByte = 1,
    kKuvPacketByte2 = 2,
    kKuvPacketShort = 3,
    kKuvPacketShort2 = 4,
    kKuvPacketFour = 5,
    kKuvPacketFour2 = 6,
    kKuvPacketLong = 7,
    kKuvPacketPointer = 8,
    kKuvPacketDouble = 9,
    kKuvPacketString = 10,
    kKuvPacketString2 = 11,
    kKuvPacketUcStr = 12,
    kKuvPacketBytes = 13,
};

inline constexpr std::uint16_t kKuvPacketEnd = 0xFFFF;
// The value of the item 0 that opens a composite object's block.
inline constexpr std::int32_t kKuvPackedFormat = 257;
inline constexpr std::uint32_t kKuvPacketHeaderSize = 8;

class CKuvPacket : public CKuvObject {
  public:
    CKuvPacket() = default;  // sizing pass

    // Uses `buffer` of `capacity` bytes from its start for writing or reading; null returns to
    // the sizing pass. Returns 1.
    int Attach(std::uint8_t* buffer, std::size_t capacity);

    // Bytes used so far including the header; 0 while nothing has been put.
    std::uint32_t Size() const;
    // The buffer's capacity; 0 in the sizing pass.
    std::size_t Capacity() const { return capacity_; }

    // The generic writer: the item's header, then `length` value bytes copied from `source`
    // (left as they are when `source` is null). Returns 1.
    int Put(std::uint16_t id, std::uint16_t type, std::uint32_t length, const void* source);
    int PutByte(std::uint16_t id, std::uint8_t value, std::uint16_t type = kKuvPacketByte);
    int PutShort(std::uint16_t id, std::int16_t value, std::uint16_t type = kKuvPacketShort);
    int PutLong(std::uint16_t id, std::int32_t value);
    int PutPointer(std::uint16_t id, std::uint32_t value);
    int PutDouble(std::uint16_t id, double value);
    // Text with its NUL; a null text is an item of length 0.
    int PutString(std::uint16_t id, const char* text, std::uint16_t type = kKuvPacketString);
    // The units with their terminator; an empty string is the one unit 0.
    int PutUcStr(std::uint16_t id, const CKuvUcStr& text);
    // `length` bytes of `data`; null data only reserves them.
    int PutBytes(std::uint16_t id, const void* data, std::uint32_t length);
    // Where the value of the next length-carrying item will go; null in the sizing pass.
    std::uint8_t* NextValueSlot() const;

    // Makes the first item with id `id` current (only the low 16 bits can match): 1, or 0 with
    // no current item.
    int Find(std::uint32_t id);
    // Reads the next item and returns its id; 0xFFFF at the end or for an item of an unknown
    // type (then with no current item). An item with id 0xFFFF stays current.
    std::uint16_t Next();
    // The current item's value (null when none or empty) and its length.
    const std::uint8_t* Value() const;
    std::uint32_t ValueLength() const;
    // Copy 4, 2 or 8 bytes of the current value into `out`: 1, or 0 with `out` unchanged when
    // there is no current value; 40972 when the value is shorter.
    int GetLong(std::int32_t* out) const;
    int GetShort(std::int16_t* out) const;
    int GetDouble(double* out) const;
    // The item that opens a composite object's block, {0, 257}: put, and read as the next item
    // (1, or 0 after raising 40972 when the next item is anything else).
    int PutPackedFormat() { return PutLong(0, kKuvPackedFormat); }
    int NextPackedFormat();
    // The current value as 16-bit text: its little-endian units up to their 0 or the value's
    // end; empty when there is no current value.
    CKuvUcStr GetUcStr() const;
    // The same text into `into`, whose own buffer is reused when it is big enough, so that a
    // text read again and again takes no new block. 1.
    int GetUcStr(CKuvUcStr& into) const;

  private:
    // Reads the item at the position; false at the end or for an unknown type.
    bool ScanItem(std::uint16_t* id);
    // The total length, read on the first call after Attach; 0 (after raising) when it does not
    // fit the buffer.
    std::uint32_t TotalLength();
    bool Reserve(std::uint32_t bytes) const;  // false (after raising) when a put would overrun
    const std::uint8_t* ValueFor(std::uint32_t width) const;

    std::uint8_t* buffer_ = nullptr;
    std::size_t capacity_ = 0;
    const std::uint8_t* value_ = nullptr;  // current item's value
    std::uint32_t position_ = 0;           // offset of the next item behind the header
    std::uint32_t value_length_ = 0;
    std::uint32_t total_ = 0;  // total length read for this attachment, 0 unread
};
