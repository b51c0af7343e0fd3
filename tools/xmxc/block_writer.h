// The block writer: checks a message-source model against the rules of the block format and
// lays it out as a block followed by its 7-byte trailer (layout in msgfile/xmx_format.h).
//
// The writer only appends to a byte buffer; it never opens files. It checks everything before
// it writes anything, one error per rule, so a failed write leaves the buffer as it was.
//
// Layout choices the format leaves to the writer:
//   - modules in ascending id order, each module's messages in number order; one message-table
//     entry holds N8 consecutive messages of one module (a module's last entry may hold fewer);
//     ids below the highest that no module declares are vacant (count 0xFFFF, first 0xFFFFFFFF);
//   - every record of odd length is followed by a zero pad byte, so every record and every entry
//     starts at an even offset (one reader takes an odd offset word for a loaded copy);
//   - an entry's length spans its records and the pads between them (one record: its length),
//     rounded up with zero bytes so that the part after the first head is a whole number of the
//     first record's units (readers read an entry whose first record has a unit kind as units,
//     and would lose the remainder);
//   - an entry is pinned when any of its messages is;
//   - N10 and N11 are the longest and shortest record lengths (0 when there are none); the word
//     at offset 212 is 0; the revision stamp is "REV:1/1/1" padded with spaces to 32 bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/xmxc/message_source.h"

namespace xmx {

// Appends the block of `source` and its trailer to `out`; on error returns it, `out` unchanged.
std::optional<Diagnostic> write_block(const MessageSource& source, std::vector<std::uint8_t>& out);

}  // namespace xmx
