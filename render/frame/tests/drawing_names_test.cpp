// The shared drawing routines against the fake host: result-list searches, saved variables,
// name checks, handle texts, the spinner and the code page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/frame/tests/fake_host.h"

namespace {

class DrawingNamesTest : public FakeHostTest {};

// Builds one list item in front of `next`, so nested calls read in list order. The text is copied
// into a host block because host_freelist frees it with the item; the type must therefore be one
// the fake counts as a string.
QelItem* string_item(int type, const char* text, QelItem* next) {
    QelItem* item = qel_newitem(type);
    item->value.string = qel_strdup(text);
    item->next = next;
    return item;
}

TEST_F(DrawingNamesTest, GtvalFindsTheFirstOfAGroup) {
    QelItem* list = string_item(0, "LIGHT", string_item(8, "A", string_item(8, "B", nullptr)));
    EXPECT_STREQ(gtval(8, list)->value.string, "A");
    EXPECT_EQ(gtval(62, list), nullptr);
    // The first item of group 8 stands second, so the item before it is the head of the list.
    EXPECT_EQ(gtval_prev(8, &list), list);
    EXPECT_EQ(gtval_prev(62, &list), nullptr);
    // A null list is a fatal error and not a failed search: it unwinds to the guard, which answers
    // 3.
    EXPECT_EQ(rnd_guard([] { gtval(8, nullptr); }), 3);
    EXPECT_EQ(host().printed.back(), "NULL entlist to gtval(); failed.");
    // Release also clears the caller's pointer, which is why a second call finds an empty list and
    // answers RTEMPTY.
    EXPECT_EQ(rb_release(&list), RTNORM);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(rb_release(&list), RTEMPTY);
}

TEST_F(DrawingNamesTest, ReplaceNamedFindsThePairByValue) {
    // Names and values alternate in the list: OAK with 1A, then PINE with 2B.
    QelItem* pairs = string_item(
        RV_STRING, "OAK",
        string_item(RV_STRING, "1A",
                    string_item(RV_STRING, "PINE", string_item(RV_STRING, "2B", nullptr))));
    // The search is for the value 2B, and the item returned is the name in front of it. The
    // replaced text PINE has to be given back to the host, or TearDown finds a block still held.
    QelItem* renamed = rb_replace_named(pairs, "ELM", "2B");
    ASSERT_NE(renamed, nullptr);
    EXPECT_STREQ(pairs->next->next->value.string, "ELM");
    EXPECT_EQ(renamed, pairs->next->next);
    // OAK stands in a name position, so no pair matches; the failure prints one message.
    EXPECT_EQ(rb_replace_named(pairs, "ASH", "OAK"), nullptr);  // names are not values
    EXPECT_EQ(host().printed.size(), 1u);
    qel_freelist(pairs);
}

TEST_F(DrawingNamesTest, SysvarPushAndPopRestore) {
    host().variables["CMDECHO"] = {RV_SHORT, 1, {}};
    QelItem* saved = sysvar_push("CMDECHO", 0);
    EXPECT_EQ(host().variables["CMDECHO"].value, 0);
    // The pop must also free the saved item, since the test does not and TearDown would report it.
    EXPECT_EQ(sysvar_pop("CMDECHO", saved), RTNORM);
    EXPECT_EQ(host().variables["CMDECHO"].value, 1);
}

TEST_F(DrawingNamesTest, PaperSpaceNeedsTilemodeOffAndTheFirstViewport) {
    // Both conditions are needed; each of the last two rows breaks one of them. With the argument
    // 1, a message is printed exactly when the answer is 1.
    struct Case {
        int tilemode, cvport, expected;
    } cases[] = {{0, 1, 1}, {1, 1, 0}, {0, 2, 0}};
    for (const Case& c : cases) {
        host().variables["TILEMODE"] = {RV_SHORT, c.tilemode, {}};
        host().variables["CVPORT"] = {RV_SHORT, c.cvport, {}};
        host().printed.clear();
        EXPECT_EQ(is_paper_space(1), c.expected);
        EXPECT_EQ(host().printed.size(), static_cast<std::size_t>(c.expected));
    }
}

TEST_F(DrawingNamesTest, NameChecks) {
    // The name is rewritten even when it is refused: red.oak becomes RED.OAK in both forms. The
    // short form refuses a dot, a blank and a bar that the long form accepts; both refuse an empty
    // name. Length is no reason for refusal: the 18 characters of the last name are cut to 8 and
    // to 16.
    struct Case {
        const char* name;
        int valid8;
        const char* cut8;
        int valid16;
        const char* cut16;
    } cases[] = {
        {"brickwall1", 1, "BRICKWAL", 1, "BRICKWALL1"},
        {"red.oak", 0, "RED.OAK", 1, "RED.OAK"},
        {"", 0, "", 0, ""},
        {"a b", 0, "A B", 1, "A B"},
        {"x|y", 0, "X|Y", 1, "X|Y"},
        {"eighteen_letters_x", 1, "EIGHTEEN", 1, "EIGHTEEN_LETTERS"},
    };
    for (const Case& c : cases) {
        // Each check changes its argument in place, so each gets its own copy, in an array with
        // room for the longest name.
        char name8[32], name16[32];
        std::strcpy(name8, c.name);
        std::strcpy(name16, c.name);
        EXPECT_EQ(name_valid8(name8), c.valid8) << c.name;
        EXPECT_STREQ(name8, c.cut8);
        EXPECT_EQ(name_valid16(name16), c.valid16) << c.name;
        EXPECT_STREQ(name16, c.cut16);
    }
}

TEST_F(DrawingNamesTest, UpperCaseStaysInTheBuffer) {
    char text[6] = "steel";
    // The size counts the terminating null, so 4 leaves three characters and cuts steel to STE.
    text_upper_host(text, 4);
    EXPECT_STREQ(text, "STE");
    char plain[] = "cherry";
    text_upper_sbcs(plain);
    EXPECT_STREQ(plain, "CHERRY");
}

TEST_F(DrawingNamesTest, DoubleByteCodePageLeavesNamesAsTheyAre) {
    // Must be set before the first name check, because the code page is remembered once read; the
    // fixture has forgotten the earlier one.
    host().variables["syscodepage"] = {RV_STRING, 0, "dos932"};
    char name[] = "oak";
    EXPECT_EQ(name_valid8(name), 1);
    EXPECT_STREQ(name, "oak");
}

TEST_F(DrawingNamesTest, CodePageIsReadOnce) {
    const std::pair<const char*, int> pages[] = {{"dos932", 1}, {"big5", 2},    {"gb2312", 2},
                                                 {"johab", 3},  {"ksc5601", 4}, {"ansi_1252", 0}};
    for (const auto& [page, kind] : pages) {
        // Without this the answer for the previous page would be returned again for every later
        // row.
        rnd_dbcs_codepage_forget();
        host().getvar_names.clear();
        host().variables["syscodepage"] = {RV_STRING, 0, page};
        EXPECT_EQ(rnd_dbcs_codepage(), kind) << page;
        // A different page is now in the variable, yet the same kind must come back after a single
        // read. This holds for kind 0 too, so 0 cannot serve as the mark for not read yet.
        host().variables["syscodepage"].text = "dos932";
        EXPECT_EQ(rnd_dbcs_codepage(), kind) << page;
        EXPECT_EQ(host().getvar_names.size(), 1u);
    }
}

TEST_F(DrawingNamesTest, HandleTexts) {
    // Leading blanks are skipped, while one wrong digit spoils the whole text. Sixteen digits fill
    // the 64 bits exactly; a seventeenth gives 0 instead of a wrapped value. A result of 0 thus
    // stands for null, empty and invalid texts alike.
    const std::pair<const char*, std::uint64_t> from_hex[] = {{"1F", 0x1F},
                                                              {"  ab", 0xAB},
                                                              {"", 0},
                                                              {nullptr, 0},
                                                              {"12G", 0},
                                                              {"FFFFFFFFFFFFFFFF", ~0ull},
                                                              {"10000000000000000", 0}};
    for (const auto& [text, handle] : from_hex) {
        EXPECT_EQ(dbhandle_from_hex(text), handle) << (text ? text : "(null)");
    }
    EXPECT_EQ(dbhandle_to_hex(0), "0");
    // A one followed by eight zeros: the upper 32 bits must survive the conversion.
    EXPECT_EQ(dbhandle_to_hex(std::uint64_t{1} << 32), "100000000");
    EXPECT_EQ(dbhandle_to_hex(0x2ab), "2AB");
}

TEST_F(DrawingNamesTest, SpinnerTurnsThroughFourCharacters) {
    int counter = 0;
    // Five turns show the wrap: counts 0 to 3 give the four characters and count 4 starts again
    // with the bar. The counter itself keeps growing to 5. The carriage return makes each text
    // overwrite the last.
    for (int i = 0; i < 5; ++i) {
        ui_spinner(&counter, "Scan ");
    }
    EXPECT_EQ(counter, 5);
    EXPECT_EQ(host().printed, (std::vector<std::string>{"\rScan |", "\rScan /", "\rScan -",
                                                        "\rScan \\", "\rScan |"}));
}

}  // namespace
