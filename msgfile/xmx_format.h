// The XMX compiled-message-file format: its layout constants and its two byte transforms.
//
// Every writer (the message compiler xmxc) and every reader of the system (the message-file
// library, the database driver's reader) includes this header, so they agree on the scramble
// transform of record bodies and on the transform of the trailer tag.
//
// A compiled block is followed by a 7-byte trailer that ends the file:
//
//   file size - 7 - L   L bytes   the block; all offsets below are relative to its first byte
//   file size - 7       u32 LE    L, the block length
//   file size - 3       3 bytes   "XMX", each byte stored through xmx_tag_encode
//
// Block layout:
//
//   0        200    header: description 83, second name 21, charset 21, language 9,
//                   u16 version, u32 N0..N15
//   200      12     zero
//   212      4      u32 written by the compiler, ignored by readers
//   216      ...    message records, up to N1
//   N1       1538   character table: 256 x {u16 type flags, u16 case partner, u16 class},
//                   then u16 alphabetic mode
//   N7       N5     module table: N6 x {i16 message count (-1 vacant), u32 first entry}
//   N7+N5    N4-N5  message table: N9 x {u16 flags, i16 length, u32 offset}
//   N7+N4    32     revision stamp "REV:..." without terminator, ignored by readers
//
// A record is an 8-byte head {u16 BE number (top bit: descrambled, in memory only), u8 kind,
// i16 BE length with head, 3 zero bytes} and its body; an odd-length record is followed by one
// pad byte. Bodies of every kind but 7 (bytes) and 9 (16-bit units) are stored scrambled.
#pragma once

#include <cstddef>
#include <cstdint>

