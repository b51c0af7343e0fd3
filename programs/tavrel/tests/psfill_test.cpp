// C:PSFILL against the host model with a fill-pattern file on the search path: the fill data
// stored, asked again and removed; the list of the patterns; the definitions and entities that
// are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "programs/tavrel/psin.h"
#include "programs/tavrel/tests/tavrel_host.h"
#include "standins/host/quillhost/host_groups.h"
#include "testing/temp_dir.h"

namespace tavrel::testing {
namespace {

namespace model = quillhost::model;
using model::PromptAnswer;
using quillhost::HostAction;
using quillhost::HostList;
using quillhost::HostValue;

// The function code of C:PSFILL, which is its row in the table of names that the load test checks.
constexpr int kPsFill = 9;

// Patterns before the section, after a "*FILL" line with a blank after it and after the
// section's end are not in it; ODD, NOBLANK and HATCH are malformed.
const std::string kFillPatterns =
    "%!PS fill patterns\n"
    "%@FILL\n"
    "/Early e %EARLY,0\n"
    "*FILL \n"
    "%@FILL\n"
    "/Spaced s %SPACED,0\n"
    "*fill\n"
    "%@FILL\n"
    "/Bricks { bricks } def %Bricks,2,width=3, gap=0.5\n"
    "% a comment\n"
    "%@fill\n"
    "/Solid { fill } def %Solid,0\n"
    "%@FILL\n"
    "/Odd%ODD,0 text\n"
    "%@FILL\n"
    "/NoBlank%NOBLANK,0\n"
    "%@FILL\n"
    "/Hatch { h } def %Hatch,1,angle,45\n"
    "%@FILL\n"
    "/Wide w %" +
    std::string(39, 'W') +
    ",0\n"
    "%@FILL\n"
    "/Zed z %Z,0\n"
    "*END\n"
    "%@FILL\n"
    "/Late l %LATE,0\n";

// Common ground for the fill tests: builds polylines in the model drawing, queues the calls with
// their answers, and reads back the stored figure data, prompts and commands. A test writes the
// pattern file itself, so that leaving it out is a case of its own.
class PsfillTest : public TavrelTest {
  protected:
    // dir_ is declared last but already exists here, because all members are constructed before
    // the constructor's body runs. The temporary folder is the whole support path, so no other
    // pattern file can be found.
    PsfillTest() { model_.set_support_path({dir_.path()}); }

    // A closed polyline of four vertices; `flags` 8 makes it 3-D.
    model::EntityRef polyline(std::int32_t flags = 1) {
        return polyline_of(
            {{0, std::string("POLYLINE")}, {66, std::int32_t{1}}, {70, std::int32_t{flags}}});
    }

    // The header must come first, then the vertices, then the SEQEND that closes the sequence;
    // group 66 in the header announces that vertices follow.
    model::EntityRef polyline_of(const model::GroupList& header) {
        model_.make_entity(header);
        for (const model::Point& corner : {model::Point{0, 0, 0}, model::Point{4, 0, 0},
                                           model::Point{4, 3, 0}, model::Point{0, 3, 0}}) {
            model_.make_entity({{0, std::string("VERTEX")}, {10, corner}});
        }
        model_.make_entity({{0, std::string("SEQEND")}});
        const auto& entities = model_.drawing().main_list();
        // Searches from the end for the newest POLYLINE, because the last entity in the list need
        // not be the header just made.
        return *std::find_if(entities.rbegin(), entities.rend(), [this](model::EntityRef name) {
            return model_.drawing().entity(name)->type() == "POLYLINE";
        });
    }

    // A closed polyline that carries `fill` as its figure data.
    model::EntityRef filled_polyline(const model::GroupList& fill) {
        // The application's name is registered before the entity refers to it in its extended
        // data.
        model_.tables().put("APPID", {{2, std::string(kPsApplication)}, {70, std::int32_t{0}}});
        // The order matters: the entity's own groups, then the -3 marker that opens the extended
        // data, then the application's name, and after it the groups of `fill`.
        model::GroupList data = {{0, std::string("POLYLINE")},
                                 {66, std::int32_t{1}},
                                 {70, std::int32_t{1}},
                                 {-3, std::monostate{}},
                                 {1001, std::string(kPsApplication)}};
        data.insert(data.end(), fill.begin(), fill.end());
        return polyline_of(data);
    }

