// The block decoder: bounds-checked field reads over the block, then the header, the character
// table, the index tables and the messages in that order.
#include "tools/xmxc/block_decoder.h"

#include <cstring>
#include <string_view>

#include "platform/endian.h"

namespace xmx {
namespace {

// Thrown inside the decoder at the first problem; caught by decode_file.
struct DecodeError {
    // Becomes DecodeResult::error unchanged, so it has to read as a full message to the user.
    std::string text;
};

// Being [[noreturn]], it can end find_message, which returns a Message, without a return after it.
[[noreturn]] void fail_decoding(std::string text) {
    throw DecodeError{std::move(text)};
}

// Reads fields of a byte range, refusing any read that does not lie wholly inside it.
class FieldReader {
  public:
    explicit FieldReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Every read in the decoder comes through here. The size is compared with what is left after
    // `offset`, because offset + size could wrap around; the first test keeps that subtraction
    // from going below zero. In a 100-byte range, offset 98 with size 4 fails (4 > 2), while
    // offset 100 with size 0 passes and gives an empty span.
    std::span<const std::uint8_t> range(std::uint64_t offset, std::uint64_t size) const {
        if (offset > bytes_.size() || size > bytes_.size() - offset) {
            fail_decoding(std::to_string(size) + " bytes at block offset " +
                          std::to_string(offset) + " lie outside the block");
        }
        return bytes_.subspan(offset, size);
    }
    std::uint8_t u8(std::uint64_t offset) const { return range(offset, 1)[0]; }
    std::uint16_t u16(std::uint64_t offset) const {
        return platform::load_le16(range(offset, 2).data());
    }
    std::uint32_t u32(std::uint64_t offset) const {
        return platform::load_le32(range(offset, 4).data());
    }
    std::uint64_t u64(std::uint64_t offset) const {
        return platform::load_le64(range(offset, 8).data());
    }
    // Record heads store their number and length big-endian, unlike the header and the index
    // tables, which go through the little-endian reads above.
    std::uint16_t be16(std::uint64_t offset) const {
        return platform::load_be16(range(offset, 2).data());
    }

    // The text of a NUL-padded field; `terminated` requires the NUL within the field.
    std::string text(std::uint64_t offset, std::size_t size, bool terminated,
                     std::string_view what) const {
        const auto field = range(offset, size);
        const void* nul = std::memchr(field.data(), 0, field.size());
        if (terminated && nul == nullptr)
            fail_decoding("the " + std::string(what) + " field has no NUL");
        // The text stops at the first NUL and whatever follows in the field is dropped. A field
        // with no NUL, where that is allowed, is taken whole.
        const std::size_t length =
            nul ? static_cast<const std::uint8_t*>(nul) - field.data() : size;
        return std::string(reinterpret_cast<const char*>(field.data()), length);
    }

  private:
    std::span<const std::uint8_t> bytes_;
};

// One message-table entry, its fields in stored order: 2, 2 and 4 bytes. The offset counts from
// the start of the block, not of the file.
struct EntryInfo {
    std::uint16_t flags;
    std::uint16_t length;
    std::uint32_t offset;
};

// Fills the DecodedBlock in place, so a failure halfway leaves it partly filled. decode_header has
// to run first: it loads the numbers and proves the relations between them that the two later
// steps take for granted.
class BlockDecoder {
  public:
    // `out.block_length` must already hold the length of `block`, since block_size() reads it from
    // there.
    BlockDecoder(std::span<const std::uint8_t> block, DecodedBlock& out)
        : block_(block), out_(out) {}

    void decode() {
        decode_header();
        decode_char_table();
        decode_tables();
    }

  private:
    std::uint32_t number(HeaderNumber n) const { return out_.numbers[n]; }

