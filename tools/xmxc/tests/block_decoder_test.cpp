// The block decoder and the dump listing: compiled sources decode to what they declared, the
// listing compiles to the same block again, and malformed files give errors, never a crash.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tools/xmxc/block_decoder.h"
#include "tools/xmxc/dump_listing.h"
#include "tools/xmxc/tests/test_support.h"

namespace xmx::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes message sources through compile, decode_file and dump_listing and checks that nothing is
// lost, then breaks compiled files and checks the error that comes back. The source below serves
// three tests: one compares the decoded model, one compiles the listing again and compares the
// files, and one damages its compiled bytes. It declares modules and characters out of order and
// mixes text, byte and unit kinds, so ordering and each of those forms are exercised. The
// malformed cases use a smaller block with known offsets, patched through the set_ helpers, so
// that each case can aim at one check.
constexpr std::string_view kRoundTripSource =
    "description \"Round trip \\xC1\"\n"
    "name \"RT\"\n"
    "charset \"latin1\"\n"
    "language \"es\"\n"
    "per-entry 2\n"
    "budget 4096\n"
    "alpha-mode 2\n"
    "char 0xE9 flags=0x0102 partner=0xC9 class=0x45\n"
    "char 0x41 class=0x10\n"
    "module 5\n"
    "1 \"Invalid value %d\\n\"\n"
    "2 kind=12 pinned \"tab\\there \\\"quoted\\\" \\\\ \\x01\\xFF\"\n"
    "3 kind=1 \"raw\"\n"
    "4 kind=7 00 7f 80 ff\n"
    "5 kind=9 0 0xFFFF\n"
    "6 kind=10 0x12345678\n"
    "7 kind=11 0xFFFFFFFFFFFFFFFF 0\n"
    "module 2\n"
    "1 \"\"\n"
    "module 3\n";

// The expected values are in table order, not source order: modules 5, 2, 3 come back as 2, 3, 5,
// and character 0x41 comes before 0xE9.
TEST(BlockDecoder, GivesBackWhatTheSourceDeclared) {
    const Bytes file = compile_ok(kRoundTripSource);
    const DecodeResult decoded = decode_file(file);
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    const DecodedBlock& block = decoded.block;
    EXPECT_EQ(block.block_offset, 0u);
    // The trailer is not counted in block_length, so the two together must account for the whole
    // file.
    EXPECT_EQ(block.block_length + kTrailerSize, file.size());
    // The module table is indexed by id, so the highest id, 5, needs six entries, although only
    // three modules are declared.
    EXPECT_EQ(block.numbers[kN6ModuleCount], 6u);
    EXPECT_EQ(block.revision_stamp.substr(0, 9), "REV:1/1/1");

    const MessageSource& source = block.source;
    EXPECT_EQ(source.description.value, "Round trip \xC1");
    EXPECT_EQ(source.second_name.value, "RT");
    EXPECT_EQ(source.charset.value, "latin1");
    EXPECT_EQ(source.language.value, "es");
    EXPECT_EQ(source.per_entry.value, 2u);
    EXPECT_EQ(source.budget.value, 4096u);
    EXPECT_EQ(source.alpha_mode.value, 2);
    ASSERT_EQ(source.chars.size(), 2u);
    EXPECT_EQ(source.chars[0].byte, 0x41);
    // Only the class was declared for 0x41. The flags and the partner 'a' are the defaults for
    // that character, so a decoded entry is always complete.
    EXPECT_EQ(source.chars[0].entry, (CharEntry{0x41, 'a', 0x10}));
    EXPECT_EQ(source.chars[1].byte, 0xE9);
    EXPECT_EQ(source.chars[1].entry, (CharEntry{0x0102, 0xC9, 0x45}));

    // The vacant ids 0, 1 and 4 do not come back as modules, while module 3, declared without
    // messages, does.
    ASSERT_EQ(source.modules.size(), 3u);
    EXPECT_EQ(source.modules[0].id, 2u);
    EXPECT_EQ(source.modules[1].id, 3u);
    EXPECT_TRUE(source.modules[1].messages.empty());
    const Module& five = source.modules[2];
    ASSERT_EQ(five.messages.size(), 7u);
    EXPECT_EQ(five.messages[0].bytes, "Invalid value %d\n");
    // Pinning is stored per entry. With per-entry 2, messages 1 and 2 share an entry, so the flag
    // written on message 2 is reported on message 1; message 3 starts the next entry and stays
    // unpinned.
    EXPECT_TRUE(five.messages[0].pinned) << "the pinned entry shows on its first message";
    EXPECT_FALSE(five.messages[2].pinned);
    EXPECT_EQ(five.messages[1].kind, 12);
    EXPECT_EQ(five.messages[1].bytes, "tab\there \"quoted\" \\ \x01\xFF");
    EXPECT_EQ(five.messages[2].bytes, "raw");
    // The explicit length 4 is needed because the first byte is NUL; a plain literal would give an
    // empty string.
    EXPECT_EQ(five.messages[3].bytes, std::string("\x00\x7F\x80\xFF", 4));
    EXPECT_EQ(five.messages[4].units, (std::vector<std::uint64_t>{0, 0xFFFF}));
    EXPECT_EQ(five.messages[5].units, (std::vector<std::uint64_t>{0x12345678}));
    EXPECT_EQ(five.messages[6].units, (std::vector<std::uint64_t>{0xFFFFFFFFFFFFFFFF, 0}));
    EXPECT_EQ(source.modules[0].messages[0].bytes, "");
}

