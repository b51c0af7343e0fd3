// The compiled block, checked field by field at the offsets the format gives.
#include <gtest/gtest.h>

#include <string>

#include "tools/xmxc/tests/test_support.h"

namespace xmx::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Compiles small sources and checks the resulting bytes against offsets and sizes worked out by
// hand, without going through the decoder. The table helpers find each table from the header
// numbers, head_at reads a record head and plain_body gives the unscrambled body, so a test can go
// from module entry to message entry to record. The first test covers a whole file; the later ones
// vary one thing each: kinds, ids, grouping, pinning, header statements and line syntax. Expected
// texts are built with an explicit length where the terminating NUL belongs to the body.
Bytes bytes_of(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// The parts of the 8-byte record head that vary. The length counts the head itself, so the body
// has length - 8 bytes.
struct RecordHead {
    std::uint16_t number;
    std::uint8_t kind;
    std::uint16_t length;
};

// Number and length are big-endian, unlike the little-endian header and tables. The last three
// head bytes must be zero, which is checked here so that each test reading a head covers it.
RecordHead head_at(const Bytes& block, std::size_t offset) {
    EXPECT_EQ(block[offset + 5], 0);
    EXPECT_EQ(block[offset + 6], 0);
    EXPECT_EQ(block[offset + 7], 0);
    return {platform::load_be16(block.data() + offset), block[offset + 2],
            platform::load_be16(block.data() + offset + 3)};
}

// Offsets of a compiled block's tables.
std::size_t char_table(const Bytes& block) {
    // The character table directly follows the records, so this is also the end of the record
    // area, with the last pad byte included.
    return header_number(block, kN1CharTableOffset);
}
std::size_t module_table(const Bytes& block) {
    return header_number(block, kN7ModuleTableOffset);
}
std::size_t message_table(const Bytes& block) {
    // The message table has no header number of its own; it starts where the module table ends.
    return module_table(block) + header_number(block, kN5ModuleTableSize);
}

TEST(BlockWriter, SmallSourceFieldByField) {
    const Bytes file = compile_ok(
        "description \"Test messages\"\n"
        "name \"TEST\"\n"
        "charset \"latin1\"\n"
        "language \"es\"\n"
        "char 0xE9 flags=0x02 partner=0xC9\n"
        "module 2\n"
        "1 \"Hello\"\n"
        "2 kind=7 01 02 03\n");

    // Trailer: the block length, then the transformed tag, ending the file.
    ASSERT_GE(file.size(), kTrailerSize);
    // The stored length leaves out the 7 trailer bytes, which are 4 for the length and 3 for the
    // tag. The sum has to match before any offset from the front can be relied on.
    const std::uint32_t length = u32(file, file.size() - kTrailerSize);
    ASSERT_EQ(length + kTrailerSize, file.size());
    EXPECT_EQ(file[file.size() - 3], tag_encode('X'));
    EXPECT_EQ(file[file.size() - 2], tag_encode('M'));
    EXPECT_EQ(file[file.size() - 1], tag_encode('X'));

    // Header texts NUL-padded in their fields, version, the twelve zero bytes and word 212.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[0]), 14),
              std::string("Test messages\0", 14));
    // Comparing one byte more than the text shows that the NUL really follows it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[83]), 5), std::string("TEST\0", 5));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[104]), 7),
              std::string("latin1\0", 7));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[125]), 3), std::string("es\0", 3));
    // This is the last byte of the language field, which runs from 125 to 133, so the padding must
    // reach its end.
    EXPECT_EQ(file[133], 0);
    EXPECT_EQ(u16(file, 134), 1);
    for (std::size_t i = 200; i < 216; ++i) EXPECT_EQ(file[i], 0) << i;

    // Records: 2:1 "Hello" (14 bytes) at 216, 2:2 three bytes (11 bytes) at 230 and its pad.
    const RecordHead first = head_at(file, 216);
    EXPECT_EQ(first.number, 1);
    EXPECT_EQ(first.kind, 2);
    EXPECT_EQ(first.length, 14);
    EXPECT_EQ(plain_body(file, 216), bytes_of(std::string_view("Hello\0", 6)));
    // The body starts at 224, after the 8 head bytes. Kind 2 is a scrambled kind, so the raw bytes
    // must differ from the plain ones.
    EXPECT_NE(Bytes(file.begin() + 224, file.begin() + 230), plain_body(file, 216))
        << "stored scrambled";
    const RecordHead second = head_at(file, 230);
    EXPECT_EQ(second.number, 2);
    EXPECT_EQ(second.kind, 7);
    EXPECT_EQ(second.length, 11);
    EXPECT_EQ(Bytes(file.begin() + 238, file.begin() + 241), (Bytes{1, 2, 3}))
        << "kind 7 stored plain";
    // The second record ends at 241, an odd offset. The pad byte brings the record area to 242 and
    // is not counted in the record length of 11.
    EXPECT_EQ(file[241], 0) << "pad byte";

    // N0 to N15 in order. The records take 14 + 11 bytes and one pad from 216 on, which gives N1 =
    // 242. Ids 0 to 2 need 3 module entries of 6 bytes and the two messages 2 entries of 8, so N5
    // is 18 and N4 is 34. N7 lies 1538 bytes after N1, at 1780.
    const std::uint32_t expected[kNumberCount] = {
        1, 242, 1,  2, 3 * 6 + 2 * 8, 3 * 6,      3,         242 + 1538, 1,
        2, 14,  11, 0, 7168,          0xFFFFFFFF, 0xFFFFFFFF};
    for (std::size_t n = 0; n < kNumberCount; ++n)
        EXPECT_EQ(header_number(file, n), expected[n]) << "N" << n;

    // Character table: the override, ASCII entries, the alphabetic mode.
    const std::size_t chars = char_table(file);
    // Character entries are three 16-bit words: flags, partner and class. An override replaces
    // only the words it names, so the class of 0xE9 keeps its default, the character code itself.
    EXPECT_EQ(u16(file, chars + 6 * 0xE9), kCharLower);
    EXPECT_EQ(u16(file, chars + 6 * 0xE9 + 2), 0xC9);
    EXPECT_EQ(u16(file, chars + 6 * 0xE9 + 4), 0xE9) << "class keeps the ASCII default";
    EXPECT_EQ(u16(file, chars + 6 * 'A'), kCharUpper | kCharHexLetter);
    EXPECT_EQ(u16(file, chars + 6 * 'A' + 2), 'a');
    EXPECT_EQ(u16(file, chars + 6 * 'z' + 2), 'Z');
    EXPECT_EQ(u16(file, chars + 6 * ' '), 0x88);
    EXPECT_EQ(u16(file, chars + 6 * '\n'), 0x28);
    EXPECT_EQ(u16(file, chars + 6 * '%'), 0x10);
    EXPECT_EQ(u16(file, chars + 6 * 0x80 + 4), 0x80);
    // The mode word comes after 256 entries of 6 bytes. The source has no alpha-mode statement, so
    // this is the default.
    EXPECT_EQ(u16(file, chars + 1536), 1);

    // Module table: ids 0 and 1 vacant, id 2 with two messages from entry 0.
    const std::size_t modules = module_table(file);
    // A vacant id has all bits set in both its count and its first entry, which keeps it apart
    // from a declared module with no messages, whose count is 0.
    EXPECT_EQ(u16(file, modules), 0xFFFF);
    EXPECT_EQ(u32(file, modules + 2), 0xFFFFFFFF);
    EXPECT_EQ(u16(file, modules + 6), 0xFFFF);
    EXPECT_EQ(u16(file, modules + 12), 2);
    EXPECT_EQ(u32(file, modules + 14), 0);

    // Message table: the entries with their lengths and offsets.
    const std::size_t entries = message_table(file);
    EXPECT_EQ(u16(file, entries), kEntryPresent);
    EXPECT_EQ(u16(file, entries + 2), 14);
    EXPECT_EQ(u32(file, entries + 4), 216);
    EXPECT_EQ(u16(file, entries + 8), kEntryPresent);
    EXPECT_EQ(u16(file, entries + 10), 11);
    EXPECT_EQ(u32(file, entries + 12), 230);

    // Revision stamp, ending the block.
    const std::size_t stamp = entries + 2 * 8;
    // The stamp follows the last message entry directly, and its 32 bytes must end exactly at the
    // block length.
    EXPECT_EQ(stamp + 32, length);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[stamp]), 32),
              "REV:1/1/1" + std::string(23, ' '));
}

