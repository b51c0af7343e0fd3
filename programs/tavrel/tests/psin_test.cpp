// C:PSIN and C:PSDRAG against the host model in one process, where the PostScript application
// cannot be loaded: the figure is a frame. The block, its ATTDEFs and the INSERT; the placement
// commands and what they put back; the errors of the file and of the answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/tavrel/tests/tavrel_host.h"
#include "testing/temp_dir.h"

namespace tavrel::testing {
namespace {

namespace model = quillhost::model;
using model::PromptAnswer;
using quillhost::HostAction;
using quillhost::HostList;
using quillhost::HostValue;

// These rows follow the header's Function values, which stop at 7, and stay below kLocalised, 11,
// where the codes of the localised names begin.
constexpr int kPsDrag = 8;
constexpr int kPsIn = 10;

class PsinTest : public TavrelTest {
  protected:
    // FILEDIA 0 makes an import without arguments ask for the name at the prompt. BLIPMODE and
    // HIGHLIGHT start at 1 so that expect_put_back can tell a program that left them off.
    PsinTest() {
        model_.set_support_path({dir_.path()});
        model_.variables().update("FILEDIA", std::int32_t{0});
        model_.variables().set("BLIPMODE", std::int32_t{1});
        model_.variables().set("HIGHLIGHT", std::int32_t{1});
    }

    // Answers are taken in the order they were added, across prompts, dialogs and the pauses of
    // host commands, so a test must queue them in the order the program asks.
    void answer(model::GroupValue value) { model_.add_answer(PromptAnswer::of(std::move(value))); }

    // The load, the call and the unload are only queued here; run_program plays them, so answers
    // and variables must be set before run.
    void run(int code, HostList arguments = {}) {
        session_.add_action(HostAction::load());
        call(code, std::move(arguments));
        session_.add_action(HostAction::unload());
        run_program();
    }

    // The words of every command but the undo grouping.
    std::vector<std::vector<std::string>> host_commands() const {
        // The words keep the quotes they were sent with, hence the escaped ones in the
        // comparisons. "_U" is not filtered out, because it is how the tests see an insertion
        // taken back.
        std::vector<std::vector<std::string>> out;
        for (const auto& command : model_.commands()) {
            if (command.words.front() != "\"_.UNDO\"" && command.words.front() != "\"_UNDO\"")
                out.push_back(command.words);
        }
        return out;
    }

    const model::Entity* last_insert() const {
        // Null covers both an empty drawing and a last entity of another type, so a test must
        // assert before it uses the result.
        const model::Entity* last = model_.drawing().entity(model_.drawing().last());
        return last != nullptr && last->type() == "INSERT" ? last : nullptr;
    }

    std::vector<const model::Entity*> members(const std::string& block) const {
        // The order of the block is kept; the tests count ATTDEF tags from the front and find the
        // file name's text from the back.
        std::vector<const model::Entity*> out;
        for (auto name : model_.drawing().block_members(block))
            out.push_back(model_.drawing().entity(name));
        return out;
    }

    void expect_put_back() {
        EXPECT_EQ(model_.variables().integer("BLIPMODE"), 1);
        EXPECT_EQ(model_.variables().integer("HIGHLIGHT"), 1);
        // Depth 0 means that every undo group the program began was also ended, on the error paths
        // too.
        EXPECT_EQ(model_.undo_depth(), 0);
    }