namespace xmx {

// Header field widths and offsets.
inline constexpr std::size_t kDescriptionSize = 83;
inline constexpr std::size_t kSecondNameSize = 21;
inline constexpr std::size_t kCharSetNameSize = 21;
inline constexpr std::size_t kLanguageSize = 9;
inline constexpr std::size_t kDescriptionOffset = 0;
inline constexpr std::size_t kSecondNameOffset = kDescriptionOffset + kDescriptionSize;
inline constexpr std::size_t kCharSetNameOffset = kSecondNameOffset + kSecondNameSize;
inline constexpr std::size_t kLanguageOffset = kCharSetNameOffset + kCharSetNameSize;
inline constexpr std::size_t kVersionOffset = 134;
inline constexpr std::size_t kNumbersOffset = 136;
inline constexpr std::size_t kNumberCount = 16;
inline constexpr std::size_t kHeaderSize = 200;
inline constexpr std::size_t kCompilerWordOffset = 212;
inline constexpr std::size_t kRecordsOffset = 216;
inline constexpr std::uint16_t kFormatVersion = 1;
static_assert(kLanguageOffset + kLanguageSize == 134 && 136 + 4 * 16 == 200);

// Indices of the header numbers N0..N15.
enum HeaderNumber : std::size_t {
    kN0One = 0,
    kN1CharTableOffset = 1,
    kN2One = 2,
    kN3RecordCount = 3,
    kN4IndexTablesSize = 4,
    kN5ModuleTableSize = 5,
    kN6ModuleCount = 6,
    kN7ModuleTableOffset = 7,
    kN8MessagesPerEntry = 8,
    kN9EntryCount = 9,
    kN10LongestRecord = 10,
    kN11ShortestRecord = 11,
    kN12Zero = 12,
    kN13Constant = 13,
    kN14CacheBudget = 14,
    kN15AllOnes = 15,
};
inline constexpr std::uint32_t kN13Value = 7168;
inline constexpr std::uint32_t kNoBudget = 0xFFFFFFFFu;

// Character table.
inline constexpr std::size_t kCharEntrySize = 6;
inline constexpr std::size_t kCharTableSize = 256 * kCharEntrySize + 2;  // 1538
inline constexpr std::uint16_t kDefaultAlphaMode = 1;
inline constexpr std::uint16_t kTwoByteAlphaMode = 2;

// Character type flags (low byte: classes, high byte: two-byte character roles).
inline constexpr std::uint16_t kCharUpper = 0x01;
inline constexpr std::uint16_t kCharLower = 0x02;
inline constexpr std::uint16_t kCharDigit = 0x04;
inline constexpr std::uint16_t kCharSpace = 0x08;
inline constexpr std::uint16_t kCharPunct = 0x10;
inline constexpr std::uint16_t kCharControl = 0x20;
inline constexpr std::uint16_t kCharHexLetter = 0x40;
inline constexpr std::uint16_t kCharBlank = 0x80;
inline constexpr std::uint16_t kCharLeadByte = 0x100;
inline constexpr std::uint16_t kCharPairFirst = 0x200;
inline constexpr std::uint16_t kCharPairSecond = 0x400;

// The plain ASCII classification a character table starts from (the readers' table before a
// file is opened, the compiler's before a source changes it): 0x00-0x1F and 0x7F control, of
// which 0x09-0x0D also white space; the space white space and blank; other printable
// non-alphanumerics punctuation; digits; letters, A-F and a-f also hexadecimal; 0x80-0xFF none.
constexpr std::uint16_t ascii_char_flags(std::uint8_t c) {
    if (c >= 0x80) return 0;
    if (c == ' ') return kCharSpace | kCharBlank;
    if (c >= 0x09 && c <= 0x0D) return kCharControl | kCharSpace;
    if (c < 0x20 || c == 0x7F) return kCharControl;
    if (c >= '0' && c <= '9') return kCharDigit;
    if (c >= 'A' && c <= 'Z') return kCharUpper | (c <= 'F' ? kCharHexLetter : 0);
    if (c >= 'a' && c <= 'z') return kCharLower | (c <= 'f' ? kCharHexLetter : 0);
    return kCharPunct;
}
// The other-case letter of an ASCII letter, else the byte itself. (The collating class of the
// plain table is the byte itself.)
constexpr std::uint8_t ascii_case_partner(std::uint8_t c) {
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint8_t>(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a' + 'A');
    return c;
}

// Index tables.
inline constexpr std::size_t kModuleEntrySize = 6;
inline constexpr std::size_t kMessageEntrySize = 8;
inline constexpr std::int16_t kVacantModule = -1;
inline constexpr std::uint32_t kVacantFirstEntry = 0xFFFFFFFFu;
inline constexpr std::uint16_t kEntryPresent = 0x0002;
inline constexpr std::uint16_t kEntryLoaded = 0x0004;  // in memory only
inline constexpr std::uint16_t kEntryPinned = 0x8000;
inline constexpr std::int32_t kMaxEntryLength = 32767;

// Records.
inline constexpr std::size_t kRecordHeadSize = 8;
inline constexpr std::uint16_t kNumberMask = 0x7FFF;
inline constexpr std::uint8_t kDescrambledBit = 0x80;  // top bit of the head's first byte
inline constexpr std::uint8_t kKindBytes = 7;          // plain bytes
inline constexpr std::uint8_t kKindUnits16 = 9;        // plain 16-bit units
inline constexpr std::uint8_t kKindUnits32 = 10;       // scrambled 32-bit units
inline constexpr std::uint8_t kKindUnits64 = 11;       // scrambled 64-bit units
inline constexpr std::uint8_t kKindRawText = 1;        // scrambled bytes without terminator

// Trailer and revision stamp.
inline constexpr std::size_t kTrailerSize = 7;
inline constexpr char kTag[3] = {'X', 'M', 'X'};
inline constexpr std::size_t kRevisionStampSize = 32;

// Whether a record of this kind is stored scrambled.
constexpr bool is_scrambled_kind(std::uint8_t kind) {
    return kind != kKindBytes && kind != kKindUnits16;
}

// The scramble mask of body byte `position` of a record whose length (head included) is
// `record_length`. Scrambling and descrambling are the same exclusive-or, so the transform is
// its own inverse.
constexpr std::uint8_t scramble_mask(std::size_t position, std::uint32_t record_length) {
    std::uint32_t x = static_cast<std::uint32_t>(position) * 0x9Du + record_length * 0x3Bu + 0xA7u;
    x ^= x >> 5;
    return static_cast<std::uint8_t>(x);
}

// Scrambles or descrambles `size` body bytes of a record of `record_length` bytes in place.
inline void scramble(std::uint8_t* body, std::size_t size, std::uint32_t record_length) {
    for (std::size_t i = 0; i < size; ++i) body[i] ^= scramble_mask(i, record_length);
}

// The one-byte transforms of the trailer tag letters: a rotation after an exclusive-or.
constexpr std::uint8_t tag_encode(std::uint8_t letter) {
    const std::uint8_t x = letter ^ 0xA5u;
    return static_cast<std::uint8_t>((x << 3) | (x >> 5));
}
constexpr std::uint8_t tag_decode(std::uint8_t stored) {
    const std::uint8_t x = static_cast<std::uint8_t>((stored >> 3) | (stored << 5));
    return x ^ 0xA5u;
}
static_assert(tag_decode(tag_encode('X')) == 'X' && tag_decode(tag_encode('M')) == 'M');

}  // namespace xmx