// One message with its expected record. The length includes the 8 head bytes, so it is always the
// body size plus 8.
struct KindCase {
    const char* message;  // one message line of module 0
    std::uint8_t kind;
    std::uint16_t length;
    Bytes body;  // plain, as a reader hands it out
};

TEST(BlockWriter, KindsGiveTheirLengthsAndBodies) {
    // The text kinds 0, 2, 4 and 12 gain a NUL, which makes the empty text one byte long (8 + 1 =
    // 9); kind 1 stays as written. Kinds 9, 10 and 11 store little-endian units of 2, 4 and 8
    // bytes, so 0x20AC becomes AC 20.
    const KindCase cases[] = {
        {"1 \"Invalid value %d\\n\"", 2, 26,
         bytes_of(std::string_view("Invalid value %d\n\0", 18))},
        {"1 kind=12 \"tab\\tquote\\\"back\\\\hex\\x7F\\xe9\"", 12, 29,
         bytes_of(std::string_view("tab\tquote\"back\\hex\x7F\xE9\0", 21))},
        {"1 kind=4 \"joined \" \"text\"", 4, 20, bytes_of(std::string_view("joined text\0", 12))},
        {"1 kind=12 \"\"", 12, 9, Bytes{0}},
        {"1 kind=1 \"no terminator\"", 1, 21, bytes_of("no terminator")},
        {"1 kind=7 01 02 ff 0x7", 7, 12, Bytes{1, 2, 0xFF, 7}},
        {"1 kind=7", 7, 8, Bytes{}},
        {"1 kind=9 0x0041 65 0x20AC", 9, 14, Bytes{0x41, 0, 0x41, 0, 0xAC, 0x20}},
        {"1 kind=10 1 0xFFFFFFFF", 10, 16, Bytes{1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"1 kind=11 0x123456789", 11, 16, Bytes{0x89, 0x67, 0x45, 0x23, 1, 0, 0, 0}},
        {"1 kind=0 \"zero\"", 0, 13, bytes_of(std::string_view("zero\0", 5))},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.message);
        const Bytes block = compile_ok(std::string("module 0\n") + c.message + "\n");
        const RecordHead head = head_at(block, 216);
        EXPECT_EQ(head.kind, c.kind);
        EXPECT_EQ(head.length, c.length);
        EXPECT_EQ(plain_body(block, 216), c.body);
        // The copy stops at the record length, so a pad byte does not get into the comparison.
        Bytes stored(block.begin() + 224, block.begin() + 216 + head.length);
        // Running scramble over the stored bytes must bring back the plain body. It takes the
        // record length as well, so a wrong length in the head would spoil the result too.
        if (is_scrambled_kind(c.kind)) scramble(stored.data(), stored.size(), head.length);
        EXPECT_EQ(stored, c.body) << "stored scrambled exactly when the kind says so";
        // An odd record is followed by one pad byte: length 29 moves the table to 216 + 30.
        EXPECT_EQ(header_number(block, kN1CharTableOffset), 216 + c.length + c.length % 2);
    }
}

