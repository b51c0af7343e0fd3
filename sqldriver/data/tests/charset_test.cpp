// The character-set definition files: their layout as the runtime loads it, and every single
// byte and every two-byte pair mapped as glibc's iconv(3) maps it.
#include <gtest/gtest.h>

#include <iconv.h>
#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <string>

#include "sqldriver/data/tests/data_file.h"

namespace kuvdata_test {
namespace {

// U+FFFD, the Unicode replacement character, marks a code without a mapping in the tables.
constexpr std::uint16_t kUnmapped = 0xFFFD;

struct CharSet {
    const char* name;  // the file is <name>.xmx
    const char* iconv_name;
    std::uint8_t kind;  // 1 single-byte, 2 double-byte
    // Single bytes that the set maps and glibc does not: cp932's 0x80, 0xA0 and 0xFD to 0xFF,
    // which Windows maps to U+0080 and U+F8F0 to U+F8F3.
    std::set<unsigned> beyond_glibc;
};
const CharSet kCharSets[] = {
    {"cp1252", "CP1252", 1, {}},
    {"iso8859-1", "ISO-8859-1", 1, {}},
    {"cp932", "CP932", 2, {0x80, 0xA0, 0xFD, 0xFE, 0xFF}},
};

// What iconv makes of one native character.
struct Decoded {
    // The code is meaningful just for kCharacter; the other outcomes leave it at 0.
    enum { kCharacter, kIncomplete, kInvalid } outcome;
    std::uint16_t code = 0;
};

// Owns one iconv descriptor, which is why copying is disabled: two copies would close it twice.
// Naming UTF-16LE with its byte order keeps iconv from writing a byte order mark, which would
// spoil the two-byte check.
class Decoder {
  public:
    explicit Decoder(const char* charset) : cd_(iconv_open("UTF-16LE", charset)) {}
    ~Decoder() {
        // A failed iconv_open yields −1, which must not be passed to iconv_close.
        if (ok()) iconv_close(cd_);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    Decoded decode(std::initializer_list<std::uint8_t> bytes) {
        // Null buffers put the descriptor back into its initial state, so an earlier failed or
        // incomplete character cannot affect this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // Room for a single byte or a pair; callers must not pass more.
        char in[2];
        std::copy(bytes.begin(), bytes.end(), in);
        char out[8];
        char* in_at = in;
        char* out_at = out;
        std::size_t in_left = bytes.size();
        std::size_t out_left = sizeof out;
        if (iconv(cd_, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1)) {
            // EINVAL means that the input ended inside a character, as after a lone lead byte;
            // other errors count as invalid input.
            return {errno == EINVAL ? Decoded::kIncomplete : Decoded::kInvalid};
        }
        // A character beyond U+FFFF would take four bytes as a surrogate pair and could not fit
        // one table entry.
        EXPECT_EQ(out_at - out, 2) << "not one 16-bit code";
        // The low byte comes first: 0x42 0x30 becomes 0x3042. The casts to unsigned stop a
        // negative char from filling the upper bits.
        return {Decoded::kCharacter,
                static_cast<std::uint16_t>(static_cast<std::uint8_t>(out[0]) |
                                           static_cast<std::uint8_t>(out[1]) << 8)};
    }

  private:
    iconv_t cd_;
};

// Group 1 of a definition file, read as the runtime reads it.
struct Definition {
    std::uint8_t kind = 0;
    std::set<unsigned> lead_bytes;   // from the bitmap
    std::map<unsigned, Units> rows;  // first byte: 256 codes
};

// The cursor moves forward with each read, so the order of the calls is the layout of the group:
// kind, flags, bitmap, rows. Without a cursor the empty definition is returned, and its kind of 0
// fails the tests.
Definition read_definition(const std::string& name) {
    Definition definition;
    DefinitionGroup group(name);
    MessageCursor* cursor = group.cursor();
    if (cursor == nullptr) return definition;
    definition.kind = cursor->next_byte();
    EXPECT_EQ(cursor->next_byte(), 0);  // the flags
    const Units bitmap = cursor->next_units();
    EXPECT_EQ(bitmap.size(), 16u);
    for (unsigned b = 0; b < 256 && bitmap.size() == 16; ++b) {
        // The bitmap has 16 words of 16 bits, highest bit first. Byte 0x81 is in word 8 under the
        // mask 0x8000 >> 1 = 0x4000.
        if (bitmap[b >> 4] & (0x8000u >> (b & 15))) definition.lead_bytes.insert(b);
    }
    definition.rows = cursor->rows(257);
    EXPECT_TRUE(cursor->at_end()) << "messages after the end";
    return definition;
}

class CharSetTest : public ::testing::TestWithParam<CharSet> {};

TEST_P(CharSetTest, HasARowForTheSingleBytesAndForEachLeadByte) {
    const Definition definition = read_definition(GetParam().name);
    EXPECT_EQ(definition.kind, GetParam().kind);
    std::set<unsigned> row_bytes;
    for (const auto& [first, row] : definition.rows) row_bytes.insert(first);
    std::set<unsigned> expected = definition.lead_bytes;
    // Row 0 holds the single bytes, so it must exist even in a set without lead bytes.
    expected.insert(0);
    EXPECT_EQ(row_bytes, expected);
    EXPECT_EQ(definition.lead_bytes.empty(), GetParam().kind == 1);
}

TEST_P(CharSetTest, MapsEveryByteAndPairAsIconvDoes) {
    const CharSet& set = GetParam();
    const Definition definition = read_definition(set.name);
    // Stops here if the row is absent, since at(0) below would throw.
    ASSERT_TRUE(definition.rows.count(0));
    Decoder iconv(set.iconv_name);
    ASSERT_TRUE(iconv.ok()) << "iconv has no " << set.iconv_name;

    const Units& singles = definition.rows.at(0);
    for (unsigned b = 0; b < 256; ++b) {
        const Decoded decoded = iconv.decode({static_cast<std::uint8_t>(b)});
        // Lead bytes are tested first: alone they are incomplete for iconv and must be unmapped
        // among the single bytes, their characters being in rows of their own.
        if (definition.lead_bytes.count(b)) {
            EXPECT_EQ(decoded.outcome, Decoded::kIncomplete) << "lead byte " << b;
            EXPECT_EQ(singles[b], kUnmapped) << "lead byte " << b;
        } else if (set.beyond_glibc.count(b)) {
            // Also checks the exception list itself: should iconv map one of these bytes, the test
            // fails and the entry has to go.
            EXPECT_EQ(decoded.outcome, Decoded::kInvalid) << "byte " << b;
            EXPECT_NE(singles[b], kUnmapped) << "byte " << b;
        } else if (decoded.outcome == Decoded::kCharacter) {
            EXPECT_EQ(singles[b], decoded.code) << "byte " << b;
        } else {
            EXPECT_EQ(singles[b], kUnmapped) << "byte " << b;
        }
    }
    for (const unsigned lead : definition.lead_bytes) {
        // A missing row is reported by the test above; here it is skipped, as at() would throw.
        if (!definition.rows.count(lead)) continue;
        const Units& pairs = definition.rows.at(lead);
        for (unsigned second = 0; second < 256; ++second) {
            const Decoded decoded =
                iconv.decode({static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(second)});
            // A pair that iconv refuses must be marked as unmapped in the table, so gaps are
            // checked as well as characters.
            const std::uint16_t expected =
                decoded.outcome == Decoded::kCharacter ? decoded.code : kUnmapped;
            EXPECT_EQ(pairs[second], expected) << "pair " << lead << " " << second;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, CharSetTest, ::testing::ValuesIn(kCharSets), [](const auto& info) {
    std::string name = info.param.name;
    // Test names may hold just letters, digits and underscores, so "iso8859-1" becomes "iso88591".
    std::erase(name, '-');
    return name;
});

}  // namespace
}  // namespace kuvdata_test
