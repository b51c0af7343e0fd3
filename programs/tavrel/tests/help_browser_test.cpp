// ZAVOZADED_HELPDLG through the host's dialog service and doshelp.qdl: the request types, the
// first view, links (one click, Next, a double-click, a popup), Back, History, the search and
// help on help, with the help files on the host's search path and every error in the alert box.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "programs/tavrel/hlp_layout.h"
#include "programs/tavrel/tests/tavrel_host.h"
#include "testing/temp_dir.h"

namespace tavrel::testing {
namespace {

using quillhost::HostAction;
using quillhost::HostValue;

// In the links, > marks a jump and ] a popup. The four source lines of the contents topic become
// seven rows, with an empty row between paragraphs, so its links stand in rows 0, 2, 4 and 6.
// NOWHERE has no topic on purpose, and the term topic has no title. Changing a line here moves the
// row numbers, history rows and keyword positions used in the scripts below.
const std::string kBrowseHelp =
    "\\#contents\n"
    "\\$Contents\n"
    "\\KIndex\n"
    "Topics: <<First>>FIRST> and <<Second>>SECOND>\n"
    "A popup: <<term>>TERM]\n"
    "One link: <<Third>>THIRD>\n"
    "A missing one: <<Nowhere>>NOWHERE>\n"
    "\\#first\n"
    "\\$First topic\n"
    "\\KLines; Arcs\n"
    "The first, then <<Second>>SECOND>.\n"
    "\\#second\n"
    "\\$Second topic\n"
    "\\KLines\n"
    "The second, then <<Third>>THIRD>.\n"
    "\\#third\n"
    "\\$A third topic\n"
    "\\KLines\n"
    "The third.\n"
    "\\#term\n"
    "\\KTerms\n"
    "A term explained.\n"
    "\\E\n";

// A row of a list tile as the browser fills it, quoted for the script.
std::string quoted_row(const std::string& text) {
    // List rows are padded with blanks to the full column count, so an expected row must be padded
    // too. The text must not be longer than kHlpLineColumns: the subtraction is unsigned and would
    // wrap to a huge count.
    return "\"" + text + std::string(kHlpLineColumns - text.size(), ' ') + "\"";
}

// The first line of each topic as shown.
const std::string kContentsRow = quoted_row("Topics: <<First>> and <<Second>>");
// The target and its closing character are not shown: <<Second>>SECOND> in the source is displayed
// as <<Second>>.
const std::string kFirstRow = quoted_row("The first, then <<Second>>.");
const std::string kSecondRow = quoted_row("The second, then <<Third>>.");
const std::string kThirdRow = quoted_row("The third.");

// A test first queues its requests with help(), then calls run_with() once, which sets the dialog
// script, queues the unload and runs the program. The constructor has already queued the load, so
// requests always fall between load and unload. Files a request needs may be written at any point
// before run_with().
class HelpBrowserTest : public TavrelTest {
  protected:
    HelpBrowserTest() {
        dir_.write("help/browse.qhp", kBrowseHelp);
        // Copied rather than used in place, because the index is created beside the help file and
        // would otherwise land among the program's own dialog files.
        std::filesystem::copy_file(std::string(TAVREL_DIALOGS) + "/helphelp.qhp",
                                   dir_.path("help/helphelp.qhp"));
        dir_.leave("help");
        model_.set_support_path({dir_.path("help")});
        session_.add_action(HostAction::load());
    }

    void help(const std::string& file, const std::string& topic, int type) {
        call(kHelpDialog, {HostValue::make_string(file), HostValue::make_string(topic),
                           HostValue::make_short(type)});
    }

    void run_with(const std::string& steps) {
        script(steps);
        session_.add_action(HostAction::unload());
        run_program();
        // A step of the script that did not hold is only recorded while the program runs. Without
        // this loop a wrong dialog would go unnoticed and the test would pass.
        for (const std::string& failure : dialogs_.failures()) ADD_FAILURE() << failure;
    }

    // The alerts shown, in order.
    std::vector<std::string> alerts() const {
        // Alerts are picked out of the model's output by the words they contain, so a new alert
        // text with none of these three words would be missed by the exact comparisons in the
        // tests.
        std::vector<std::string> shown;
        for (const std::string& text : model_.output()) {
            if (text.find("help") != std::string::npos || text.find("Help") != std::string::npos ||
                text.find("topic") != std::string::npos) {
                shown.push_back(text);
            }
        }
        return shown;
    }