TEST(BlockWriter, UndeclaredIdsBelowTheHighestAreVacant) {
    const Bytes block = compile_ok(
        "module 4\n1 \"four\"\n"
        "module 1\n1 \"one\"\n2 \"two\"\n"
        "module 2\n");
    EXPECT_EQ(header_number(block, kN6ModuleCount), 5);
    EXPECT_EQ(header_number(block, kN9EntryCount), 3);
    const std::size_t modules = module_table(block);
    // Indexed by id. Module 2 is declared but empty, so it gets count 0 and the next free entry
    // index, 2, without using it up; module 4 therefore starts at the same index.
    const std::uint16_t counts[] = {0xFFFF, 2, 0, 0xFFFF, 1};
    const std::uint32_t firsts[] = {0xFFFFFFFF, 0, 2, 0xFFFFFFFF, 2};
    for (std::size_t id = 0; id < 5; ++id) {
        EXPECT_EQ(u16(block, modules + 6 * id), counts[id]) << id;
        EXPECT_EQ(u32(block, modules + 6 * id + 2), firsts[id]) << id;
    }
    // Records follow the ids, not the order of the source.
    EXPECT_EQ(plain_body(block, u32(block, message_table(block) + 4)),
              bytes_of(std::string_view("one\0", 4)));
    // Offset 20 is entry 2 (2 x 8) plus 4 for its offset field. "four" comes last although its
    // module is first in the source.
    EXPECT_EQ(plain_body(block, u32(block, message_table(block) + 20)),
              bytes_of(std::string_view("four\0", 5)));
}

// "ab" and "cdef" share an entry of 11 + 1 + 13 = 25 bytes. The pad between them counts towards
// the entry length, the one after the entry does not, so the next entry starts at 216 + 26 = 242.
TEST(BlockWriter, PerEntryTwoGroupsRecordsWithPads) {
    const Bytes block = compile_ok(
        "per-entry 2\n"
        "module 0\n1 \"ab\"\n2 \"cdef\"\n3 \"x\"\n");
    EXPECT_EQ(header_number(block, kN8MessagesPerEntry), 2);
    EXPECT_EQ(header_number(block, kN3RecordCount), 3);
    EXPECT_EQ(header_number(block, kN9EntryCount), 2);
    const std::size_t entries = message_table(block);
    EXPECT_EQ(u32(block, entries + 4), 216);
    EXPECT_EQ(u16(block, entries + 2), 11 + 1 + 13);
    EXPECT_EQ(u32(block, entries + 12), 216 + 26);
    EXPECT_EQ(u16(block, entries + 10), 10);
    // Within the first entry, record 2 starts after record 1 and its pad byte.
    EXPECT_EQ(head_at(block, 216).length, 11);
    EXPECT_EQ(block[227], 0);
    EXPECT_EQ(head_at(block, 228).number, 2);
    EXPECT_EQ(plain_body(block, 228), bytes_of(std::string_view("cdef\0", 5)));
    EXPECT_EQ(head_at(block, 242).number, 3);
}