    bool prompted(const std::string& part) const {
        return std::any_of(
            model_.output().begin(), model_.output().end(),
            [&](const std::string& text) { return text.find(part) != std::string::npos; });
    }

    void answer(model::GroupValue value) { model_.add_answer(PromptAnswer::of(std::move(value))); }

    // One C:PSFILL per entry of `answers`, each list the answers of one call.
    void run_fills(const model::EntityRef& entity,
                   const std::vector<std::vector<PromptAnswer>>& calls) {
        // Each call takes its entity first and then its own answers, all from one queue in the
        // model. A call that asks less than expected leaves answers to the next call, which is why
        // several tests check answers_left.
        session_.add_action(HostAction::load());
        for (const auto& answers : calls) {
            answer(entity);
            for (const PromptAnswer& given : answers) model_.add_answer(given);
            call(kPsFill, {});
        }
        session_.add_action(HostAction::unload());
        run_program();
    }

    // The entity must exist in the drawing. The pointer leads into the drawing's own data and is
    // null both when the application has no entry and when its entry is empty, so a removed fill
    // counts as none either way.
    const model::GroupList* fill_of(const model::EntityRef& entity) const {
        const model::Entity* found = model_.drawing().entity(entity);
        for (const auto& app : found->xdata) {
            if (app.application == kPsApplication && !app.groups.empty()) return &app.groups;
        }
        return nullptr;
    }

    // The quotes belong to the word as the command was sent, so the comparison includes them.
    bool sent_undo() const {
        return std::any_of(model_.commands().begin(), model_.commands().end(),
                           [](const auto& command) { return command.words.front() == "\"_U\""; });
    }