    void decode_header() {
        if (block_size() < kRecordsOffset) fail_decoding("the block is shorter than its header");
        MessageSource& source = out_.source;
        source.description.value =
            block_.text(kDescriptionOffset, kDescriptionSize, false, "description");
        source.second_name.value = block_.text(kSecondNameOffset, kSecondNameSize, false, "name");
        source.charset.value = block_.text(kCharSetNameOffset, kCharSetNameSize, true, "charset");
        source.language.value = block_.text(kLanguageOffset, kLanguageSize, true, "language");
        source.version.value = block_.u16(kVersionOffset);
        for (std::size_t i = 0; i < kNumberCount; ++i)
            out_.numbers[i] = block_.u32(kNumbersOffset + 4 * i);
        out_.compiler_word = block_.u32(kCompilerWordOffset);

        // The numbers are widened to 64 bits so that sums and products of stored values cannot
        // wrap into a match. With N6 = 0x80000000, 6 x N6 cut to 32 bits would be 0 and agree with
        // N5 = 0.
        const std::uint64_t n1 = number(kN1CharTableOffset);
        const std::uint64_t n4 = number(kN4IndexTablesSize);
        const std::uint64_t n6 = number(kN6ModuleCount);
        const std::uint64_t n7 = number(kN7ModuleTableOffset);
        const std::uint64_t n9 = number(kN9EntryCount);
        // decode_tables divides by N8, so zero has to be refused before it runs.
        if (number(kN8MessagesPerEntry) == 0) fail_decoding("N8, the messages per entry, is 0");
        if (n1 < kRecordsOffset)
            fail_decoding("N1 " + std::to_string(n1) + " lies inside the header");
        // This equality and the next three make the character table, the module table, the message
        // table and the stamp follow each other without gaps up to the end of the block. With N1 =
        // 300, N6 = 2 and N9 = 3: N7 = 1838, N5 = 12, N4 = 36 and the length must be 1838 + 36 +
        // 32 = 1906.
        if (n7 != n1 + kCharTableSize) fail_decoding("N7 is not N1 + 1538");
        if (number(kN5ModuleTableSize) != kModuleEntrySize * n6) fail_decoding("N5 is not 6 x N6");
        if (n4 != kModuleEntrySize * n6 + kMessageEntrySize * n9)
            fail_decoding("N4 is not N5 + 8 x N9");
        if (n7 + n4 + kRevisionStampSize != block_size())
            fail_decoding("the block length is not N7 + N4 + 32");
        source.per_entry.value = number(kN8MessagesPerEntry);
        // The reserved value leaves the budget unset, and the writer turns an unset budget back
        // into the same value.
        if (number(kN14CacheBudget) != kNoBudget) source.budget.value = number(kN14CacheBudget);
        const auto stamp = block_.range(n7 + n4, kRevisionStampSize);
        out_.revision_stamp.assign(stamp.begin(), stamp.end());
    }

    void decode_char_table() {
        const std::uint64_t table = number(kN1CharTableOffset);
        for (std::size_t byte = 0; byte < 256; ++byte) {
            const std::uint64_t at = table + kCharEntrySize * byte;
            const CharEntry entry{block_.u16(at), block_.u16(at + 2), block_.u16(at + 4)};
            // Only the differences are kept. The writer starts from the same ASCII table and lays
            // the overrides over it, so the entries left out here come back by themselves.
            if (entry != ascii_char_entry(static_cast<std::uint8_t>(byte))) {
                out_.source.chars.push_back({static_cast<std::uint8_t>(byte), entry, 0});
            }
        }
        // The mode is the last two bytes of the table, behind 256 entries of 6 bytes: offset 1536
        // of 1538.
        out_.source.alpha_mode.value = block_.u16(table + kCharTableSize - 2);
    }