// The first record's kind decides the rounding, even though the record after it is text. The size
// is rounded up to whole units counted from the end of the first 8-byte head, and unlike an
// even-offset pad the added bytes are part of the entry length.
TEST(BlockWriter, EntriesLedByUnitsHoldWholeUnits) {
    // The first record, then "ab" (11 bytes, odd) in the same entry, then message 3 in the next.
    struct Case {
        const char* first;
        std::uint16_t entry_length;
        std::size_t next_entry;
    } const cases[] = {
        {"1 kind=9 1", 22, 216 + 22},        // 10 + 11 = 21, after the head 13, rounded to 14
        {"1 kind=10 1", 24, 216 + 24},       // 12 + 11 = 23, after the head 15, rounded to 16
        {"1 kind=11 1", 32, 216 + 32},       // 16 + 11 = 27, after the head 19, rounded to 24
        {"1 kind=2 \"abc\"", 23, 216 + 24},  // byte kinds: no rounding; the next entry is even
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        const Bytes block = compile_ok(std::string("per-entry 2\nmodule 0\n") + c.first +
                                       "\n2 \"ab\"\n3 \"next\"\n");
        const std::size_t entries = message_table(block);
        EXPECT_EQ(u16(block, entries + 2), c.entry_length);
        EXPECT_EQ(u32(block, entries + 12), c.next_entry);
        EXPECT_EQ(head_at(block, c.next_entry).number, 3);
    }
}

// The flag belongs to the entry, not to the message. In the paired source message 2 pins the entry
// it shares with message 1, while message 3, in the second entry, is left alone.
TEST(BlockWriter, PinnedMessagePinsItsEntry) {
    const Bytes single = compile_ok("module 0\n1 \"a\"\n2 pinned \"b\"\n3 \"c\"\n");
    const std::size_t entries = message_table(single);
    EXPECT_EQ(u16(single, entries), kEntryPresent);
    EXPECT_EQ(u16(single, entries + 8), kEntryPresent | kEntryPinned);
    EXPECT_EQ(u16(single, entries + 16), kEntryPresent);
    const Bytes paired =
        compile_ok("per-entry 2\nmodule 0\n1 \"a\"\n2 kind=7 pinned 01\n3 \"c\"\n");
    EXPECT_EQ(u16(paired, message_table(paired)), kEntryPresent | kEntryPinned);
    EXPECT_EQ(u16(paired, message_table(paired) + 8), kEntryPresent);
}

TEST(BlockWriter, HeaderStatementsReachTheirFields) {
    const Bytes block = compile_ok("budget 100\nalpha-mode 3\nversion 2\nper-entry 3\n");
    EXPECT_EQ(header_number(block, kN14CacheBudget), 100);
    EXPECT_EQ(header_number(block, kN8MessagesPerEntry), 3);
    EXPECT_EQ(u16(block, kVersionOffset), 2);
    EXPECT_EQ(u16(block, char_table(block) + 1536), 3);
    // A budget of 0 is a value of its own and must stay distinct from "none", which stores
    // kNoBudget.
    EXPECT_EQ(header_number(compile_ok("budget 0\n"), kN14CacheBudget), 0);
    EXPECT_EQ(header_number(compile_ok("budget none\n"), kN14CacheBudget), kNoBudget);
    // No modules: an empty record area and empty tables.
    EXPECT_EQ(header_number(block, kN1CharTableOffset), 216);
    EXPECT_EQ(header_number(block, kN6ModuleCount), 0);
    // With no record to measure, the shortest length must come out as 0 and not as some starting
    // value of a minimum search.
    EXPECT_EQ(header_number(block, kN11ShortestRecord), 0);
}

TEST(BlockWriter, CommentsBlankLinesAndLineEndings) {
    // The two sources must give identical files, so CRLF, blank lines, indentation, a tab between
    // fields and a comment right after a byte value may leave no trace. A # inside quotes stays
    // part of the text.
    const std::string plain = "module 0\n1 \"a # not a comment\"\n2 kind=7 01\n";
    EXPECT_EQ(
        compile_ok("# heading\r\n\r\nmodule 0   # trailing\r\n1 \"a # not a comment\"  # more\r\n"
                   "  2  kind=7\t01#tight\r\n"),
        compile_ok(plain));
}

}  // namespace
}  // namespace xmx::testing