    quill::testing::TempDir dir_;
};

PromptAnswer text(const char* answer) {
    return PromptAnswer::of(std::string(answer));
}

// The layout of a stored fill: an opening brace, the PSFILL tag, the pattern's name, the
// parameters, and a closing brace. Each parameter is two groups, its name as 1000 and its value as
// 1070 for an integer or 1040 for a real. A pattern without parameters is just the four fixed
// groups.
model::GroupList fill_data(const char* procedure, const model::GroupList& parameters) {
    model::GroupList data = {
        {1002, std::string("{")}, {1000, std::string("PSFILL")}, {1000, std::string(procedure)}};
    data.insert(data.end(), parameters.begin(), parameters.end());
    data.push_back({1002, std::string("}")});
    return data;
}

TEST_F(PsfillTest, TheParametersAreAskedWithTheDefinitionsDefaults) {
    dir_.write("qmrk.psf", kFillPatterns);
    const model::EntityRef entity = polyline();
    // The name is typed in small letters but stored as the file spells it. The 7 replaces the
    // default of 3, and the empty answer accepts 0.5. The form of the default sets the type:
    // width=3 is stored as an integer and gap=0.5 as a real.
    run_fills(entity, {{text("bricks"), PromptAnswer::of(std::int32_t{7}), PromptAnswer::empty()}});
    ASSERT_NE(fill_of(entity), nullptr);
    EXPECT_EQ(*fill_of(entity), fill_data("Bricks", {{1000, std::string("width")},
                                                     {1070, std::int32_t{7}},
                                                     {1000, std::string("gap")},
                                                     {1040, 0.5}}));
    EXPECT_TRUE(prompted("\nwidth <3>: "));
    EXPECT_TRUE(prompted("\ngap <0.5000>: ")) << "a real default as the host formats it (LUPREC 4)";
    EXPECT_FALSE(sent_undo());
}

TEST_F(PsfillTest, AnEmptyAnswerKeepsThePatternAndOffersTheStoredValues) {
    dir_.write("qmrk.psf", kFillPatterns);
    const model::EntityRef entity =
        filled_polyline(fill_data("*Bricks", {{1000, std::string("WIDTH")},
                                              {1070, std::int32_t{9}},
                                              {1000, std::string("gap")},
                                              {1040, 2.0}}));
    // The first empty answer keeps the pattern and the second keeps the stored width of 9, not the
    // definition's 3. Only gap changes, from 2.0 to 0.25.
    run_fills(entity, {{text(""), PromptAnswer::empty(), PromptAnswer::of(0.25)}});
    EXPECT_TRUE(printed("The current fill pattern is *Bricks."));
    EXPECT_TRUE(prompted("<*Bricks>: "));
    EXPECT_TRUE(prompted("\nwidth <9>: ")) << "names compared ignoring case";
    EXPECT_TRUE(prompted("\ngap <2.0000>: "));
    // The parameter stored as WIDTH is written back as width, the spelling in the pattern file.
    EXPECT_EQ(*fill_of(entity), fill_data("*Bricks", {{1000, std::string("width")},
                                                      {1070, std::int32_t{9}},
                                                      {1000, std::string("gap")},
                                                      {1040, 0.25}}));
}

TEST_F(PsfillTest, AStarStandsForTheSlashAndACountOfZeroStoresTheNameOnly) {
    dir_.write("qmrk.psf", kFillPatterns);
    const model::EntityRef entity = polyline();
    run_fills(entity, {{text("*SOLID")}});
    ASSERT_NE(fill_of(entity), nullptr);
    // The star typed by the user stays part of the stored name, while the letters after it follow
    // the file's spelling.
    EXPECT_EQ(*fill_of(entity), fill_data("*Solid", {}));
}

// No pattern file is written here, so removing a fill must work without one.
TEST_F(PsfillTest, ADotRemovesTheFill) {
    const model::EntityRef entity = filled_polyline(fill_data("Solid", {}));
    run_fills(entity, {{text(".")}});
    EXPECT_EQ(fill_of(entity), nullptr);
    EXPECT_FALSE(sent_undo());
}

TEST_F(PsfillTest, TheListShowsThePatternsOfTheSectionAndAsksAgain) {
    dir_.write("qmrk.psf", kFillPatterns);
    const model::EntityRef entity = polyline();
    run_fills(entity, {{text("?"), text("solid")}});
    // The names take 7 + 6 + 4 + 8 + 6 columns with their blanks, 31 in all, and the 39 W's fill
    // the row to exactly 70. Malformed definitions are listed too, while EARLY, SPACED and LATE
    // are missing because they lie outside the section.
    const std::string first_row = "BRICKS SOLID ODD NOBLANK HATCH " + std::string(39, 'W') + "\n";
    ASSERT_EQ(first_row.size(), 71u) << "70 characters and the new line";
    EXPECT_EQ(session_.printed(), (std::vector<std::string>{first_row, "Z\n"}))
        << "a name past column 70 starts a new line";
    EXPECT_EQ(model_.answers_left(), 0u) << "asked again";
    ASSERT_NE(fill_of(entity), nullptr);
    EXPECT_EQ(*fill_of(entity), fill_data("Solid", {}));
}

TEST_F(PsfillTest, CalledWithArgumentsItAnswersWhetherTheFillWasStored) {
    dir_.write("qmrk.psf", kFillPatterns);
    const model::EntityRef entity = polyline();
    const HostValue name = quillhost::entity_value(entity);
    session_.add_action(HostAction::load());
    // Entity and pattern are given as arguments, so no answers are queued for this test.
    call(kPsFill, {name, HostValue::make_string("solid")});
    call(kPsFill, {name, HostValue::make_string("nosuch")});
    session_.add_action(HostAction::unload());
    run_program();
    const auto& results = session_.results();
    // The two calls' answers, then the unload's.
    ASSERT_GE(results.size(), 3u);
    // Counted from the end, because the unload's answer comes last and the load may have put
    // others in front.
    EXPECT_EQ(results[results.size() - 3], HostList{HostValue::make_marker(RV_TRUE)});
    EXPECT_EQ(results[results.size() - 2], HostList{}) << "nil for a pattern not found";
    ASSERT_NE(fill_of(entity), nullptr);
    // The failed second call must leave the fill of the first untouched.
    EXPECT_EQ(*fill_of(entity), fill_data("Solid", {}));
}

// What the command refuses or abandons: the message printed (none: nothing printed at all),
// and nothing stored.
struct RefusedFill {
    // Becomes part of the test's name, so it must be unique among the cases and made of letters,
    // digits and underscores only, as GoogleTest requires.
    const char* label;
    std::int32_t flags;  // of the polyline; -1: a LINE
    bool file;
    std::vector<PromptAnswer> answers;
    const char* message;  // null: abandoned silently
    bool undone;          // the command failed and undid its work
};

class PsfillRefusals : public PsfillTest, public ::testing::WithParamInterface<RefusedFill> {};

TEST_P(PsfillRefusals, NothingIsStored) {
    const RefusedFill& refused = GetParam();
    if (refused.file) dir_.write("qmrk.psf", kFillPatterns);
    model::EntityRef entity;
    // A LINE is a single entity with nothing after it, so the last one in the list is the right
    // one here, unlike for a polyline.
    if (refused.flags < 0) {
        model_.make_entity(
            {{0, std::string("LINE")}, {10, model::Point{0, 0, 0}}, {11, model::Point{1, 1, 0}}});
        entity = model_.drawing().main_list().back();
    } else {
        entity = polyline(refused.flags);
    }
    run_fills(entity, {refused.answers});
    EXPECT_EQ(fill_of(entity), nullptr);
    if (refused.message != nullptr) {
        EXPECT_TRUE(printed(refused.message));
    } else {
        // The whole printed output must be empty, so a silent case fails on any message at all.
        EXPECT_EQ(session_.printed(), std::vector<std::string>{});
    }
    // Shows that the command got as far as the case says: the LINE and the 3-D polyline are
    // refused straight after the selection, so they have no answers, while the listing of a
    // missing file must ask again and take the dot.
    EXPECT_EQ(model_.answers_left(), 0u);
    EXPECT_EQ(sent_undo(), refused.undone);
}

// Malformed definitions and a cancelled parameter end silently and without undo, while an unknown
// pattern, a wrong entity or a missing file prints its message and undoes. The exception is the
// missing file met through "?": it prints the message but goes on asking, and the dot then ends
// the command normally. SPACED is unknown because "*FILL " with a blank after it does not open the
// section.
INSTANTIATE_TEST_SUITE_P(
    Cases, PsfillRefusals,
    ::testing::Values(
        RefusedFill{"percent_inside_the_name", 1, true, {text("odd")}, nullptr, false},
        RefusedFill{"no_blank_after_the_name", 1, true, {text("noblank")}, nullptr, false},
        RefusedFill{"comma_before_equals", 1, true, {text("hatch")}, nullptr, false},
        RefusedFill{"cancelled_parameter",
                    1,
                    true,
                    {text("bricks"), PromptAnswer::cancel()},
                    nullptr,
                    false},
        RefusedFill{"section_needs_a_bare_keyword",
                    1,
                    true,
                    {text("spaced")},
                    "No fill pattern SPACED.",
                    true},
        RefusedFill{"after_the_section", 1, true, {text("late")}, "No fill pattern LATE.", true},
        RefusedFill{"three_d_polyline", 8, true, {}, "That is not a 2D polyline.", true},
        RefusedFill{"line", -1, true, {}, "That is not a 2D polyline.", true},
        RefusedFill{
            "missing_file", 1, false, {text("solid")}, "Fill file qmrk.psf not found.", true},
        RefusedFill{"missing_file_listed",
                    1,
                    false,
                    {text("?"), text(".")},
                    "Fill file qmrk.psf not found.",
                    false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tavrel::testing
