// kuvloc.xmx: its groups, the texts of groups 3, 7 and 8, and that the message-file library
// reads it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "msgfile/xmf.h"
#include "sqldriver/data/tests/data_file.h"

namespace kuvdata_test {
namespace {

// `number` counts from 1 within the group, as the message-file library and MessageCursor count;
// indexing the decoded vector takes number - 1.
struct Text {
    std::uint32_t group;
    std::size_t number;
    const char* text;
};

// Every text of groups 7 and 8, and samples of group 3 (its first, its shared and its last).
constexpr Text kTexts[] = {
    {3, 1, "operation system error: "},
    {3, 2, "the system cannot find the file specified"},
    {3, 28, "the system cannot write to the specified device"},
    {3, 66, "the operating system cannot run this application program"},
    {3, 75,
     "the volume for a file has been externally altered such that the opened file is no "
     "longer valid"},
    {3, 82, "the disk structure is corrupt and non-readable"},
    {7, 1, "character U+%04X not in repertoire %s"},
    {7, 2, "character set name %s not defined in KUV.INI file"},
    {7, 3, "character set definition file %s not found"},
    {7, 4, "invalid format of the character set definition file %s"},
    {8, 1, "collation name %s not defined in KUV.INI file"},
    {8, 2, "collation definition file %s not found"},
    {8, 3, "invalid format of the collation definition file %s"},
};

TEST(Kuvloc, HoldsGroupsOneTwoThreeSevenAndEight) {
    const xmx::DecodedBlock block = decode_data_file("kuvloc.xmx");
    std::set<std::uint32_t> groups;
    for (const xmx::Module& module : block.source.modules) groups.insert(module.id);
    // Comparing whole sets catches an extra group as well as a lacking one.
    EXPECT_EQ(groups, (std::set<std::uint32_t>{1, 2, 3, 7, 8}));
    EXPECT_EQ(block.source.charset.value, "ascii");
    EXPECT_EQ(block.source.language.value, "en");

    // Pairs of group and message count. The exact count matters because texts are found by number:
    // one message too many or too few could shift those after it.
    const std::size_t counts[][2] = {{3, 82}, {7, 4}, {8, 3}};
    for (const auto& [group, count] : counts) {
        const xmx::Module* module = find_module(block, group);
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->messages.size(), count) << "group " << group;
        for (const xmx::Message& message : module->messages) {
            EXPECT_EQ(message.kind, 2) << "group " << group;
        }
    }
}

// Looks the texts up in the decoder's output; the test after the next function asks the library
// for the same list, so the two readers are held to one expectation.
TEST(Kuvloc, TextsAsTheRuntimeUsesThem) {
    const xmx::DecodedBlock block = decode_data_file("kuvloc.xmx");
    for (const Text& expected : kTexts) {
        const xmx::Module* module = find_module(block, expected.group);
        ASSERT_NE(module, nullptr);
        // Fatal, because the next line indexes the vector without a check of its own.
        ASSERT_LE(expected.number, module->messages.size());
        EXPECT_EQ(module->messages[expected.number - 1].bytes, expected.text)
            << expected.group << ":" << expected.number;
    }
}

// Passed to xmf_open as its callback, so that a text the library reports through it shows up as a
// test failure.
int fail_on_error(const char* text) {
    ADD_FAILURE() << text;
    return 0;
}

// The message-file library is a reader that shares no code with the decoder.
TEST(Kuvloc, OpensWithTheMessageFileLibrary) {
    // The calls below take no handle: they read whatever file the library holds open, so the open
    // must succeed first and xmf_close comes last.
    ASSERT_NE(xmf_open(data_path("kuvloc.xmx").c_str(), fail_on_error), -1);
    for (const Text& expected : kTexts) {
        int length = 0;
        EXPECT_STREQ(xmf_get_message(expected.group, expected.number, &length), expected.text);
        // The length leaves out the terminating 0 but keeps trailing blanks: "operation system
        // error: " counts 24.
        EXPECT_EQ(static_cast<std::size_t>(length), std::string(expected.text).size());
    }
    int units = 0;
    // Group 2 opens with two text messages, so message 3 is the first row of its first bitmap
    // table. The length is expected in 16-bit units here, not bytes: 17 is the row's high byte and
    // 16 units of bits.
    const auto* first_row = reinterpret_cast<const std::uint16_t*>(xmf_get_message(2, 3, &units));
    EXPECT_EQ(units, 17);
    EXPECT_LT(first_row[0], 256);
    xmf_close();
}

}  // namespace
}  // namespace kuvdata_test