    // As a member it is built before the constructor's body, which already passes its path to the
    // model.
    quill::testing::TempDir dir_;
};

// A figure of `lines` lines of 40 characters after its "%!" and box lines.
std::string figure_text(int lines, const std::string& box = "0 0 200 100") {
    std::string text = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: " + box + "\n";
    // Each line is 39 letters and a newline, and the letter changes from line to line, a to z and
    // round again, so neighbouring lines differ.
    for (int i = 0; i < lines; ++i) text += std::string(39, 'a' + i % 26) + "\n";
    return text;
}

TEST_F(PsinTest, TheFigureIsAFrameBlockOfAttdefsInsertedAtUnitHeightAndPlaced) {
    // Large enough to need several ATTDEFs: at 64 a line the 1000 lines count 64000 against a
    // limit of 12000 each.
    dir_.write("big.eps", figure_text(1000));
    model_.variables().update("PSQUALITY", std::int32_t{0});
    answer(std::string("big"));  // ".eps" is appended
    answer(model::Point{5, 6, 0});
    answer(2.0);
    run(kPsIn);

    const model::Entity* insert = last_insert();
    ASSERT_NE(insert, nullptr);
    // The box is 100 high, so unit height means a scale of 0.01, and the answer 2.0 doubles it to
    // 0.02.
    EXPECT_DOUBLE_EQ(*model::as_real(model::find_group(insert->data, 41)->value), 0.02)
        << "1/100 scaled by 2";
    ASSERT_EQ(insert->xdata.size(), 1u);
    // The four 1071 groups are the bounding box as the file gives it, 0 0 200 100.
    const model::GroupList expected_xdata = {
        {1002, std::string("{")},  {1000, std::string("PSINS")}, {1070, std::int32_t{2}},
        {1071, std::int32_t{0}},   {1071, std::int32_t{0}},      {1071, std::int32_t{200}},
        {1071, std::int32_t{100}}, {1002, std::string("}")}};
    EXPECT_EQ(insert->xdata[0].groups, expected_xdata);

    const auto block = members(model::group_text(insert->data, 2));
    ASSERT_FALSE(block.empty());
    std::vector<std::string> lines;
    int attdefs = 0;
    for (const model::Entity* member : block) {
        if (member->type() != "ATTDEF") continue;
        ++attdefs;
        // The tags number the ATTDEFs from 1 in block order, so the program can be put together
        // again in sequence.
        EXPECT_EQ(model::group_text(member->data, 2), std::to_string(attdefs));
        const model::GroupList& data = member->xdata.at(0).groups;
        ASSERT_GE(data.size(), 4u);
        EXPECT_EQ(data[1].value, model::GroupValue{std::string("PSPROG")});
        std::size_t span = 0;
        for (std::size_t k = 2; k + 2 < data.size(); ++k) {
            const std::string line = std::get<std::string>(data[k].value);
            // Every line counts its length plus 25. A line of 39 counts 64, so 187 of them (11968)
            // fit in one ATTDEF and one more (12032) would not.
            span += line.size() + 25;
            lines.push_back(line);
        }
        EXPECT_LE(span, 12000u);
        EXPECT_EQ(data[data.size() - 2].code, 1070);
    }
    EXPECT_GT(attdefs, 3);
    ASSERT_EQ(lines.size(), 1002u) << "every line of the file, the first one included";
    EXPECT_EQ(lines[0], "%!PS-Adobe-3.0 EPSF-3.0");
    int ends = 0;
    for (const model::Entity* member : block) {
        if (member->type() != "ATTDEF") continue;
        const auto& data = member->xdata.at(0).groups;
        // The second group from the end is the 1070 that tells whether more of the program
        // follows.
        ends += data[data.size() - 2].value == model::GroupValue{std::int32_t{0}};
    }
    EXPECT_EQ(ends, 1) << "only the last ATTDEF ends with 1070 0";
    EXPECT_EQ(block[block.size() - 2]->type(), "TEXT");
    // The text shows the name with the extension added, though the answer was only "big".
    EXPECT_EQ(model::group_text(block[block.size() - 2]->data, 1), "big.eps");

    const auto commands = host_commands();
    // Layer 0 is not locked here, so no LAYER command surrounds the two placements.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].front(), "\"_MOVE\"");
    EXPECT_EQ(commands[0].back(), "5,6,0") << "the pause took the answer";
    EXPECT_EQ(commands[1].front(), "\"_SCALE\"");
    expect_put_back();
}

TEST_F(PsinTest, ALockedLayerIsUnlockedForThePlacementAndLockedAgainWhenItIsCancelled) {
    dir_.write("box.eps", figure_text(3));
    model_.variables().update("PSQUALITY", std::int32_t{0});
    model_.tables().put("LAYER", {{2, std::string("0")}, {70, std::int32_t{4}}});
    answer(std::string("box.eps"));
    // Nothing is queued for the scale: the cancelled drag has to end the call before that
    // question.
    model_.add_answer(PromptAnswer::cancel());  // the MOVE's drag
    run(kPsIn);

    const auto commands = host_commands();
    // The order matters: the layer is locked again before the insertion is undone, and no SCALE is
    // sent after the cancelled MOVE.
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0],
              (std::vector<std::string>{"\"_LAYER\"", "\"_UNLOCK\"", "\"0\"", "\"\""}));
    EXPECT_EQ(commands[1].front(), "\"_MOVE\"");
    EXPECT_EQ(commands[2], (std::vector<std::string>{"\"_LAYER\"", "\"_LOCK\"", "\"0\"", "\"\""}));
    EXPECT_EQ(commands[3], std::vector<std::string>{"\"_U\""}) << "the insertion is undone";
    // Besides the commands sent, the layer's record itself must show the lock flag again.
    const auto flags = model::find_group(model_.tables().find("LAYER", "0")->data, 70);
    EXPECT_EQ(flags->value, model::GroupValue{std::int32_t{4}});
    expect_put_back();
}