    quill::testing::TempDir dir_;
};

TEST_F(HelpBrowserTest, RequestTypesAndBadNamesAreHandledBeforeTheDialog) {
    help("browse.qhp", "", 2);
    help("browse.qhp", "", 9);
    help("browse.qhp", "", 5);
    help("browse.hdx", "", 0);
    help("absent.qhp", "", 0);
    call(kHelpDialog, {HostValue::make_string("browse.qhp")});  // no type: nothing
    // Three ways to fail before a dialog opens: no end line, no topic line, and a folder that
    // occupies the index's name while the search path offers no other place.
    dir_.write("help/noend.qhp", "\\#a\ntext\n");
    dir_.write("help/notopic.qhp", "text\n\\E\n");
    dir_.write("help/noplace.qhp", kBrowseHelp);
    std::filesystem::create_directory(dir_.path("help/noplace.hdx"));
    help("noend.qhp", "", 0);
    help("notopic.qhp", "", 3);
    help("noplace.qhp", "", 0);
    run_with("");
    // Nine calls give five alerts. The types 2, 9 and 5 account for one between them, and neither
    // absent.qhp nor the call without a type adds one.
    EXPECT_EQ(alerts(), (std::vector<std::string>{
                            "Unknown help request.", "Cannot open the help file browse.hdx.",
                            "The help file noend.qhp has no end line.",
                            "The help file notopic.qhp has no topics.",
                            "There is no place for the index of the help file noplace.qhp."}));
    EXPECT_EQ(session_.results().size(), 9u);
    // An index is made at first use, so this file would also appear if one of the refused requests
    // for browse.qhp had got as far as indexing.
    EXPECT_FALSE(std::filesystem::exists(dir_.path("help/browse.hdx"))) << "never opened";
}

TEST_F(HelpBrowserTest, TheFirstViewIsTheNamedTopicOrTheContents) {
    help("browse.qhp", "second", 0);
    help("browse.qhp", "", 0);
    help("browse.qhp", "nowhere", 0);
    // Type 3 shows the contents although a valid topic is named, and without an alert. The request
    // before it also ends at the contents, but because its topic is unknown, and that one does
    // raise the alert.
    help("browse.qhp", "second", 3);
    // The modes are those of DCL's mode_tile: 0 enables a tile, 1 disables it and 2 gives it the
    // focus. Each run block handles one opening of a dialog, so the four blocks match the four
    // requests in order.
    run_with(
        "run hlp_main\n"
        "expect_item hlp_text 0 " +
        kSecondRow +
        "\n"
        "expect hlp_text 0\n"
        "expect_mode hlp_back_btn 1\n"
        "expect_mode hlp_main_gotobtn 1\n"
        "expect_mode hlp_help_btn 0\n"
        "expect hlp_main Help\n"
        "press accept\n"
        "done 0\n"
        "run hlp_main\n"
        "expect_item hlp_text 0 " +
        kContentsRow +
        "\n"
        "expect_items hlp_text 7\n"
        "expect_item hlp_text 1 \"\"\n"
        "press accept\n"
        "run hlp_main\n"
        "expect_item hlp_text 0 " +
        kContentsRow +
        "\n"
        "press accept\n"
        "run hlp_main\n"
        "expect_item hlp_text 0 " +
        kContentsRow +
        "\n"
        "press accept\n");
    EXPECT_EQ(
        alerts(),
        (std::vector<std::string>{"The topic is not in this help file: the contents are shown."}));
    EXPECT_TRUE(printed("Indexing the help file...")) << "the index is made at first use";
}

TEST_F(HelpBrowserTest, LinksAreChosenByLineFollowedAndShownInAPopup) {
    help("browse.qhp", "", 0);
    // A dialog opened from within another has its own run block after the block of its parent, in
    // the order of opening: the popup and then the history, though both open while hlp_main is
    // still up. The history lists the newest visit first and has just two rows, because neither
    // the popup nor the link that failed counts as a visit.
    run_with(
        "run hlp_main\n"
        // Two links on a line: one click shows the first; Next alternates.
        "set hlp_text 0\n"
        "expect hlp_main_nextedit <<First>>\n"
        "expect_mode hlp_main_nextbtn 0\n"
        "expect_mode hlp_main_gotobtn 0\n"
        "press hlp_main_nextbtn\n"
        "expect hlp_main_nextedit <<Second>>\n"
        "press hlp_main_nextbtn\n"
        "expect hlp_main_nextedit <<First>>\n"
        // A double-click on a line of two links only chooses.
        "dclick hlp_text 0\n"
        "expect_item hlp_text 0 " +
        kContentsRow +
        "\n"
        // A line without links resets the controls.
        "set hlp_text 1\n"
        "expect hlp_main_nextedit \"\"\n"
        "expect_mode hlp_main_gotobtn 1\n"
        // One link: one click chooses it, Next stays off.
        "set hlp_text 4\n"
        "expect hlp_main_nextedit <<Third>>\n"
        "expect_mode hlp_main_nextbtn 1\n"
        // A popup link opens hlp_popup.
        "dclick hlp_text 2\n"
        "expect_item hlp_text 0 " +
        kContentsRow +
        "\n"
        // A link to no topic.
        "set hlp_text 6\n"
        "press hlp_main_gotobtn\n"
        // A single link followed at once.
        "dclick hlp_text 4\n"
        "expect_item hlp_text 0 " +
        kThirdRow +
        "\n"
        "expect_mode hlp_back_btn 0\n"
        "press hlp_hist_btn\n"
        "press accept\n"
        "run hlp_popup\n"
        "expect_item hlp_popup_text 0 " +
        quoted_row("A term explained.") +
        "\n"
        "press hlp_popup_close\n"
        "done 0\n"
        "run hlp_history\n"
        "expect_items hlp_historylst 2\n"
        "expect_item hlp_historylst 0 \"A third topic\"\n"
        "expect_item hlp_historylst 1 Contents\n"
        "press hlp_hist_close\n"
        "done 0\n");
    EXPECT_EQ(alerts(),
              (std::vector<std::string>{"The link leads to no topic of this help file."}));
}

TEST_F(HelpBrowserTest, BackReturnsInReverseOrderAndHistoryGoesToARow) {
    help("browse.qhp", "", 0);
    // Going back is a visit too, so the history grows while the way back shrinks. The visits are
    // Contents, First, Second, Third, then Second, First and Contents again: seven rows, newest
    // first, which puts the third topic in row 3. A double-click there closes the history with
    // status 1 and hlp_main, whose steps stand above, continues with that topic.
    run_with(
        "run hlp_main\n"
        "set hlp_text 0\n"
        "press hlp_main_gotobtn\n"
        "expect_item hlp_text 0 " +
        kFirstRow +
        "\n"
        "dclick hlp_text 0\n"
        "expect_item hlp_text 0 " +
        kSecondRow +
        "\n"
        "dclick hlp_text 0\n"
        "expect_item hlp_text 0 " +
        kThirdRow +
        "\n"
        "press hlp_back_btn\n"
        "expect_item hlp_text 0 " +
        kSecondRow +
        "\n"
        "expect_mode hlp_back_btn 0\n"
        "press hlp_back_btn\n"
        "expect_item hlp_text 0 " +
        kFirstRow +
        "\n"
        "expect_mode hlp_back_btn 0\n"
        "press hlp_back_btn\n"
        "expect_item hlp_text 0 " +
        kContentsRow +
        "\n"
        "expect_mode hlp_back_btn 1\n"
        "press hlp_hist_btn\n"
        "expect_item hlp_text 0 " +
        kThirdRow +
        "\n"
        "press hlp_contents_btn\n"
        "expect_mode hlp_back_btn 0\n"
        "press accept\n"
        "run hlp_history\n"
        "expect_items hlp_historylst 7\n"
        "expect_item hlp_historylst 0 Contents\n"
        "expect_item hlp_historylst 1 \"First topic\"\n"
        "expect_item hlp_historylst 2 \"Second topic\"\n"
        "expect_item hlp_historylst 3 \"A third topic\"\n"
        "expect_item hlp_historylst 6 Contents\n"
        "expect hlp_historylst 0\n"
        "dclick hlp_historylst 3\n"
        "done 1\n");
}

TEST_F(HelpBrowserTest, TheSearchSelectsByTextAndListsAKeywordsTopicsByTitle) {
    help("browse.qhp", "a", 261);
    help("browse.qhp", "J", 261);
    help("browse.qhp", "zz", 261);
    help("browse.qhp", "", 0);
    // Type 261 opens the search first and hlp_main after it. A topic chosen in the search becomes
    // the first view, with Back off, while closing the search without a choice leads to the
    // contents. The topics of Lines are listed by title, so THIRD comes first as "A third topic"
    // although its identifier sorts last, and row 1 is the first topic.
    run_with(  // Keywords: Arcs Index Lines Terms.
        "run hlp_search\n"
        "expect hlp_srch_keyword_list 0\n"
        "expect hlp_srch_keyword a\n"
        "expect_mode hlp_srch_goto 1\n"
        "set hlp_srch_keyword Te\n"
        "expect hlp_srch_keyword_list 3\n"
        "set hlp_srch_keyword In\n"
        "expect hlp_srch_keyword_list 1\n"
        "set hlp_srch_keyword Bo\n"
        "expect hlp_srch_keyword_list 1\n"
        "set hlp_srch_keyword \"\"\n"
        "expect_mode hlp_srch_show 1\n"
        "dclick hlp_srch_keyword_list 2\n"
        "expect hlp_srch_keyword Lines\n"
        "expect_mode hlp_srch_show 0\n"
        "expect_items hlp_srch_goto_list 3\n"
        "expect_item hlp_srch_goto_list 0 \"A third topic\"\n"
        "expect_item hlp_srch_goto_list 1 \"First topic\"\n"
        "expect_item hlp_srch_goto_list 2 \"Second topic\"\n"
        "expect_mode hlp_srch_goto 0\n"
        "expect_mode hlp_srch_goto 2\n"
        "set hlp_srch_goto_list 1\n"
        "press hlp_srch_goto\n"
        "done 1\n"
        "run hlp_main\n"
        "expect_item hlp_text 0 " +
        kFirstRow +
        "\n"
        "expect_mode hlp_back_btn 1\n"
        "press accept\n"
        "run hlp_search\n"
        "expect hlp_srch_keyword_list 2\n"
        "press hlp_srch_close\n"
        "done 0\n"
        "run hlp_main\n"
        "expect_item hlp_text 0 " +
        kContentsRow +
        "\n"
        "press accept\n"
        "run hlp_search\n"
        "expect hlp_srch_keyword_list 3\n"
        "press hlp_srch_show\n"
        "dclick hlp_srch_goto_list 0\n"
        "run hlp_main\n"
        "expect_item hlp_text 0 " +
        quoted_row("A term explained.") +
        "\n"
        "press accept\n"
        // From the main dialog: the keyword chosen before stays selected.
        "run hlp_main\n"
        "press hlp_search_btn\n"
        "press hlp_search_btn\n"
        "press accept\n"
        "run hlp_search\n"
        "expect hlp_srch_keyword_list 0\n"
        "set hlp_srch_keyword_list 3\n"
        "press hlp_srch_close\n"
        "run hlp_search\n"
        "expect hlp_srch_keyword_list 3\n"
        "expect hlp_srch_keyword \"\"\n"
        "press hlp_srch_close\n");
    // Texts that match no keyword, such as J and zz, select a neighbour and must not raise an
    // alert.
    EXPECT_TRUE(alerts().empty());
}

TEST_F(HelpBrowserTest, HelpOnHelpShowsHelphelpWithItsLabelAndButtonOff) {
    // Type 4 needs no file name: it opens helphelp.qhp from the search path. The second request
    // reaches the same view through the Help button of another file, and both must show the label
    // and turn the button off, so that help on help cannot be opened from itself.
    help("", "", 4);
    help("browse.qhp", "", 0);
    run_with(
        "run hlp_main\n"
        "expect hlp_main \"Using help\"\n"
        "expect_mode hlp_help_btn 1\n"
        "expect_item hlp_text 0 " +
        quoted_row("This is the help browser. A topic's text is shown in the list; a") +
        "\n"
        "press accept\n"
        "run hlp_main\n"
        "expect hlp_main Help\n"
        "press hlp_help_btn\n"
        "press accept\n"
        "run hlp_main\n"
        "expect hlp_main \"Using help\"\n"
        "expect_mode hlp_help_btn 1\n"
        "press accept\n");
    // The index is made beside the copy in the temporary folder.
    EXPECT_TRUE(std::filesystem::exists(dir_.path("help/helphelp.hdx")));
}

}  // namespace
}  // namespace tavrel::testing
