// C:DSTYLE's ways in and out: another command active, the dialog file or dialog missing (the
// echo restored and the undo group closed every time), and the DDMODIFY service that the host's
// dimension-edit dialog calls with a style's 62-item list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "programs/tavrel/tests/tavrel_host.h"
#include "standins/host/model/dimension_variables.h"
#include "standins/host/quillhost/host_groups.h"
#include "testing/temp_dir.h"

namespace tavrel::testing {
namespace {

namespace model = quillhost::model;
using quillhost::HostAction;
using quillhost::HostList;
using quillhost::HostValue;
using Words = std::vector<std::string>;

// Drives the dimension-style command and its modify service by queueing a call on the scripted
// session, running the program once, and reading back what the host recorded: commands sent, text
// printed, variables left and results returned. The command tests look at the end of the sent
// commands, where the undo group has to be closed, and at the echo variable. The service tests
// build an argument list from the model's variables, let a dialog script edit or cancel it, and
// turn the single answer back into groups. Variables must be set before the run, because the whole
// program runs inside it.
const Words kUndoGroup{"\"_UNDO\"", "\"_GROUP\""};
// The model records a word together with the quotation marks the program sent, so these constants
// carry them too; without them no comparison would match.
const Words kUndoEnd{"\"_UNDO\"", "\"_END\""};
const Words kUndoOn{"\"_UNDO\"", "\"_AUTO\"", "\"_ON\""};

// The outcome of a served call whose handler gave 3, as the host sees it.
constexpr int kCallFailed = -3;

class DimStyleCommandTest : public TavrelTest {
  protected:
    // Runs C:DSTYLE once with `arguments` and the dialog script `steps`.
    void run_command(HostList arguments = {}, const std::string& steps = "") {
        // The actions are queued here and played in this order by run_program, so the call must
        // stand between load and unload. Without steps no script is given, which suits runs in
        // which no dialog should open.
        session_.add_action(HostAction::load());
        call(kDimStyle, std::move(arguments));
        if (!steps.empty()) script(steps);
        session_.add_action(HostAction::unload());
        run_program();
        // Script expectations that did not hold are collected while the program runs, and would go
        // unnoticed if they were not turned into test failures here.
        for (const std::string& failure : dialogs_.failures()) ADD_FAILURE() << failure;
    }
    std::vector<Words> commands() const {
        std::vector<Words> out;
        for (const auto& command : model_.commands()) out.push_back(command.words);
        return out;
    }
    // The undo group was opened and then closed, with automatic undo back on.
    void expect_undo_closed() const {
        const std::vector<Words> sent = commands();
        const auto opened = std::find(sent.begin(), sent.end(), kUndoGroup);
        ASSERT_NE(opened, sent.end());
        // Counting from the opening word list, at least the group, its end and the switch back to
        // automatic must remain. This proves that the end comes after the opening and keeps the
        // index size() - 2 valid. A cancelled run sends four commands with the group second, so
        // the distance is exactly 3.
        ASSERT_GE(sent.end() - opened, 3);
        EXPECT_EQ(sent[sent.size() - 2], kUndoEnd);
        EXPECT_EQ(sent.back(), kUndoOn);
    }