// Comparing whole files also covers what the model comparison above leaves out, such as pads,
// header numbers and the trailer. The empty source covers a block without modules or records.
TEST(BlockDecoder, ListingCompilesToTheSameBlock) {
    for (const std::string_view source :
         {kRoundTripSource, std::string_view("module 0\n1 \"only\"\n"), std::string_view("")}) {
        const Bytes file = compile_ok(source);
        const DecodeResult decoded = decode_file(file);
        ASSERT_TRUE(decoded.ok()) << decoded.error;
        const std::string listing = dump_listing(decoded.block);
        const CompileResult again = compile(listing);
        ASSERT_TRUE(again.ok()) << again.error << "\n" << listing;
        EXPECT_EQ(again.bytes, file) << listing;
    }
}

TEST(BlockDecoder, FindsTheBlockAtTheEndOfAProgram) {
    // The odd prefix length puts the block at an odd file offset, so it decodes only if offsets
    // are taken from the start of the block and not from the start of the file.
    Bytes file(1001, 0x7F);
    const Bytes block = compile_ok("module 1\n1 \"appended\"\n");
    file.insert(file.end(), block.begin(), block.end());
    const DecodeResult decoded = decode_file(file);
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_EQ(decoded.block.block_offset, 1001u);
    ASSERT_EQ(decoded.block.source.modules.size(), 1u);
    EXPECT_EQ(decoded.block.source.modules[0].messages[0].bytes, "appended");
    // The listing spells out kind=2 although the source left it to the default. The 17 bytes are
    // the 8-byte record head, 8 letters and the NUL.
    EXPECT_NE(dump_listing(decoded.block).find("1 kind=2 \"appended\"   # 1:1, 17 bytes\n"),
              std::string::npos);
}

// A compiled block to break: module 0 vacant, module 1 with "Hello" (14 bytes at 216) and
// "World!" (15 bytes at 230).
Bytes sample_file() {
    // The second record ends at 245 and takes one pad byte, so the record area ends, and N1
    // points, at 246. The cases below rely on these offsets; other texts here would shift them.
    return compile_ok("module 1\n1 \"Hello\"\n2 \"World!\"\n");
}

