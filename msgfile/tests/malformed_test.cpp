// Damaged files: entries and records whose lengths do not fit are refused, load failures leave
// the library sound, and a corpus of every truncation and every single-bit flip of a small file
// gives errors, never a read outside the loaded copy (the sanitizers watch), a crash or a leak.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "msgfile/tests/xmf_fixture.h"
#include "msgfile/xmx_format.h"
#include "platform/endian.h"

namespace xmf_test {
namespace {

using ::testing::ElementsAre;

constexpr char kEntrySource[] = R"(
module 0
1 "Hello"
2 "World"
3 kind=7 01 02
)";

void set_entry_length(Bytes& file, std::size_t entry, std::uint16_t length) {
    platform::store_le16(file.data() + message_entry_at(file, entry) + 2, length);
}
void set_entry_offset(Bytes& file, std::size_t entry, std::uint32_t offset) {
    platform::store_le32(file.data() + message_entry_at(file, entry) + 4, offset);
}
void set_record_length(Bytes& file, std::size_t entry, std::uint16_t length) {
    platform::store_be16(file.data() + record_at(file, entry) + 3, length);
}

struct EntryDamage {
    const char* name;
    void (*apply)(Bytes& file);
    int code;             // raised by fetching message 0:1
    bool others_fetched;  // whether message 0:2 still comes back
};

const EntryDamage kEntryDamages[] = {
    {"EntryLength0", [](Bytes& f) { set_entry_length(f, 0, 0); }, 15, true},
    {"EntryLength7", [](Bytes& f) { set_entry_length(f, 0, 7); }, 15, true},
    {"EntryLengthNegative", [](Bytes& f) { set_entry_length(f, 0, 0xFFFF); }, 15, true},
    {"RecordShorterThanHead", [](Bytes& f) { set_record_length(f, 0, 7); }, 15, true},
    {"TextRecordWithoutRoomForNul", [](Bytes& f) { set_record_length(f, 0, 8); }, 15, true},
    {"RecordLongerThanEntry", [](Bytes& f) { set_record_length(f, 0, 200); }, 7, true},
    {"EntryBeyondFile", [](Bytes& f) { set_entry_offset(f, 0, 0x7FFFFFF0); }, 10, true},
    {"BodyBeyondFile",
     [](Bytes& f) { set_entry_offset(f, 0, static_cast<std::uint32_t>(f.size() - 10)); }, 6, true},
    {"ModuleBeyondMessageTable",
     [](Bytes& f) { platform::store_le32(f.data() + module_entry_at(f, 0) + 2, 3); }, 15, false},
};

class MalformedTest : public XmfTest {};
XMF_ON_BOTH_FILE_SETS(MalformedTest);

TEST_P(MalformedTest, RefusesTheDamagedEntryAndServesTheRest) {
    for (const EntryDamage& damage : kEntryDamages) {
        SCOPED_TRACE(damage.name);
        recorded_texts().clear();
        Bytes file = compile(kEntrySource);
        damage.apply(file);
        ASSERT_NE(open(file), -1);
        int length = 99;
        EXPECT_STREQ(xmf_get_message(0, 1, &length), "");
        EXPECT_EQ(length, 0);
        EXPECT_STREQ(xmf_get_message(0, 1, nullptr), "");  // nothing half-loaded was kept
        EXPECT_THAT(recorded_codes(), ElementsAre(damage.code, damage.code));
        if (damage.others_fetched) {
            EXPECT_STREQ(xmf_get_message(0, 2, nullptr), "World");
        }
    }
}

TEST_P(MalformedTest, AcceptsABytesRecordOfHeadOnly) {
    Bytes file = compile(kEntrySource);
    set_record_length(file, 2, 8);
    ASSERT_NE(open(file), -1);
    int length = 99;
    EXPECT_NE(xmf_get_message(0, 3, &length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(recorded_texts().empty());
}

// The rendering library's callback unwinds instead of returning: nothing may leak or stay
// half-done when it throws, at open or at a load.
int throw_error(const char* text) {
    throw std::runtime_error(text);
}

TEST_P(MalformedTest, ACallbackThatThrowsLeavesTheLibrarySound) {
    Bytes damaged = compile(kEntrySource);
    damaged[damaged.size() - 1] ^= 0x01;
    const std::string refused = dir_.write("refused.xmx", damaged);
    EXPECT_THROW(xmf_open(refused.c_str(), throw_error), std::runtime_error);
    EXPECT_EQ(xmf_file_info(), nullptr);

    Bytes file = compile(kEntrySource);
    set_entry_offset(file, 0, static_cast<std::uint32_t>(file.size() - 10));
    const std::string path = dir_.write("body-beyond-file.xmx", file);
    ASSERT_NE(xmf_open(path.c_str(), throw_error), -1);
    EXPECT_THROW(xmf_get_message(0, 1, nullptr), std::runtime_error);
    EXPECT_STREQ(xmf_get_message(0, 2, nullptr), "World");
}

// A small file that uses every path of the reader: shared entries, unit and byte kinds, a
// pinned entry, a vacant module, and a budget small enough to flush and re-read the tables.
constexpr char kCorpusSource[] = R"(
per-entry 2
budget 64
module 0
1 "Hello"
2 pinned "World %d"
3 kind=7 01 02
module 2
1 kind=9 0x41 0x42
2 kind=1 "raw"
3 kind=12 "twelve"
)";

// What the corpus gives back: the first `length` bytes of each text, by module and number.
using Fetched = std::map<std::pair<int, int>, std::string>;

// Opens the file and fetches every message and a few beyond; copies every byte each fetch
// claims to give, so the sanitizers see any read past the loaded copy. Nothing when the open
// is refused.
Fetched fetch_everything(const std::string& path) {
    Fetched fetched;
    if (xmf_open(path.c_str(), record_error) == -1) return fetched;
    for (int module = -1; module <= 4; ++module) {
        for (int number = -1; number <= 4; ++number) {
            int length = 0;
            const char* text = xmf_get_message(module, number, &length);
            if (text != nullptr && length > 0)
                fetched[{module, number}] = std::string(text, length);
        }
    }
    xmf_close();
    return fetched;
}

// Every cut of the file is refused at its open; the whole file gives every text, unharmed.
TEST_P(MalformedTest, SurvivesEveryTruncation) {
    const Bytes file = compile(kCorpusSource);
    for (std::size_t size = 0; size < file.size(); ++size) {
        recorded_texts().clear();
        const Fetched fetched =
            fetch_everything(dir_.write("cut.xmx", Bytes(file.begin(), file.begin() + size)));
        EXPECT_THAT(recorded_codes(), ElementsAre(4)) << size;
        EXPECT_TRUE(fetched.empty()) << size;
    }
    recorded_texts().clear();
    const Fetched whole = {
        {{0, 1}, "Hello"},
        {{0, 2}, "World %d"},
        {{0, 3}, "\x01\x02"},
        {{2, 1}, std::string("A\0", 2)},  // kind 9: units 0x41 0x42 in host order, length 2
        {{2, 2}, "raw"},
        {{2, 3}, "twelve"},
    };
    EXPECT_EQ(fetch_everything(dir_.write("cut.xmx", file)), whole);
}

// Every bit but those of the 256 character-table entries: a flip there changes how a byte is
// classified, never a length, an offset or a count the reader follows.
TEST(MalformedCorpus, SurvivesEverySingleBitFlip) {
    quill::testing::TempDir dir;
    const Bytes file = compile(kCorpusSource);
    const std::size_t char_table = header_number(file, xmx::kN1CharTableOffset);
    std::size_t refused = 0;
    for (std::size_t bit = 0; bit < file.size() * 8; ++bit) {
        if (bit / 8 >= char_table && bit / 8 < char_table + 256 * xmx::kCharEntrySize) continue;
        Bytes flipped = file;
        flipped[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        recorded_texts().clear();
        for (const auto& [entry, text] : fetch_everything(dir.write("flipped.xmx", flipped))) {
            // A damaged length never gives more than the file holds.
            EXPECT_LE(text.size(), file.size()) << "bit " << bit;
        }
        refused += !recorded_texts().empty();
    }
    EXPECT_GT(refused, 0u);
}

}  // namespace
}  // namespace xmf_test
