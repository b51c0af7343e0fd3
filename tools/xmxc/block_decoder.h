// The block decoder: finds the XMX block at the end of a file held in memory, checks it, and
// gives its contents back, descrambled, as a message-source model.
//
// It never trusts the file: every offset and length is checked before use, so a malformed file
// gives an error, never a read outside the buffer. It checks what the readers rely on and what
// the format defines besides:
//   - the trailer: 0 < L <= file size - 7, L below 2^31, the tag "XMX";
//   - the header: version as stored (any value), the charset name and the language tag
//     NUL-terminated within their fields, N8 >= 1, N1 >= 216, N7 = N1 + 1538, N5 = 6 N6,
//     N4 = N5 + 8 N9, L = N7 + N4 + 32;
//   - the module table: count -1 (vacant) or 0 and up, its entries inside the message table;
//   - the message-table entries the modules use: flag 0x0002 set, 0x0004 clear, length >= 8,
//     an even offset, the entry inside the record area;
//   - each message, found as the readers find it (scanning at most N8 records of its entry):
//     a record inside its entry, at least 8 bytes long, its descrambled bit clear, a text kind
//     ending in NUL, a unit kind holding whole units.
// In the model, an entry's pinned flag is set on the first message of the entry, and the
// character table is given as the entries that differ from the ASCII one.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "tools/xmxc/message_source.h"

namespace xmx {

struct DecodedBlock {
    std::uint64_t block_offset = 0;                     // file position of the block's first byte
    std::uint32_t block_length = 0;                     // L, from the trailer
    std::array<std::uint32_t, kNumberCount> numbers{};  // N0..N15 as stored
    std::uint32_t compiler_word = 0;                    // the word at offset 212
    std::string revision_stamp;                         // the 32 bytes at N7 + N4
    MessageSource source;                               // what the block holds; every line is 0
};

struct DecodeResult {
    DecodedBlock block;
    std::string error;  // what is wrong with the file; empty when it decoded

    bool ok() const { return error.empty(); }
};

DecodeResult decode_file(std::span<const std::uint8_t> file);

}  // namespace xmx