void set_u16(Bytes& bytes, std::size_t offset, std::uint16_t value) {
    platform::store_le16(bytes.data() + offset, value);
}
void set_u32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    platform::store_le32(bytes.data() + offset, value);
}
void set_number(Bytes& bytes, std::size_t n, std::uint32_t value) {
    set_u32(bytes, kNumbersOffset + 4 * n, value);
}
// Module entries take 6 bytes: a 16-bit message count, then at +2 the 32-bit index of the module's
// first message entry.
std::size_t module_entry(const Bytes& bytes, std::size_t id) {
    return header_number(bytes, kN7ModuleTableOffset) + 6 * id;
}
// Message entries take 8 bytes: flags, length at +2 and a 32-bit offset at +4. The position is
// worked out from N7 and N5 as they stand in the bytes, so a case that damages either number must
// look up its entry first.
std::size_t message_entry(const Bytes& bytes, std::size_t index) {
    return header_number(bytes, kN7ModuleTableOffset) + header_number(bytes, kN5ModuleTableSize) +
           8 * index;
}

// One way to break the sample block. The damage function edits its argument in place and may
// resize it.
struct Malformed {
    const char* name;
    std::function<void(Bytes&)> damage;
    const char* error;  // part of the expected error text
};

TEST(BlockDecoder, MalformedFilesGiveErrors) {
    // The cases run from the trailer inwards to the records. Each value sits just past a limit or
    // breaks one relation: a count of 0xFFFE reads as -2, because 0xFFFF, or -1, marks a vacant
    // id. A record length of 15 is one more than its 14-byte entry. Turning "World!" into kind 9
    // leaves 7 body bytes, which 2-byte units cannot fill.
    const Malformed cases[] = {
        {"shorter_than_trailer", [](Bytes& b) { b.resize(6); }, "shorter than the 7-byte trailer"},
        {"bad_tag", [](Bytes& b) { b.back() ^= 1; }, "does not end in an XMX trailer"},
        {"zero_length", [](Bytes& b) { set_u32(b, b.size() - 7, 0); },
         "block length 0 does not fit"},
        {"length_past_file",
         [](Bytes& b) { set_u32(b, b.size() - 7, static_cast<std::uint32_t>(b.size() - 6)); },
         "does not fit the file"},
        {"block_shorter_than_header", [](Bytes& b) { set_u32(b, b.size() - 7, 100); },
         "shorter than its header"},
        {"charset_without_nul", [](Bytes& b) { std::fill(b.begin() + 104, b.begin() + 125, 'c'); },
         "the charset field has no NUL"},
        {"language_without_nul", [](Bytes& b) { std::fill(b.begin() + 125, b.begin() + 134, 'l'); },
         "the language field has no NUL"},
        {"zero_per_entry", [](Bytes& b) { set_number(b, kN8MessagesPerEntry, 0); },
         "N8, the messages per entry, is 0"},
        {"char_table_in_header", [](Bytes& b) { set_number(b, kN1CharTableOffset, 100); },
         "N1 100 lies inside the header"},
        {"module_table_moved",
         [](Bytes& b) {
             // Moving N7 by 2 keeps it even and inside the block, so only its fixed distance from
             // N1 is broken: 256 character entries of 6 bytes and one 16-bit mode word, 1538 bytes
             // in all.
             set_number(b, kN7ModuleTableOffset, header_number(b, kN7ModuleTableOffset) + 2);
         },
         "N7 is not N1 + 1538"},
        {"module_table_size", [](Bytes& b) { set_number(b, kN5ModuleTableSize, 6); },
         "N5 is not 6 x N6"},
        {"index_tables_size", [](Bytes& b) { set_number(b, kN4IndexTablesSize, 6); },
         "N4 is not N5 + 8 x N9"},
        {"tables_past_block",
         [](Bytes& b) {
             // N9 and N4 are raised together, by one entry and its 8 bytes, so that N4 still
             // equals N5 + 8 x N9 and decoding gets as far as the block length check.
             set_number(b, kN9EntryCount, 3);
             set_number(b, kN4IndexTablesSize, header_number(b, kN4IndexTablesSize) + 8);
         },
         "the block length is not N7 + N4 + 32"},
        {"negative_count", [](Bytes& b) { set_u16(b, module_entry(b, 1), 0xFFFE); },
         "module 1 has message count -2"},
        {"entries_past_table", [](Bytes& b) { set_u32(b, module_entry(b, 1) + 2, 1); },
         "entries of module 1 run past the message table"},
        {"entry_not_present", [](Bytes& b) { set_u16(b, message_entry(b, 0), 0); },
         "entry 0 lacks the present flag"},
        {"entry_loaded",
         [](Bytes& b) { set_u16(b, message_entry(b, 1), kEntryPresent | kEntryLoaded); },
         "entry 1 is marked loaded"},
        {"entry_too_short", [](Bytes& b) { set_u16(b, message_entry(b, 0) + 2, 4); },
         "entry 0 has length 4"},
        {"entry_negative_length", [](Bytes& b) { set_u16(b, message_entry(b, 0) + 2, 0x8000); },
         "entry 0 has length -32768"},
        {"entry_odd_offset", [](Bytes& b) { set_u32(b, message_entry(b, 1) + 4, 231); },
         "entry 1 has an odd offset"},
        {"entry_in_header", [](Bytes& b) { set_u32(b, message_entry(b, 0) + 4, 200); },
         "entry 0 lies outside the record area"},
        {"entry_past_records",
         [](Bytes& b) {
             // With N1 at 246 this gives offset 232, which is even and inside the record area, but
             // the 15-byte entry would end at 247, one byte past it.
             set_u32(b, message_entry(b, 1) + 4, header_number(b, kN1CharTableOffset) - 14);
         },
         "entry 1 lies outside the record area"},
        {"record_too_short", [](Bytes& b) { platform::store_be16(b.data() + 216 + 3, 4); },
         "entry of message 1:1 has length 4"},
        {"record_past_entry", [](Bytes& b) { platform::store_be16(b.data() + 216 + 3, 15); },
         "entry of message 1:1 has length 15"},
        {"record_marked_descrambled", [](Bytes& b) { b[216] |= kDescrambledBit; },
         "record of message 1:1 is marked descrambled"},
        {"record_renumbered", [](Bytes& b) { platform::store_be16(b.data() + 230, 7); },
         "message 1:2 is not in its entry"},
        {"text_without_nul", [](Bytes& b) { b[229] ^= 1; },
         "text of message 1:1 does not end in NUL"},
        {"partial_unit", [](Bytes& b) { b[232] = kKindUnits16; },
         "kind 9 record of message 1:2 holds a partial unit"},
    };
    // Were the intact sample rejected, the cases below would be reporting that error instead of
    // their own damage.
    ASSERT_TRUE(decode_file(sample_file()).ok());
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh copy, since damage changes the bytes in place and must not carry
        // over to the next case.
        Bytes file = sample_file();
        c.damage(file);
        const DecodeResult decoded = decode_file(file);
        EXPECT_NE(decoded.error.find(c.error), std::string::npos) << decoded.error;
    }
}