    // The DDMODIFY arguments for the drawing's current variables as style STD.
    HostList modify_arguments(const char* caller, int dialog) const {
        HostList out{HostValue::make_string("DDMODIFY"), HostValue::make_string(caller),
                     HostValue::make_short(dialog), HostValue::make_string("STD")};
        // Four leading values and the 58 groups of the record make the 62 items the service takes.
        // The style name is given twice, as the fourth item and as group 2 of the record.
        auto record = model::dimension_style_record("STD", model_.variables(), model_.tables());
        for (model::Group& group : record) {
            // A value that can be recognised in the answer, where the leader test expects group 70
            // to come back as 16.
            if (group.code == 70) group.value = std::int32_t{16};
            out.push_back(quillhost::to_host(group));
        }
        return out;
    }
    // The answer of the one call as groups.
    model::GroupList answered_groups() const {
        model::GroupList out;
        // EXPECT is used because ASSERT cannot return from a function with a value; the next line
        // then keeps front() from being called on an empty list.
        EXPECT_EQ(session_.results().size(), 1u);
        if (session_.results().empty()) return out;
        for (const HostValue& value : session_.results().front()) {
            if (value.type == quillhost::kListFollows) continue;  // the answer is a list
            const auto group = quillhost::to_group(value);
            EXPECT_TRUE(group.has_value()) << value.type;
            if (group) out.push_back(*group);
        }
        return out;
    }
};

TEST_F(DimStyleCommandTest, AnotherCommandActiveLeavesEverythingAsItWas) {
    model_.command_word({"._DIM1", false, {}});
    model_.end_command();
    // Taken after the test's own command word, so that the later comparison counts what the
    // program added.
    const std::size_t before = model_.commands().size();
    run_command();
    EXPECT_TRUE(printed("The dimension styles cannot be edited while another command is active."));
    EXPECT_EQ(model_.variables().integer("CMDECHO"), 1);
    EXPECT_EQ(model_.commands().size(), before) << "no undo group, no command";
    EXPECT_EQ(session_.results(), (std::vector<HostList>{{HostValue::make_marker(RV_QUIET)}}));
}

TEST_F(DimStyleCommandTest, CancelSendsNoCommand) {
    model_.variables().set("CMDECHO", std::int32_t{1});
    run_command({}, "run dstyle\nset style 0\npress cancel\ndone 0\n");
    const std::vector<Words> sent = commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), kUndoGroup), 1);
    EXPECT_EQ(sent.size(), 4u) << "automatic undo off and on, the group opened and closed";
    expect_undo_closed();
    EXPECT_EQ(model_.variables().integer("CMDECHO"), 1);
}

// tavrel with its dialogs served from a folder of the test's.
class DimStyleDialogFileTest : public DimStyleCommandTest {
  protected:
    // The members are built in declaration order before this body runs: the folder, the service
    // reading from it, then the link. The session can therefore be given a finished link. The
    // inherited run_command still reads the failures of the base fixture's own dialogs_, not of
    // the one declared here.
    DimStyleDialogFileTest() { session_.set_dialogs(&door_); }

    quill::testing::TempDir folder_;
    quillhost::dialogs::DialogService dialogs_{folder_.path()};
    quillhost::dialogs::DialogLink door_{dialogs_};
};

TEST_F(DimStyleDialogFileTest, AMissingDialogFileIsReported) {
    run_command();
    EXPECT_TRUE(printed("Cannot load the dialog file dstyle.qdl."));
    EXPECT_EQ(model_.variables().integer("CMDECHO"), 1);
    expect_undo_closed();
}

TEST_F(DimStyleDialogFileTest, AMissingDialogIsReported) {
    // The file loads but defines another dialog, so the run gets past loading and fails when it
    // asks for dstyle.
    folder_.write("dstyle.qdl", "dialog rq_chroma\ntile accept button\nend\n");
    run_command();
    EXPECT_TRUE(printed("Cannot show the dimension style dialog."));
    EXPECT_EQ(model_.variables().integer("CMDECHO"), 1);
    expect_undo_closed();
}

TEST_F(DimStyleCommandTest, TheModifyServiceRunsTheFormatDialogForTheLeaderFamily) {
    run_command(modify_arguments("DDLEADER", 12),
                "run dstylex_txtloc\nexpect_mode horjust 1\nset jfit 2\npress accept\ndone 1\n");
    const model::GroupList answer = answered_groups();
    std::vector<int> codes;
    for (const model::Group& group : answer) codes.push_back(group.code);
    // The order is compared as well as the contents, and it is not numeric: 140 to 147 come before
    // 71 to 78. The count is 3 + 5 + 9 + 8 + 8 + 9 + 6 + 9 + 1 = 58.
    std::vector<int> wanted{0, 2, 70};
    for (const auto& [first, last] :
         {std::pair{3, 7}, std::pair{40, 48}, std::pair{140, 147}, std::pair{71, 78},
          std::pair{170, 178}, std::pair{270, 275}, std::pair{280, 288}}) {
        for (int code = first; code <= last; ++code) wanted.push_back(code);
    }
    wanted.push_back(340);
    EXPECT_EQ(codes, wanted);
    EXPECT_EQ(model::find_group(answer, 0)->text(), "DIMSTYLE");
    EXPECT_EQ(model::find_group(answer, 2)->text(), "STD");
    EXPECT_EQ(std::get<std::int32_t>(model::find_group(answer, 70)->value), 16);
    EXPECT_EQ(std::get<std::int32_t>(model::find_group(answer, 287)->value), 2);
    EXPECT_EQ(std::get<model::EntityRef>(model::find_group(answer, 340)->value),
              model_.tables().find("STYLE", "STANDARD")->name);
    EXPECT_EQ(std::find(session_.outcomes().begin(), session_.outcomes().end(), kCallFailed),
              session_.outcomes().end());
}

