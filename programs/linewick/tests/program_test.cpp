// The program against the host model in one process: linewick's main runs on the test's thread
// behind the link, served by a host session whose answers come from the model. The load's
// set-up of the construction layer, the menu, and CNLINE by every option with scripted picks and
// input events; each LINE written back is checked against the closed form computed here.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "programs/linewick/cnl_echo.h"
#include "programs/linewick/tests/linewick_host.h"

namespace linewick::host_testing {
namespace {

// Drives the program from start to end and then judges it by what it left in the model: layers,
// lines, printed texts, CMDECHO and the undo depth. The program runs to its end inside
// run_program, so drawing, variables and answers must be in place before that call, and the checks
// come after it. Answers form one queue that the prompts use up in order, which lets a count of
// leftover answers show how much was asked. Most CNLINE options are rows of one table: a row's
// script adds its entities and returns its answers, and a single parameterised test runs the
// command and compares the lines.
TEST_F(LinewickTest, TheLoadDefinesTheNamesAndMakesTheConstructionLayer) {
    // Starts from 0 so that the 1 read after the run can only come from the program.
    model_.variables().update("HANDLES", std::int32_t{0});
    session_.add_action(HostAction::load());
    run_program();
    const auto& functions = session_.functions();
    // The codes do not follow the table's index: entry 1 carries code 12 and entry 23 carries code
    // 23. A test that calls a command needs the code, not the position.
    ASSERT_EQ(functions.size(), 24u);
    EXPECT_EQ(functions[0].name, "C:CNLINE");
    EXPECT_EQ(functions[1].name, "C:KLINE");
    EXPECT_EQ(functions[1].code, 12);
    EXPECT_EQ(functions[23].name, "KMENU");
    EXPECT_EQ(functions[23].code, 23);

    const auto* layer = model_.tables().find("LAYER", "CN_0");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(quillhost::model::find_group(layer->data, 62)->integer(), 1);
    // The fixture's constructor set the support path, which is where the linetype's file is found;
    // the next test empties that path and gets CONTINUOUS instead.
    EXPECT_EQ(quillhost::model::group_text(layer->data, 6), "CONSTRUCTION");
    EXPECT_NE(model_.tables().find("APPID", "DAZ_ERE"), nullptr);
    EXPECT_EQ(model_.variables().integer("HANDLES"), 1) << "handles switched on";
    EXPECT_EQ(cmdecho(), 1);
    EXPECT_EQ(model_.undo_depth(), 0);
}

TEST_F(LinewickTest, WithoutTheLinetypeFileTheLayerStaysContinuous) {
    // Replaces the path set by the constructor, so it has to come before the load runs.
    model_.set_support_path({});
    session_.add_action(HostAction::load());
    run_program();
    // A missing linetype file is reported but does not end the load: the layer must still be made,
    // with the fallback linetype.
    EXPECT_TRUE(printed("was not found in qmrk.lin"));
    EXPECT_TRUE(printed("linetype CONTINUOUS"));
    const auto* layer = model_.tables().find("LAYER", "CN_0");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(quillhost::model::group_text(layer->data, 6), "CONTINUOUS");
}

TEST_F(LinewickTest, ALayerWithConstructionEntitiesIsLeftAloneAndOneWithForeignOnesEndsTheProgram) {
    model_.register_application("DAZ_ERE");
    // Colour 5 differs from the colour 1 that the load gives a layer it makes itself, so a 5 read
    // back proves that the layer was not set up anew.
    model_.tables().put(
        "LAYER", {{2, std::string("CN_0")}, {62, std::int32_t{5}}, {6, std::string("CONTINUOUS")}});
    // This LINE has no extended data and so is foreign to the layer. Together with the
    // construction LINE below it makes a mixed layer, and one construction entity is enough for
    // the load to accept it.
    add_line({0, 0, 0}, {1, 1, 0}, "CN_0");
    {
        // Group 1001 names the application and 1010 holds the normal; this extended data is what
        // marks the LINE as a construction entity, not its layer.
        GroupList data = {{0, std::string("LINE")}, {8, std::string("CN_0")},
                          {10, Point{0, 0, 0}},     {11, Point{2, 2, 0}},
                          {-3, std::int32_t{0}},    {1001, std::string("DAZ_ERE")},
                          {1010, Point{0, 0, 1}}};
        add(data);
    }
    session_.add_action(HostAction::load());
    run_program();
    EXPECT_FALSE(printed("holds entities that are not construction entities"));
    EXPECT_EQ(
        quillhost::model::find_group(model_.tables().find("LAYER", "CN_0")->data, 62)->integer(), 5)
        << "left alone";
}

TEST_F(LinewickTest, ADefaultLayerWithOrdinaryEntitiesOnlyEndsTheProgram) {
    // The only entity on CN_0 is an ordinary one, so nothing marks the layer as the program's own,
    // unlike the mixed layer of the test before.
    add_line({0, 0, 0}, {1, 1, 0}, "CN_0");
    session_.add_action(HostAction::load());
    call(kCnline);
    EXPECT_EQ(run_program(), 1);
    EXPECT_TRUE(printed("Layer CN_0 holds entities that are not construction entities."));
    EXPECT_TRUE(printed("Rename that layer"));
    // The echo must be given back on this early way out too, not just after a finished command.
    EXPECT_EQ(cmdecho(), 1);
}

TEST_F(LinewickTest, HorizontalLinesRepeatUntilAKeyWithTheBandsTakenOff) {
    // The two picks give y = 3 and y = 7; the tracking events only move the band. The key ends the
    // repeating option, and the empty answer then leaves the option prompt.
    run_command({word("Hor"), track(2, 2), track(3, 3), pick_event(3, 3), track(1, 7),
                 pick_event(1, 7), key(), PromptAnswer::empty()});
    // Only the y of each point matters here, since the direction is (1, 0): any point of the line
    // would do as its anchor.
    expect_lines({{{0, 3, 0}, {1, 0, 0}}, {{0, 7, 0}, {1, 0, 0}}});
    expect_bands_in_pairs();
    EXPECT_EQ(cmdecho(), 1);
    EXPECT_EQ(model_.undo_depth(), 0);
}

TEST_F(LinewickTest, TheMenuRunsCommandsUntilAnUnknownKeywordAndEveryNameRunsItsHandler) {
    session_.add_action(HostAction::load());
    // Each round takes five answers: Line at the menu, Cross, the point, an empty answer to end
    // the crosses and another to leave CNLINE for the menu. Bogus, as the eleventh answer, ends
    // the menu.
    for (const PromptAnswer& answer :
         {word("Line"), word("Cross"), at(3, 4), PromptAnswer::empty(), PromptAnswer::empty(),
          word("Line"), word("Cross"), at(7, 2), PromptAnswer::empty(), PromptAnswer::empty(),
          word("Bogus")}) {
        model_.add_answer(answer);
    }
    call(kDazere);
    // Code 12 is the one the first test finds on C:KLINE. These two calls run after the menu has
    // ended, so they take the answers queued behind Bogus.
    for (int code : {kCnlineFunction, kCnline + 12}) {
        call(code);
    }
    // The function form and the localised command each make one cross.
    for (double x : {1.0, 9.0}) {
        model_.add_answer(word("Cross"));
        // One number serves for both coordinates, so the crosses stand at (1, 1) and (9, 9), clear
        // of the ones made through the menu.
        model_.add_answer(at(x, x));
        model_.add_answer(PromptAnswer::empty());
        model_.add_answer(PromptAnswer::empty());
    }
    run_program();
    // A cross gives its horizontal line first and its vertical one second. expect_lines compares
    // by position, so the order of this list is part of the check.
    expect_lines({{{3, 4, 0}, {1, 0, 0}},
                  {{3, 4, 0}, {0, 1, 0}},
                  {{7, 2, 0}, {1, 0, 0}},
                  {{7, 2, 0}, {0, 1, 0}},
                  {{1, 1, 0}, {1, 0, 0}},
                  {{1, 1, 0}, {0, 1, 0}},
                  {{9, 9, 0}, {1, 0, 0}},
                  {{9, 9, 0}, {0, 1, 0}}});
    EXPECT_EQ(cmdecho(), 1);
    // The menu uses 11 answers and the two direct calls 4 each, 19 in all. A leftover would mean
    // that a command ended early and the lines matched by luck.
    EXPECT_EQ(model_.answers_left(), 0u);
}

TEST_F(LinewickTest, AUcsOutOfTheWorldPlaneStopsTheCommandAndAFrozenLayerIsThawed) {
    // Turning about one of the axes in the plane tilts the XY plane itself; a turn about Z would
    // have left it in the world plane.
    model_.set_ucs(quillhost::model::Frame::world().rotated(0, 0.5), "", false);
    // One answer is queued on purpose: if it is still there after the run, the command stopped
    // before its first prompt.
    model_.add_answer(word("Cross"));
    run_command({});
    EXPECT_TRUE(printed("The UCS does not lie in the world XY plane"));
    EXPECT_EQ(model_.answers_left(), 1u) << "nothing asked";
    EXPECT_TRUE(construction_lines().empty());
}

TEST_F(LinewickTest, AFrozenConstructionLayerIsThawedAndSwitchedOn) {
    // A negative colour means off and flag 1 means frozen, so this layer is hidden in both ways
    // and the command has to undo both.
    model_.tables().put("LAYER", {{2, std::string("CN_0")},
                                  {62, std::int32_t{-1}},
                                  {70, std::int32_t{1}},
                                  {6, std::string("CONTINUOUS")}});
    run_command({word("Cross"), at(5, 5), PromptAnswer::empty()});
    EXPECT_TRUE(printed("The construction layer CN_0 was off or frozen and is shown again."));
    const GroupList& layer = model_.tables().find("LAYER", "CN_0")->data;
    // Switching on only turns the sign, from -1 to 1, and thawing clears the flag, from 1 to 0.
    EXPECT_EQ(quillhost::model::find_group(layer, 62)->integer(), 1);
    EXPECT_EQ(quillhost::model::find_group(layer, 70)->integer(), 0);
    EXPECT_EQ(construction_lines().size(), 2u);
    EXPECT_EQ(cmdecho(), 1);
}

// CMDECHO as read inside two nested echo-off brackets, after the inner restore.
int echo_after_inner_restore = -1;

// Runs in place of cnl_main to nest the brackets directly. The inner restore must not switch the
// echo on, because the outer bracket is still open; the outer one must bring back the value from
// before both.
int nested_echo_main(int argc, char** argv) {
    qel_init(argc, argv);
    cnl_echo_off();
    cnl_echo_off();
    cnl_echo_restore();
    QelItem value{};
    qel_getvar("CMDECHO", &value);
    // The global starts at -1, which is neither echo state, so a run that never gets this far
    // fails the check for 0.
    echo_after_inner_restore = value.value.int16;
    cnl_echo_restore();
    qel_exit(1);
}

// Built on ProgramHost directly because LinewickTest fixes cnl_main as the program to run.
class EchoBracketTest : public ::testing::Test, public qlk::testing::ProgramHost {
  protected:
    EchoBracketTest() : ProgramHost(nested_echo_main, "linewick") {}
};

TEST_F(EchoBracketTest, NestedBracketsGiveTheOuterValueBackAtTheOuterRestore) {
    // No load or call is queued: nested_echo_main goes straight through its brackets and exits.
    run_program();
    EXPECT_EQ(echo_after_inner_restore, 0) << "the outer bracket still holds the echo off";
    EXPECT_EQ(model_.variables().integer("CMDECHO"), 1);
}

// One CNLINE run: the drawing it starts from and its answers, and the lines it must make.
struct OptionCase {
    const char* what;
    // A plain function pointer, so the lambdas of the table cannot capture anything. The script
    // runs inside the test, once the model exists, and can therefore add entities and put their
    // references into the answers.
    std::vector<PromptAnswer> (*script)(LinewickTest& test);
    // The full list of construction lines on CN_0 after the run, including one the script drew
    // itself. An empty list demands that no line was made.
    std::vector<ExpectedLine> lines;
    const char* message = nullptr;  // a text that must have been printed
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of OptionCase;
// without it a failing case would be shown as raw bytes.
void PrintTo(const OptionCase& c, std::ostream* out) {
    *out << c.what;
}

// The scripts are lambdas outside the class, so they reach the drawing through these public
// methods. They receive a LinewickTest and cast it down, which holds because the one caller passes
// a CnlineOptionTest.
class CnlineOptionTest : public LinewickTest, public ::testing::WithParamInterface<OptionCase> {
  public:
    EntityRef line(Point a, Point b) { return add_line(a, b); }
    EntityRef circle(Point centre, double radius) { return add_circle(centre, radius); }
    EntityRef entity(GroupList data) { return add(std::move(data)); }
    void register_application() { model_.register_application("DAZ_ERE"); }
};

TEST_P(CnlineOptionTest, MakesTheLinesOfTheClosedForm) {
    const OptionCase& c = GetParam();
    // The script is evaluated as the argument, before run_command queues anything, so its entities
    // are in the drawing when the program loads.
    run_command(c.script(*this));
    expect_lines(c.lines);
    expect_bands_in_pairs();
    if (c.message != nullptr) {
        // Texts of the program and the vectors recorded by the host are kept apart; a case may
        // name either, such as the highlighted vector of the block's LINE.
        EXPECT_TRUE(printed(c.message) || shown(c.message)) << c.message;
    }
    EXPECT_EQ(cmdecho(), 1);
    EXPECT_EQ(model_.undo_depth(), 0);
}

// Direction of 45 degrees. Expected directions need not have length 1, since expect_lines divides
// by their length, which is why other cases simply give (2, 4) or (1, 1).
const double kRoot = std::sqrt(0.5);
// The upper outer tangent of the circles of radius 1 at (0, 0) and (4, 0).
const ExpectedLine kUpperTangent = {{0, 1, 0}, {1, 0, 0}};

const OptionCase kOptionCases[] = {
    {"cross at (3, 4), Enter back to the menu, then a vertical line",
     [](LinewickTest&) {
         // The first empty answer ends Cross and returns to the option prompt, where Ver can
         // follow in the same command; the second one comes after the key has ended Ver.
         return std::vector{word("Cross"),    at(3, 4), PromptAnswer::empty(), word("Ver"),
                            pick_event(6, 1), key(),    PromptAnswer::empty()};
     },
     {{{3, 4, 0}, {1, 0, 0}}, {{3, 4, 0}, {0, 1, 0}}, {{6, 0, 0}, {0, 1, 0}}}},
    {"angle 90",
     [](LinewickTest&) {
         return std::vector{word("Angle"), PromptAnswer::of(90.0), pick_event(2, 2)};
     },
     {{{2, 2, 0}, {0, 1, 0}}}},
    {"angle -45",
     [](LinewickTest&) {
         // The angle is in degrees and negative ones turn clockwise: through (5, 5) the line falls
         // from (0, 10) to (10, 0). The tracked point (1, 1) must leave neither a line nor a band.
         return std::vector{word("Angle"), PromptAnswer::of(-45.0), track(1, 1), pick_event(5, 5)};
     },
     {{{5, 5, 0}, {kRoot, -kRoot, 0}}}},
    {"through a base point",
     [](LinewickTest&) {
         // The base point is asked for again after each line, hence the second (1, 1). The first
         // line has the direction (3 - 1, 5 - 1) = (2, 4), the second (9 - 1, 1 - 1) = (8, 0).
         return std::vector{word("Through"),  at(1, 1), track(4, 2),
                            pick_event(3, 5), at(1, 1), pick_event(9, 1)};
     },
     {{{1, 1, 0}, {2, 4, 0}}, {{1, 1, 0}, {8, 0, 0}}}},
    {"along a LINE inside a block reference, in world position",
     [](LinewickTest& t) {
         auto& test = static_cast<CnlineOptionTest&>(t);
         const auto [member, insert] = test.inserted_line();
         // The pick names the LINE inside the block and lists the INSERT as its container. Without
         // the container's scale, turn and position the line would lie along y = 0 instead of x =
         // 2.
         return std::vector{word("ALong"), entity_pick(member, 2, 4, {insert}),
                            PromptAnswer::cancel()};
     },
     {{{2, 3, 0}, {0, 1, 0}}},
     "[vector (2.0 3.0 0.0) (2.0 5.0 0.0) colour 7 highlighted]"},
    {"along a construction line",
     [](LinewickTest& t) {
         auto& test = static_cast<CnlineOptionTest&>(t);
         test.register_application();
         // Colour, linetype and extended data must be those of a genuine construction line,
         // because each_construction checks them when it reads this one back.
         const EntityRef made = test.entity({{0, std::string("LINE")},
                                             {8, std::string("CN_0")},
                                             {62, std::int32_t{256}},
                                             {6, std::string("BYLAYER")},
                                             {10, Point{0, 5, 0}},
                                             {11, Point{10, 5, 0}},
                                             {-3, std::int32_t{0}},
                                             {1001, std::string("DAZ_ERE")},
                                             {1010, Point{0, 0, 1}}});
         return std::vector{word("ALong"), entity_pick(made, 5, 5), PromptAnswer::cancel()};
     },
     {{{0, 5, 0}, {1, 0, 0}}},  // only the one that was there
     "or it is a construction line"},
    {"parallel and perpendicular to a picked LINE",
     [](LinewickTest& t) {
         // An ordinary LINE without extended data, so construction_lines skips it and the expected
         // list holds just the two new lines. Its direction is (1, 1), which gives (1, -1) for the
         // perpendicular.
         const EntityRef segment = static_cast<CnlineOptionTest&>(t).line({1, 1, 0}, {3, 3, 0});
         // Each option asks for the next segment after a line; a cancel leaves it.
         return std::vector{word("Parallel"),      entity_pick(segment, 2, 2),
                            pick_event(2, 6),      PromptAnswer::cancel(),
                            word("PErpendicular"), entity_pick(segment, 2, 2),
                            pick_event(5, 5),      key()};
     },
     {{{2, 6, 0}, {1, 1, 0}}, {{5, 5, 0}, {1, -1, 0}}}},
    {"the bisector of two picked segments",
     [](LinewickTest& t) {
         auto& test = static_cast<CnlineOptionTest&>(t);
         const EntityRef across = test.line({1, 1, 0}, {9, 1, 0});
         const EntityRef up = test.line({1, 1, 0}, {1, 9, 0});
         // Two crossing lines have two bisectors. The picks lie to the right of and above the
         // corner (1, 1), which chooses (1, 1) rather than (1, -1).
         return std::vector{word("Bisect"), entity_pick(across, 5, 1), entity_pick(up, 1, 5),
                            PromptAnswer::cancel()};
     },
     {{{1, 1, 0}, {1, 1, 0}}}},
    {"the tangent from a point, its pick cancelled first",
     [](LinewickTest& t) {
         const EntityRef c = static_cast<CnlineOptionTest&>(t).circle({5, 5, 0}, 3);
         // Cancelling the circle's pick goes back to the question for the point, so the point is
         // given twice. The pick at the top, (5, 8), selects the upper of the two tangents.
         return std::vector{word("TANPoint"),       at(0, 5),
                            PromptAnswer::cancel(), at(0, 5),
                            entity_pick(c, 5, 8),   PromptAnswer::empty()};
     },
     // From (0, 5) to the circle of radius 3 at (5, 5): the tangent point at 53.13 degrees
     // from the centre's side, (5 - 9/5, 5 + 12/5).
     {{{0, 5, 0}, {3.2, 2.4, 0}}},
     "Point to draw the tangent from: "},
    {"the upper outer tangent of two circles",
     [](LinewickTest& t) {
         auto& test = static_cast<CnlineOptionTest&>(t);
         const EntityRef first = test.circle({2, 4, 0}, 1);
         const EntityRef second = test.circle({6, 4, 0}, 1);
         // Equal radii make the outer tangents parallel to the line of centres; both picks at the
         // top select y = 4 + 1 = 5.
         return std::vector{word("TANCircles"), entity_pick(first, 2, 5), entity_pick(second, 6, 5),
                            PromptAnswer::cancel()};
     },
     {{{2, 5, 0}, {1, 0, 0}}}},
    {"one circle inside the other: no line, no message",
     [](LinewickTest& t) {
         auto& test = static_cast<CnlineOptionTest&>(t);
         const EntityRef outer = test.circle({5, 5, 0}, 4);
         // The centres are 0.5 apart and the radii differ by 3, so the inner circle touches no
         // line that is tangent to the outer one.
         const EntityRef inner = test.circle({5.5, 5, 0}, 1);
         return std::vector{word("TANCircles"), entity_pick(outer, 5, 9),
                            entity_pick(inner, 5.5, 6), PromptAnswer::cancel()};
     },
     {}},
    {"a polyline's arc segment as a circle, its straight one as a segment",
     [](LinewickTest& t) {
         auto& test = static_cast<CnlineOptionTest&>(t);
         // (0, 0) -> (4, 0) straight, then a half circle (bulge 1) to (4, 4).
         const std::vector<EntityRef> parts =
             test.polyline(0, {{{0, 0, 0}, 0.0}, {{4, 0, 0}, 1.0}, {{4, 4, 0}, 0.0}});
         const EntityRef c = test.circle({8, 2, 0}, 1);
         // A vertex stands for the segment that starts at it: parts[1] is the half circle from (4,
         // 0) to (4, 4), and parts[0] the straight piece on y = 0. The cancel between them leaves
         // TANCircles for the next option.
         return std::vector{word("TANCircles"),    entity_pick(parts[1], 4.5, 3.9),
                            entity_pick(c, 8, 3),  PromptAnswer::cancel(),
                            word("ALong"),         entity_pick(parts[0], 2, 0),
                            PromptAnswer::cancel()};
     },
     // The arc segment is the circle of radius 2 at (4, 2); with the circle of radius 1 at
     // (8, 2) the outer tangent near the picks touches above both.
     {{{4 + 2 * 0.25, 2 + 2 * std::sqrt(1 - 0.0625), 0}, {std::sqrt(1 - 0.0625), -0.25, 0}},
      {{0, 0, 0}, {1, 0, 0}}}},
    {"the closing segment of a closed polyline from its last vertex",
     [](LinewickTest& t) {
         auto& test = static_cast<CnlineOptionTest&>(t);
         const std::vector<EntityRef> parts =
             test.polyline(1, {{{2, 2, 0}, 0.0}, {{8, 2, 0}, 0.0}, {{8, 8, 0}, 0.0}});
         // With flag 1 the last vertex starts the segment from (8, 8) back to (2, 2), whose
         // direction is that of (1, 1).
         return std::vector{word("ALong"), entity_pick(parts[2], 5, 5), PromptAnswer::cancel()};
     },
     {{{2, 2, 0}, {1, 1, 0}}}},
    {"a vertex of a fitted polyline is refused",
     [](LinewickTest& t) {
         auto& test = static_cast<CnlineOptionTest&>(t);
         // The two vertices would make a good straight segment from (2, 2) to (8, 2), so the
         // refusal rests on flag 4 alone.
         const std::vector<EntityRef> parts =
             test.polyline(4, {{{2, 2, 0}, 0.0}, {{8, 2, 0}, 0.0}});
         return std::vector{word("ALong"), entity_pick(parts[0], 5, 2), PromptAnswer::cancel()};
     },
     {},
     "That is not a straight segment"},
    {"a circle in a block scaled 2 has twice its radius",
     [](LinewickTest& t) {
         auto& test = static_cast<CnlineOptionTest&>(t);
         // The unit circle becomes one of radius 2 at (3, 5), with its top at y = 7 like the other
         // circle's. Were the scale ignored, the tangent would slope from a circle of radius 1.
         const auto [member, insert] = test.inserted_circle({3, 5, 0}, 2, 2);
         const EntityRef other = test.circle({7, 5, 0}, 2);
         return std::vector{word("TANCircles"), entity_pick(member, 3, 7, {insert}),
                            entity_pick(other, 7, 7), PromptAnswer::cancel()};
     },
     {{{3, 7, 0}, {1, 0, 0}}}},
    {"a circle in a block scaled 2 by 1 is refused",
     [](LinewickTest& t) {
         auto& test = static_cast<CnlineOptionTest&>(t);
         // Unequal scales turn the circle into an ellipse with half axes 2 and 1, which has no
         // single radius to compute a tangent with.
         const auto [member, insert] = test.inserted_circle({3, 5, 0}, 2, 1);
         return std::vector{word("TANCircles"), entity_pick(member, 3, 6, {insert}),
                            PromptAnswer::cancel()};
     },
     {},
     "That is not a circle or an arc."},
    {"an arc from 350 to 10 degrees is taken through 0 degrees",
     [](LinewickTest& t) {
         auto& test = static_cast<CnlineOptionTest&>(t);
         // The entity's angles are in radians. The start is larger than the end here, so the arc
         // passes through 0 and spans 20 degrees, not 340.
         const double degree = std::numbers::pi / 180;
         const EntityRef arc = test.entity({{0, std::string("ARC")},
                                            {8, std::string("0")},
                                            {10, Point{2, 4, 0}},
                                            {40, 1.0},
                                            {50, 350 * degree},
                                            {51, 10 * degree}});
         const EntityRef other = test.circle({6, 4, 0}, 1);
         // The tangent touches at (2, 5), which is 90 degrees and off the drawn arc: an arc counts
         // as its full circle.
         return std::vector{word("TANCircles"), entity_pick(arc, 2, 5), entity_pick(other, 6, 5),
                            PromptAnswer::cancel()};
     },
     {{{2, 5, 0}, {1, 0, 0}}}},
};

// GoogleTest numbers the cases by their place in the table, so a row put in the middle shifts the
// numbers of those after it in test filters.
INSTANTIATE_TEST_SUITE_P(Options, CnlineOptionTest, ::testing::ValuesIn(kOptionCases));

}  // namespace
}  // namespace linewick::host_testing