// Every shortening from the front and every damaged byte, each decoded (and listed when it
// decodes): the sanitizers see any read outside the file.
TEST(BlockDecoder, NoDamageReadsOutsideTheFile) {
    const Bytes intact = compile_ok(kRoundTripSource);
    std::size_t decoded = 0;
    // The trailer survives every cut but still gives the full block length, which no longer fits
    // the bytes left, so not one of these may decode. The last cuts leave less than a whole
    // trailer.
    for (std::size_t cut = 1; cut < intact.size(); ++cut) {
        EXPECT_FALSE(decode_file(std::span(intact).subspan(cut)).ok()) << cut;
    }
    for (std::size_t i = 0; i < intact.size(); ++i) {
        for (const std::uint8_t value :
             {std::uint8_t(intact[i] ^ 0x01), std::uint8_t(intact[i] ^ 0x80), std::uint8_t(0x00),
              std::uint8_t(0xFF)}) {
            Bytes file = intact;
            file[i] = value;
            const DecodeResult result = decode_file(file);
            // Some damage still decodes, and listing the result makes dump_listing walk the odd
            // values as well. A failed decode is equally acceptable here; only a read outside the
            // file is not.
            if (result.ok()) decoded += dump_listing(result.block).empty() ? 0 : 1;
        }
    }
    EXPECT_GT(decoded, 0u) << "damage to texts and unused bytes still decodes";
}

}  // namespace
}  // namespace xmx::testing