TEST_F(PsinTest, ArgumentsPlaceTheFigureAndABadOneEndsIt) {
    // The lower corner is not the origin, so the height has to be the difference 70 - 20 = 50.
    // That gives 1/50 = 0.02, and the scale argument 4 makes it 0.08.
    dir_.write("box.eps", figure_text(3, "10 20 110 70"));
    model_.variables().update("PSQUALITY", std::int32_t{0});
    const HostValue file = HostValue::make_string("box");
    // No answers are queued, so all three values must come from the arguments.
    run(kPsIn, {file, HostValue::make_point(1, 2, 0), HostValue::make_real(4)});
    const model::Entity* insert = last_insert();
    ASSERT_NE(insert, nullptr);
    EXPECT_DOUBLE_EQ(*model::as_real(model::find_group(insert->data, 43)->value), 0.08);
    const auto commands = host_commands();
    ASSERT_EQ(commands.size(), 2u);
    // The second word names the inserted entity and differs between runs, so it is taken from the
    // command itself; the base point 1,2,0 keeps the figure where the arguments put it.
    EXPECT_EQ(commands[1], (std::vector<std::string>{"\"_SCALE\"", commands[1][1], "\"\"", "1,2,0",
                                                     "\"_R\"", "\"\"", "4"}));
    // A successful call with arguments returns the new entity, where a failed one returns nil.
    EXPECT_EQ(session_.results().back().at(0).type, RV_ENTITY);
    expect_put_back();
}

TEST_F(PsinTest, AWrongArgumentForThePointEndsWithItsMessageAndUndoes) {
    dir_.write("box.eps", figure_text(3));
    model_.variables().update("PSQUALITY", std::int32_t{0});
    // The point is checked after the block has been inserted, which is why the last command has to
    // be "_U".
    run(kPsIn, {HostValue::make_string("box"), HostValue::make_string("here")});
    EXPECT_TRUE(printed("Not an insertion point."));
    EXPECT_EQ(host_commands().back(), std::vector<std::string>{"\"_U\""});
    // An empty list is how the session records nil.
    EXPECT_EQ(session_.results().back(), HostList{});
    expect_put_back();
}

TEST_F(PsinTest, FilesThatGiveNoFigure) {
    dir_.write("plain.eps", "%%BoundingBox: 0 0 1 1\n");
    dir_.write("nobox.eps", "%!PS\nshowpage\n");
    model_.variables().update("PSQUALITY", std::int32_t{0});
    // Each of the three calls takes one name. They share a single load, so a refused file must
    // leave the program able to serve the next call.
    for (const char* name : {"plain.eps", "nobox.eps", "missing"}) answer(std::string(name));
    session_.add_action(HostAction::load());
    for (int k = 0; k < 3; ++k) call(kPsIn, {});
    session_.add_action(HostAction::unload());
    run_program();
    EXPECT_TRUE(printed("not an Encapsulated PostScript file"));
    EXPECT_TRUE(printed("has no bounding box"));
    EXPECT_TRUE(printed("and the figure has no extents"));
    // The extension is added before the search, so the message names missing.eps.
    EXPECT_TRUE(printed("File missing.eps not found."));
    EXPECT_TRUE(model_.drawing().main_list().empty()) << "nothing inserted";
    expect_put_back();
}

TEST_F(PsinTest, TheFileDialogAndThePromptHandOverToEachOther) {
    const std::string path = dir_.write("box.eps", figure_text(3));
    model_.variables().update("PSQUALITY", std::int32_t{0});
    // This replaces the 0 the fixture set, so the import starts with the dialog.
    model_.variables().update("FILEDIA", std::int32_t{1});
    answer(std::int32_t{1});   // the dialog: the user will type the name
    answer(std::string("~"));  // the prompt: back to the dialog
    answer(path);              // the dialog's file
    answer(model::Point{0, 0, 0});
    answer(1.0);
    run(kPsIn);
    ASSERT_NE(last_insert(), nullptr);
    // All five answers are used up: three for the file, then the point and the scale.
    EXPECT_EQ(model_.answers_left(), 0u);
    const auto block = members(model::group_text(last_insert()->data, 2));
    ASSERT_GE(block.size(), 2u);
    // A file from the dialog is shown by its full path, whereas a typed name is shown as typed,
    // with its extension.
    EXPECT_EQ(model::group_text(block[block.size() - 2]->data, 1), path)
        << "the frame shows the dialog's file";
}

TEST_F(PsinTest, DragModeIsZeroOrOne) {
    // The first call, without arguments, takes both answers: 2 is refused and the question comes
    // again.
    answer(std::int32_t{2});
    answer(std::int32_t{1});
    session_.add_action(HostAction::load());
    call(kPsDrag, {});
    // As an argument 0 sets the mode and returns the 1 the first call left; the next call's 2 is
    // not asked again but ends with nil.
    call(kPsDrag, {HostValue::make_short(0)});
    call(kPsDrag, {HostValue::make_short(2)});
    session_.add_action(HostAction::unload());
    run_program();
    EXPECT_TRUE(printed("The drag mode is 0 or 1."));
    EXPECT_EQ(model_.answers_left(), 0u) << "asked again after 2";
    const auto& results = session_.results();
    // Keeps size() - 2 below from underflowing.
    ASSERT_GE(results.size(), 2u);
    EXPECT_EQ(results[results.size() - 2], HostList{HostValue::make_short(1)})
        << "the previous mode";
    EXPECT_EQ(results.back(), HostList{}) << "nil for 2";
}

}  // namespace
}  // namespace tavrel::testing