TEST_F(DimStyleCommandTest, TheModifyServiceGivesTheDefaultArrowBackEmpty) {
    model_.variables().set("DIMSAH", std::int32_t{1});
    model_.variables().set("DIMBLK1", std::string("_DOT"));
    model_.variables().set("DIMBLK2", std::string("_OPEN"));
    run_command(modify_arguments("DDDIM", 11),
                "run dstylex_geometry\nexpect blk1 2\nset blk1 3\nset asz 0.3\npress accept\n"
                "done 1\n");
    const model::GroupList answer = answered_groups();
    // Choosing arrow 3 for the first end also moves the second, so all three block names come back
    // empty and group 173, set to 1 through DIMSAH above, returns to 0.
    for (int code : {5, 6, 7}) EXPECT_EQ(model::find_group(answer, code)->text(), "") << code;
    EXPECT_EQ(std::get<std::int32_t>(model::find_group(answer, 173)->value), 0);
    EXPECT_EQ(model::find_group(answer, 41)->real(), 0.3);
    EXPECT_EQ(model_.variables().text("DIMBLK1"), "_DOT") << "the drawing is not changed";
}

TEST_F(DimStyleCommandTest, ACancelledModifyDialogGivesTheValuesBack) {
    model_.variables().set("DIMPOST", std::string("mm<>x"));
    run_command(modify_arguments("DDDIM", 13),
                "run dstylex_annotation\nexpect post_1 mm\nset post_1 in\npress cancel\n"
                "done 0\n");
    const model::GroupList answer = answered_groups();
    EXPECT_EQ(model::find_group(answer, 3)->text(), "mm<>x");
    EXPECT_EQ(model::find_group(answer, 2)->text(), "STD");
}

TEST_F(DimStyleCommandTest, ArgumentsOfAnotherShapeAnswerNil) {
    HostList arguments = modify_arguments("DDDIM", 11);
    // Leaves 61 items. The call then fails and answers an empty list, and no script is needed
    // because no dialog opens.
    arguments.pop_back();
    run_command(arguments);
    EXPECT_EQ(session_.results(), (std::vector<HostList>{{}}));
    EXPECT_NE(std::find(session_.outcomes().begin(), session_.outcomes().end(), kCallFailed),
              session_.outcomes().end());
}

TEST_F(DimStyleCommandTest, AModifyListOfNilsShowsNoDialogAndAnswersAnEmptyStyle) {
    HostList arguments{HostValue::make_string("DDMODIFY"), HostValue::make_short(11),
                       HostValue::make_string("x")};
    // The length is right but the items are not: a number stands where the caller's name belongs
    // and a string where the dialog number belongs. Nils turn into an empty text or 0.0, and 58
    // groups less the text style, 340, leave 57.
    arguments.resize(62, HostValue::make_marker(RV_NIL));
    run_command(arguments);
    const model::GroupList answer = answered_groups();
    ASSERT_EQ(answer.size(), 57u) << "all but the text style, which the drawing lacks";
    EXPECT_EQ(model::find_group(answer, 2)->text(), "");
    EXPECT_EQ(model::find_group(answer, 40)->real(), 0.0);
}

}  // namespace
}  // namespace tavrel::testing