    void decode_tables() {
        const std::uint64_t module_table = number(kN7ModuleTableOffset);
        const std::uint64_t message_table = module_table + number(kN5ModuleTableSize);
        const std::uint64_t per_entry = number(kN8MessagesPerEntry);
        // A module's id is its position in the table, so a vacant slot is skipped but still uses
        // up its id.
        for (std::uint32_t id = 0; id < number(kN6ModuleCount); ++id) {
            const std::uint64_t at = module_table + kModuleEntrySize * id;
            // Read as signed, so that a stored 0xFFFF becomes -1, the vacant mark.
            const auto count = static_cast<std::int16_t>(block_.u16(at));
            const std::uint64_t first = block_.u32(at + 2);
            if (count == kVacantModule) continue;
            if (count < 0)
                fail_decoding("module " + std::to_string(id) + " has message count " +
                              std::to_string(count));
            // Rounds up, as the last entry may be partly filled: 5 messages at 2 per entry give (5
            // + 2 - 1) / 2 = 3 entries. The negative counts must be gone by now, because the sum
            // is unsigned.
            const std::uint64_t entries = (count + per_entry - 1) / per_entry;
            if (first + entries > number(kN9EntryCount)) {
                fail_decoding("the entries of module " + std::to_string(id) +
                              " run past the message table");
            }
            Module module{id, {}, 0};
            for (std::uint64_t index = 0; index < static_cast<std::uint64_t>(count); ++index) {
                // Messages fill the entries in order: with 2 per entry, index 4 is in entry first
                // + 2. The entry is read and checked anew for each message in it.
                const std::uint64_t entry_index = first + index / per_entry;
                const EntryInfo entry = read_entry(message_table, entry_index);
                module.messages.push_back(find_message(entry, id, index + 1));
                // The flag belongs to the entry, so it goes on the entry's first message alone.
                // That is enough for the writer, which pins an entry when any of its messages is
                // pinned.
                module.messages.back().pinned =
                    (entry.flags & kEntryPinned) != 0 && index % per_entry == 0;
            }
            out_.source.modules.push_back(std::move(module));
        }
    }

    // Returns an entry only after its flags, length and place have been checked, so find_message
    // can scan it without repeating these tests.
    EntryInfo read_entry(std::uint64_t message_table, std::uint64_t index) const {
        const std::uint64_t at = message_table + kMessageEntrySize * index;
        const EntryInfo entry{block_.u16(at), block_.u16(at + 2), block_.u32(at + 4)};
        const std::string name = "message-table entry " + std::to_string(index);
        if ((entry.flags & kEntryPresent) == 0) fail_decoding(name + " lacks the present flag");
        if ((entry.flags & kEntryLoaded) != 0) fail_decoding(name + " is marked loaded");
        if (entry.length < kRecordHeadSize || entry.length > kMaxEntryLength) {
            // The length is shown as signed: a stored 0xFFFF is reported as -1.
            fail_decoding(name + " has length " +
                          std::to_string(static_cast<std::int16_t>(entry.length)));
        }
        if (entry.offset % 2 != 0) fail_decoding(name + " has an odd offset");
        // The sum is made in 64 bits, since an offset near the top of 32 bits plus the length
        // would wrap to a small number and pass. The record area ends where the character table
        // begins, at N1.
        if (entry.offset < kRecordsOffset ||
            std::uint64_t{entry.offset} + entry.length > number(kN1CharTableOffset)) {
            fail_decoding(name + " lies outside the record area");
        }
        return entry;
    }

    // Scans the entry as the readers do: at most N8 records, stepping over pads.
    Message find_message(const EntryInfo& entry, std::uint32_t module, std::uint64_t number) const {
        const std::string name = "message " + std::to_string(module) + ":" + std::to_string(number);
        // A reader over this entry alone: offsets count from the entry's start, and a record
        // cannot reach into the next entry.
        const FieldReader records(block_.range(entry.offset, entry.length));
        std::uint64_t at = 0;
        for (std::uint64_t scanned = 0; scanned < this->number(kN8MessagesPerEntry); ++scanned) {
            // A tail too short for a record head ends the scan, and the message then counts as
            // missing.
            if (at + kRecordHeadSize > entry.length) break;
            const std::uint16_t head_number = records.be16(at);
            const auto length = static_cast<std::int16_t>(records.be16(at + 3));
            // The minimum of one head refuses negative lengths and also makes every pass move
            // forward.
            if (length < static_cast<std::int16_t>(kRecordHeadSize) || at + length > entry.length) {
                fail_decoding("a record in the entry of " + name + " has length " +
                              std::to_string(length));
            }
            if ((head_number & kNumberMask) == number) {
                // The flag sits in the first byte, which is also the high byte of the big-endian
                // number; hence the mask in the comparison above.
                if ((records.u8(at) & kDescrambledBit) != 0)
                    fail_decoding("the record of " + name + " is marked descrambled");
                return decode_message(records, at, records.u8(at + 2),
                                      static_cast<std::uint16_t>(length), name);
            }
            // An odd record is followed by one pad byte that its length does not count: a record
            // of 11 bytes moves the scan by 12.
            at += length + (length & 1);
        }
        fail_decoding(name + " is not in its entry");
    }

