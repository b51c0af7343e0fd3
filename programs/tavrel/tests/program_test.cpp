// The program against the host model in one process: its names, load and unload, the lost link
// and the missing message file; STARTAPP starting coreutils' touch; QMRK_STRLSORT by the message
// file's character table; the colour names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hostlink/qel.h"
#include "msgfile/xmf.h"
#include "platform/win_exec.h"
#include "programs/tavrel/tests/tavrel_host.h"
#include "programs/tavrel/tvr_support.h"
#include "standins/host/link/tests/in_process_host.h"
#include "testing/temp_dir.h"
#include "testing/wait_until.h"

namespace tavrel::testing {
namespace {

using quillhost::HostAction;
using quillhost::HostList;
using quillhost::HostValue;

// Builds a single list argument, strings between a begin and an end marker. No texts give the two
// markers alone, which is an empty list and not a missing argument.
HostList string_list(const std::vector<std::string>& texts) {
    HostList list{HostValue::make_marker(RV_LISTBEGIN)};
    for (const std::string& text : texts) list.push_back(HostValue::make_string(text));
    list.push_back(HostValue::make_marker(RV_LISTEND));
    return list;
}

// Without markers each string is an argument of its own, which is the shape STARTAPP is called
// with.
HostList strings(const std::vector<std::string>& texts) {
    HostList list;
    for (const std::string& text : texts) list.push_back(HostValue::make_string(text));
    return list;
}

// The strings of a list answer; "not a list" for any other answer.
std::vector<std::string> listed(const HostList& answer) {
    // An answer of nil is an empty HostList, so it also comes out as "not a list" and can't be
    // confused with a list that has no elements.
    if (answer.empty() || answer[0].type != quillhost::kListFollows) return {"not a list"};
    std::vector<std::string> texts;
    for (std::size_t i = 1; i < answer.size(); ++i) {
        // A value of another type keeps its place as a placeholder, so the comparison fails on it
        // instead of passing over it.
        texts.push_back(answer[i].type == RV_STRING ? answer[i].text : "not a string");
    }
    return texts;
}

using Texts = std::vector<std::string>;

// The actions are queued first and played by run_program. The first load is called by the plain
// code and the second by the code plus kLocalised, so one run covers both names and shows that
// sorting still works after the message file was closed and opened again.
TEST_F(TavrelTest, TheLoadDefinesEveryNameTwiceAndTheUnloadClosesTheMessages) {
    session_.add_action(HostAction::load());
    call(kStringSort, string_list({"b", "a"}));
    session_.add_action(HostAction::unload());
    session_.add_action(HostAction::load());
    call(kStringSort + kLocalised, string_list({"d", "c"}));
    session_.add_action(HostAction::unload());
    run_program();

    const auto& functions = session_.functions();
    // Eleven functions with two names each, over two loads. This has to be an ASSERT because the
    // loop below indexes up to 42 without a check of its own.
    ASSERT_EQ(functions.size(), 44u) << "22 names at each load";
    const char* const english[] = {
        "QMRK_COLORDLG", "ZAVOZADED_HELPDLG", "QMRK_STRLSORT", "BHERRS",   "STARTAPP", "C:BHATCH",
        "C:BPOLY",       "C:DSTYLE",          "C:PSDRAG",      "C:PSFILL", "C:PSIN"};
    for (int row = 0; row < 11; ++row) {
        // The names come in pairs: row r has its English name at 2r with code r, and its localised
        // name at 2r + 1 with code r + kLocalised. Row 2, for example, is QMRK_STRLSORT at index 4
        // and QMRK_ORDENALISTA at index 5. The second load starts at index 22.
        EXPECT_EQ(functions[2 * row].name, english[row]);
        EXPECT_EQ(functions[2 * row].code, row);
        EXPECT_EQ(functions[2 * row + 1].code, row + kLocalised);
        EXPECT_NE(functions[2 * row + 1].name, english[row]);
        EXPECT_EQ(functions[22 + 2 * row].name, english[row]) << "the second load";
    }
    EXPECT_EQ(functions[5].name, "QMRK_ORDENALISTA");
    ASSERT_EQ(session_.results().size(), 2u);
    EXPECT_EQ(listed(session_.results()[0]), (Texts{"a", "b"}));
    EXPECT_EQ(listed(session_.results()[1]), (Texts{"c", "d"}))
        << "the localised name, after a reload";
    EXPECT_EQ(xmf_file_info(), nullptr) << "the unload closes the message file";
}

TEST_F(TavrelTest, ALostLinkIsReportedOnTheStandardOutputAndEndsTheProgram) {
    session_.add_action(HostAction::load());
    // The argument is wrong on purpose: the refusal makes the program send the host a message, and
    // the handler below drops the link during that request.
    call(kStringSort, {HostValue::make_string("not a list")});
    // The host goes while the refusal is shown.
    session_.set_answer(7, [this](const quillhost::HostRequest&) {
        wakeup_.lose_host();
        return quillhost::HostReply{4, {}};
    });
    ::testing::internal::CaptureStdout();
    const int exit_code = run_program();
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The match stops after the minus sign, so any negative code passes.
    EXPECT_NE(out.find("tavrel: the link to Quillmark was lost (code -"), std::string::npos) << out;
    EXPECT_EQ(exit_code, 1);
}

// The host names a program file that holds no messages.
class MissingMessagesTest : public quillhost::testing::InProcessLinkTest {};

// Calls tvr_main directly, since the program is expected to stop at its missing messages before
// any action could be played.
TEST_F(MissingMessagesTest, EndsWithItsOwnLineAndExitCodeOne) {
    // argv needs writable strings and a closing null pointer, hence the array instead of a
    // literal.
    char name[] = "tavrel";
    char* argv[] = {name, nullptr};
    ::testing::internal::CaptureStdout();
    int exit_code = 0;
    // The program's exit arrives as an exception that carries the exit code. If tvr_main returned
    // normally, exit_code would stay 0 and the last check would fail. Catching it here also lets
    // the captured output be collected afterwards.
    try {
        tvr_main(1, argv);
    } catch (const quillhost::testing::ProgramEnded& ended) {
        exit_code = ended.exit_code;
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Can't open external message file for tavrel.\n"), std::string::npos) << out;
    EXPECT_EQ(exit_code, 1);
}

// Sorted by the class words of tavrel.msg: A a (A acute) (a acute) B b ... (the texts are
// ISO-8859-1); byte order would put "Zeta" first and the accented words last.
TEST_F(TavrelTest, StringSortOrdersByTheMessageFilesCharacterTable) {
    session_.add_action(HostAction::load());
    // The literal is split after \xE1 because a hex escape takes in every hex digit that follows,
    // and the b, a and c of "baco" would become part of it. The other escapes are followed by r
    // and o, which are not hex digits.
    call(kStringSort, string_list({"cero", "\xC1rbol", "bote",
                                   "\xE1"
                                   "baco",
                                   "Zeta", "a\xF1o", "ante", "Ante", "zeta"}));
    call(kStringSort, string_list({}));
    call(kStringSort, string_list({"a", "b"}));
    call(kStringSort, {HostValue::make_marker(RV_LISTBEGIN), HostValue::make_string("a"),
                       HostValue::make_short(3), HostValue::make_marker(RV_LISTEND)});
    call(kStringSort, {HostValue::make_string("not a list")});
    std::vector<std::string> forty;
    // Gives s139 down to s100. All have the same length, so text order is number order and the
    // sorted result is simply the reverse of the input. Forty entries are more than the 32 the
    // buffer holds before it grows to 64.
    for (int i = 39; i >= 0; --i) forty.push_back("s" + std::to_string(100 + i));
    call(kStringSort, string_list(forty));
    run_program();

    const auto& results = session_.results();
    ASSERT_EQ(results.size(), 6u);
    // The first differing character decides: "ante" comes before the word with n tilde because n
    // sorts before it, and the A acute word comes before the a acute word although r follows b.
    EXPECT_EQ(listed(results[0]), (Texts{"Ante", "ante", "a\xF1o", "\xC1rbol",
                                         "\xE1"
                                         "baco",
                                         "bote", "cero", "Zeta", "zeta"}));
    EXPECT_EQ(results[1], HostList{}) << "an empty list answers nil";
    EXPECT_EQ(listed(results[2]), (Texts{"a", "b"}));
    EXPECT_EQ(results[3], HostList{}) << "a number in the list";
    EXPECT_EQ(results[4], HostList{}) << "not a list";
    EXPECT_EQ(listed(results[5]), Texts(forty.rbegin(), forty.rend()));
    EXPECT_EQ(tvr_strlsort_capacity(), 64) << "the buffer grew once past 32";
    int refusals = 0;
    for (const std::string& text : model_.output()) {
        refusals += text.find("must be a list of strings") != std::string::npos;
    }
    // The empty list, the list with a number and the plain string all answer nil, so the count of
    // messages tells them apart: only the last two are refused aloud.
    EXPECT_EQ(refusals, 2);
}

TEST_F(TavrelTest, StartAppRunsAProgramInAFolderWithABlankAndRefusesOtherShapes) {
    quill::testing::TempDir dir;
    const std::string blank_folder = dir.path("with blank");
    std::filesystem::create_directories(blank_folder);
    std::filesystem::copy_file("/usr/bin/touch", blank_folder + "/touch");
    dir.leave("with blank/touch");
    const std::string made_by_copy = dir.path("made by copy");

    session_.add_action(HostAction::load());
    // The quotes keep the file name, which holds blanks, together as one argument; the record
    // checked below has it without them. The closing short is the show mode.
    call(kStartApp, {HostValue::make_string(blank_folder + "/touch"),
                     HostValue::make_string("\"" + made_by_copy + "\""), HostValue::make_short(1)});
    // Three refusals: a number where the argument string belongs, a program that does not exist,
    // and a number in place of the program's name.
    call(kStartApp, {HostValue::make_string("touch"), HostValue::make_short(3)});
    call(kStartApp, strings({dir.path("no such program")}));
    call(kStartApp, {HostValue::make_short(1)});
    run_program();
    ASSERT_EQ(session_.results().size(), 4u);
    EXPECT_EQ(session_.results()[0], HostList{HostValue::make_short(33)});
    // The started program runs on its own, so its file may appear only after run_program has
    // returned; a single check could come too early.
    EXPECT_TRUE(quill::testing::wait_until([&] { return std::filesystem::exists(made_by_copy); }));
    dir.leave("made by copy");
    // Three more calls were made after the successful one, so finding its data here also shows
    // that none of them replaced the record.
    const auto record = platform::last_win_exec();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->program, blank_folder + "/touch") << "the copy ran, not a program \"with\"";
    EXPECT_EQ(record->arguments, std::vector<std::string>{made_by_copy});
    EXPECT_EQ(record->show_mode, 1);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(session_.results()[i], HostList{}) << "nil " << i;
}

TEST_F(TavrelTest, StartAppFindsAPlainNameOnThePathWithShowModeFive) {
    quill::testing::TempDir dir;
    const std::string made = dir.path("made");
    session_.add_action(HostAction::load());
    // No show mode is passed, so the 5 checked below is the default. The program's name has no
    // folder and must be found by searching the path.
    call(kStartApp, strings({"touch", made}));
    run_program();
    ASSERT_EQ(session_.results().size(), 1u);
    EXPECT_EQ(session_.results()[0], HostList{HostValue::make_short(33)});
    EXPECT_TRUE(quill::testing::wait_until([&] { return std::filesystem::exists(made); }));
    dir.leave("made");
    const auto record = platform::last_win_exec();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->arguments, std::vector<std::string>{made});
    EXPECT_EQ(record->show_mode, 5);
}

// The colour names and numbers, with the message file and the host's character table.
class ColourNamesTest : public quillhost::testing::InProcessLinkTest {};

TEST_F(ColourNamesTest, ParsesNumbersAndBothNameSetsAndWritesTheDisplayText) {
    // Only the link is started; the conversion functions are called directly, without tvr_main.
    start_link();
    // Here -1 means that the text is no colour, so the text "-1" gives it too. The accepted range
    // ends at 256, and blanks and tabs around a name or number are ignored, while "12x" fails as a
    // whole instead of giving 12.
    const std::pair<const char*, int> parsed[] = {
        {" 7 ", 7},       {"0", 0},         {"256", 256},   {"257", -1},      {"12x", -1},
        {"", -1},         {"  ", -1},       {"green", 3},   {"GREEN", 3},     {"verde", 3},
        {"ByLayer", 256}, {"porcapa", 256}, {"BYBLOCK", 0}, {"porbloque", 0}, {"-1", -1},
        {"purple", -1},   {" blanco\t", 7},
    };
    for (const auto& [text, colour] : parsed) EXPECT_EQ(tvr_parse_colour(text), colour) << text;
    // Numbers with a name are shown by it, always the English one, and others such as 8 as digits.
    // Values outside 0 to 256 come out as BYBLOCK, so this is not the exact inverse of the parser,
    // which answers -1 for "257".
    const std::pair<int, const char*> shown[] = {
        {0, "BYBLOCK"}, {3, "green"},     {7, "white"},     {8, "8"},
        {255, "255"},   {256, "BYLAYER"}, {300, "BYBLOCK"}, {-1, "BYBLOCK"},
    };
    for (const auto& [colour, text] : shown) {
        char buffer[32];
        tvr_colour_text(buffer, sizeof buffer, colour);
        EXPECT_STREQ(buffer, text) << colour;
    }
}

}  // namespace
}  // namespace tavrel::testing