    // Turns one stored record into a Message. `length` includes the head and must be at least the
    // head's size, which find_message has checked; otherwise the subtraction below would wrap.
    static Message decode_message(const FieldReader& records, std::uint64_t at, std::uint8_t kind,
                                  std::uint16_t length, const std::string& name) {
        const auto stored = records.range(at + kRecordHeadSize, length - kRecordHeadSize);
        std::string body(stored.begin(), stored.end());
        if (is_scrambled_kind(kind)) {
            // The writer scrambles with the same function and the same arguments, the body's size
            // and the whole record's length, so a change to either call has to be made in both.
            scramble(reinterpret_cast<std::uint8_t*>(body.data()), body.size(), length);
        }
        Message message;
        message.kind = kind;
        const std::size_t width = unit_width(kind);
        if (width != 0) {
            // Checked before the loop, which reads a full unit at each step. A body of 7 bytes
            // with 2-byte units is refused here.
            if (body.size() % width != 0)
                fail_decoding("the kind " + std::to_string(kind) + " record of " + name +
                              " holds a partial unit");
            const FieldReader units(
                std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
            for (std::size_t i = 0; i < body.size(); i += width) {
                message.units.push_back(width == 2   ? units.u16(i)
                                        : width == 4 ? units.u32(i)
                                                     : units.u64(i));
            }
        } else if (is_text_kind(kind)) {
            // The empty test comes first because back() on an empty string is undefined.
            if (body.empty() || body.back() != '\0')
                fail_decoding("the text of " + name + " does not end in NUL");
            // The model keeps text without its ending NUL. NULs further in stay part of the text.
            body.pop_back();
            message.bytes = std::move(body);
        } else {
            message.bytes = std::move(body);
        }
        return message;
    }

    std::uint64_t block_size() const { return out_.block_length; }

    FieldReader block_;
    DecodedBlock& out_;
};

}  // namespace

// Works from the end of the file backwards, so whatever precedes the block is ignored. For a file
// of 5000 bytes with a stored length of 1906, the block starts at 5000 - 7 - 1906 = 3087. On an
// error the result's block may be partly filled, so callers have to ask ok() first.
DecodeResult decode_file(std::span<const std::uint8_t> file) {
    DecodeResult result;
    DecodedBlock& block = result.block;
    if (file.size() < kTrailerSize) {
        result.error = "the file is shorter than the 7-byte trailer";
        return result;
    }
    const std::uint8_t* trailer = file.data() + file.size() - kTrailerSize;
    block.block_length = platform::load_le32(trailer);
    // The tag is stored encoded and is compared before the length is judged, so a file without a
    // trailer is reported as such and not as one with a bad length.
    for (std::size_t i = 0; i < 3; ++i) {
        if (tag_decode(trailer[4 + i]) != static_cast<std::uint8_t>(kTag[i])) {
            result.error = "the file does not end in an XMX trailer";
            return result;
        }
    }
    // The first check of this function guarantees at least 7 bytes, so the subtraction cannot
    // wrap.
    if (block.block_length == 0 || block.block_length > kMaxBlockLength ||
        block.block_length > file.size() - kTrailerSize) {
        result.error = "the trailer's block length " + std::to_string(block.block_length) +
                       " does not fit the file of " + std::to_string(file.size()) + " bytes";
        return result;
    }
    block.block_offset = file.size() - kTrailerSize - block.block_length;
    try {
        // Only DecodeError is turned into a result; other exceptions, such as a failed allocation,
        // pass to the caller.
        BlockDecoder(file.subspan(block.block_offset, block.block_length), block).decode();
    } catch (const DecodeError& error) {
        result.error = error.text;
    }
    return result;
}

}  // namespace xmx
