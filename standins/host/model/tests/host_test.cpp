// The host model's commands (UNDO, LAYER, LINETYPE, HANDLES, UCS, VIEW, ZOOM, PAN, SELECT, MOVE,
// SCALE, LINE, DIM), its coordinate systems, and the LISP reader, printer and evaluator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "standins/host/model/lisp.h"

namespace quillhost::model {
namespace {

// Drives a fresh HostModel in each test by feeding it commands word by word, and checks the effect
// in the drawing, the tables, the system variables and the list of recorded commands. A command
// that fails is still recorded, with carried_out false, so the tests look at commands().back().
// State lasts through a test, and later steps often build on earlier ones. The LISP tests do
// without this fixture: they read and print values, evaluate them on a model of their own, and
// convert them to and from group lists.
class CommandTest : public ::testing::Test {
  protected:
    // Runs one command of plain words (points as Point, numbers as double).
    void command(std::vector<GroupValue> words) {
        for (GroupValue& word : words) model_.command_word({std::move(word), false, {}});
        model_.end_command();
    }
    // With false as the last argument p is a position, so the UCS origin counts: with the origin
    // at (1, 1, 0) and X along world Y, (1, 0, 0) goes to (1, 2, 0).
    Point ucs_to_world(Point p) {
        return *model_.transform(p, {CoordinateSystem::Kind::kUcs, {}, {}},
                                 {CoordinateSystem::Kind::kWorld, {}, {}}, false);
    }
    static void expect_near(const Point& got, const Point& want) {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << "coordinate " << i;
    }
    HostModel model_;
};

// Groups and marks are counted separately: two _BEGIN and one _END leave depth 1, and _MARK adds
// no depth. _BACK uses up the mark it returns to. The unknown option is recorded like the others,
// which makes six commands.
TEST_F(CommandTest, UndoGroupsAndMarks) {
    command({std::string("_UNDO"), std::string("_BEGIN")});
    command({std::string("_UNDO"), std::string("_BEGIN")});
    EXPECT_EQ(model_.undo_depth(), 2);
    command({std::string("UNDO"), std::string("_END")});
    command({std::string("_UNDO"), std::string("_MARK")});
    EXPECT_EQ(model_.undo_depth(), 1);
    EXPECT_EQ(model_.undo_marks().size(), 1u);
    command({std::string("_UNDO"), std::string("_BACK")});
    EXPECT_TRUE(model_.undo_marks().empty());
    command({std::string("_UNDO"), std::string("_NOTHING")});
    EXPECT_FALSE(model_.commands().back().carried_out) << "recorded only";
    EXPECT_EQ(model_.commands().size(), 6u);
}

// -BHATCH and -BOUNDARY take their answers over several commands until the internal point is
// confirmed; a ray point followed by an Enter does not end them, and the name alone is complete.
TEST_F(CommandTest, BoundaryCommandsGoOnUntilTheInternalPointIsConfirmed) {
    const std::string enter;
    // The first three calls give 4, 5 and 2 words, which end up as the 11 words of one record. The
    // Enter after 7,8,0 does not finish the command, because that point belongs to the ray; the
    // one after 1,2,0 does.
    command({std::string("_-boundary"), std::string("_a"), enter, enter});
    command({std::string("_a"), std::string("_a"), Point{0, 0, 0}, Point{7, 8, 0}, enter});
    EXPECT_TRUE(model_.commands().empty()) << "still asking";
    command({Point{1, 2, 0}, enter});
    command({std::string("-BHATCH")});
    command({std::string("_LINE"), Point{0, 0, 0}, Point{1, 1, 0}, enter});
    ASSERT_EQ(model_.commands().size(), 3u);
    EXPECT_EQ(model_.commands()[0].words,
              (std::vector<std::string>{"\"_-boundary\"", "\"_a\"", "\"\"", "\"\"", "\"_a\"",
                                        "\"_a\"", "0,0,0", "7,8,0", "\"\"", "1,2,0", "\"\""}));
    EXPECT_FALSE(model_.commands()[0].carried_out) << "nothing is made";
    EXPECT_EQ(model_.commands()[1].words, std::vector<std::string>{"\"-BHATCH\""});
    EXPECT_TRUE(model_.commands()[2].carried_out);
}

// Names typed in lower case are matched and come out in upper case: "dashed" gives DASHED in group
// 6 and "a" gives A in CLAYER. Within _LAYER the colour and the linetype come before the layer
// they are for.
TEST_F(CommandTest, LayersAndLinetypes) {
    command(
        {std::string("_LINETYPE"), std::string("_LOAD"), std::string("DASHED"), std::string("")});
    command({std::string("_LAYER"), std::string("_NEW"), std::string("A"), std::string("_COLOR"),
             std::string("3"), std::string("A"), std::string("_LTYPE"), std::string("dashed"),
             std::string("A"), std::string("_SET"), std::string("a"), std::string("")});
    const TableRecord* layer = model_.tables().find("LAYER", "A");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(find_group(layer->data, 62)->integer(), 3);
    EXPECT_EQ(group_text(layer->data, 6), "DASHED");
    EXPECT_EQ(model_.variables().text("CLAYER"), "A");
    command({std::string("_LAYER"), std::string("_SET"), std::string("NONE"), std::string("")});
    EXPECT_EQ(model_.variables().text("CLAYER"), "A") << "no such layer";
    // 3 + 29 = 32 characters, one more than fits. Looking up the first 31 as well makes sure that
    // the name is refused and not shortened into a valid one.
    const std::string too_long = "CN_" + std::string(29, 'W');
    command({std::string("_LAYER"), std::string("_NEW"), too_long, std::string("")});
    EXPECT_EQ(model_.tables().find("LAYER", too_long), nullptr);
    EXPECT_EQ(model_.tables().find("LAYER", too_long.substr(0, 31)), nullptr) << "never cut";
    EXPECT_EQ(model_.output().back(), "\nInvalid layer name: " + too_long);
}

TEST_F(CommandTest, LayersSwitchedOffFrozenThawedAndOn) {
    command({std::string("_LAYER"), std::string("_NEW"), std::string("B"), std::string("")});
    // Looks the layer up anew on each call, so it shows the state after the latest command; the
    // layer must exist. A record without group 70 counts as flags 0.
    const auto state = [&](const char* name) {
        const GroupList& data = model_.tables().find("LAYER", name)->data;
        const Group* flags = find_group(data, 70);
        return std::pair{find_group(data, 62)->integer(), flags ? flags->integer() : 0};
    };
    command({std::string("_.LAYER"), std::string("_OFF"), std::string("B"), std::string("_FREEZE"),
             std::string("B"), std::string("")});
    // Off is kept as a negative colour and frozen as bit 1 of group 70. The two are independent,
    // and the colour 7 survives being switched off and on again.
    EXPECT_EQ(state("B"), (std::pair{-7, 1}));
    command({std::string("_.LAYER"), std::string("_THAW"), std::string("B"), std::string("_ON"),
             std::string("B"), std::string("")});
    EXPECT_EQ(state("B"), (std::pair{7, 0}));
    // The current layer is switched off after a Yes, and cannot be frozen.
    command({std::string("_.LAYER"), std::string("_OFF"), std::string("0"), std::string("_Y"),
             std::string("_FREEZE"), std::string("0"), std::string("")});
    // One command made both requests: switching off takes effect although freezing is refused.
    EXPECT_EQ(state("0").first, -7);
    EXPECT_EQ(state("0").second, 0);
}

TEST_F(CommandTest, HandlesSwitchedOnAndTheViewCornersFollowTheView) {
    model_.variables().update("HANDLES", std::int32_t{0});
    command({std::string("_.HANDLES"), std::string("_on")});
    EXPECT_EQ(model_.variables().integer("HANDLES"), 1);
    EXPECT_EQ(model_.variables().set("VSMAX", Point{1, 1, 0}),
              SystemVariables::SetResult::kReadOnly);
    model_.variables().update("VIEWCTR", Point{5, 4, 0});
    model_.variables().update("VIEWSIZE", 8.0);
    model_.variables().update("SCREENSIZE", Point{800, 400, 0});
    // The corners follow from the three variables above: half the height is 4 and half the width
    // is 4 * 800 / 400 = 8, so around (5, 4) they are (-3, 0) and (13, 8).
    expect_near(model_.variables().point("VSMIN"), {-3, 0, 0});
    expect_near(model_.variables().point("VSMAX"), {13, 8, 0});
}

TEST_F(CommandTest, UcsOptions) {
    // The points are the origin, one on the X axis and one on the Y side. X becomes world Y and Y
    // becomes world -X, so (0, 1, 0) goes to (1, 1, 0) + (-1, 0, 0) = (0, 1, 0).
    command(
        {std::string("_UCS"), std::string("_3"), Point{1, 1, 0}, Point{1, 2, 0}, Point{0, 1, 0}});
    expect_near(ucs_to_world({1, 0, 0}), {1, 2, 0});
    expect_near(ucs_to_world({0, 1, 0}), {0, 1, 0});
    EXPECT_EQ(model_.variables().integer("WORLDUCS"), 0);
    // Saved while turned, because the steps below return to this system twice from the world one:
    // first through _PREV, then by name through _RESTORE.
    command({std::string("_UCS"), std::string("_SAVE"), std::string("turned")});
    command({std::string("_UCS"), std::string("_W")});
    expect_near(ucs_to_world({1, 0, 0}), {1, 0, 0});
    command({std::string("_UCS"), std::string("_PREV")});
    expect_near(ucs_to_world({1, 0, 0}), {1, 2, 0});
    command({std::string("_UCS"), std::string("_W")});
    command({std::string("_UCS"), std::string("_RESTORE"), std::string("TURNED")});
    EXPECT_EQ(model_.variables().text("UCSNAME"), "TURNED");
    expect_near(ucs_to_world({1, 0, 0}), {1, 2, 0});
    // The angle is in degrees and turns the current UCS, not the world one: its X axis goes from
    // (0, 1, 0) to (-1, 0, 0) and the origin stays at (1, 1, 0), so (1, 0, 0) lands on (0, 1, 0).
    command({std::string("_UCS"), std::string("_Z"), 90.0});
    expect_near(ucs_to_world({1, 0, 0}), {0, 1, 0});
    command({std::string("_UCS"), std::string("_DELETE"), std::string("turned")});
    EXPECT_EQ(model_.tables().find("UCS", "TURNED"), nullptr);
    command(
        {std::string("_UCS"), std::string("_3"), Point{0, 0, 0}, Point{1, 0, 0}, Point{2, 0, 0}});
    EXPECT_FALSE(model_.commands().back().carried_out) << "collinear points";
}

TEST_F(CommandTest, ViewsSavedAndRestored) {
    // The centre and height are not set before saving, so the (6.25, 4.5) restored below and the
    // height 9 are those a new model starts with.
    model_.variables().update("LENSLENGTH", 35.0);
    model_.variables().update("VIEWTWIST", 0.5);
    model_.variables().update("VIEWMODE", std::int32_t{1});
    command({std::string("_VIEW"), std::string("_SAVE"), std::string("whole")});
    // A reference into the table, not a copy, so it must be read before _DELETE takes the record
    // away.
    const GroupList& record = model_.tables().find("VIEW", "WHOLE")->data;
    EXPECT_EQ(group_real(record, 42), 35.0);
    EXPECT_EQ(group_real(record, 50), 0.5);
    EXPECT_EQ(as_integer(find_group(record, 71)->value), 1);
    // Group 41 is the view's width: the height 9 times the screen's ratio 640 / 480 gives 12.
    EXPECT_NEAR(group_real(record, 41), 9.0 * 640 / 480, 1e-12);
    model_.variables().update("VIEWCTR", Point{50, 50, 0});
    model_.variables().update("LENSLENGTH", 50.0);
    command({std::string("_VIEW"), std::string("_RESTORE"), std::string("WHOLE")});
    EXPECT_EQ(model_.variables().point("VIEWCTR"), (Point{6.25, 4.5, 0}));
    EXPECT_EQ(model_.variables().real("LENSLENGTH"), 35.0);
    command({std::string("_VIEW"), std::string("_DELETE"), std::string("whole")});
    EXPECT_TRUE(model_.tables().records("VIEW").empty());
}

// ZOOM and PAN change VIEWCTR and VIEWSIZE, and the view's corners follow.
TEST_F(CommandTest, ZoomAndPanMoveTheViewAndItsCorners) {
    // A screen of ratio 2: the height 10 below gives a width of 20, so around (5, 5) the view runs
    // from (-5, 0) to (15, 10).
    model_.variables().update("SCREENSIZE", Point{400, 200, 0});
    command({std::string("_.ZOOM"), std::string("_C"), Point{5, 5, 0}, 10.0});
    expect_near(model_.variables().point("VSMIN"), {-5, 0, 0});
    expect_near(model_.variables().point("VSMAX"), {15, 10, 0});
    // A factor with x is relative to the present view and divides the height: 10 / 0.5 = 20.
    command({std::string("_.ZOOM"), std::string("0.5x")});
    EXPECT_EQ(model_.variables().real("VIEWSIZE"), 20.0);
    // The picture moves by (2, 1), so the centre goes the other way: (5, 5) - (2, 1) = (3, 4).
    command({std::string("_.PAN"), Point{0, 0, 0}, Point{2, 1, 0}});
    expect_near(model_.variables().point("VIEWCTR"), {3, 4, 0});
    // The window is 8 wide and 2 high. At ratio 2 a width of 8 needs the height 8 / 2 = 4; a
    // height of 2 would show only 4 units across and cut off the sides.
    command({std::string("_.ZOOM"), std::string("_W"), Point{0, 0, 0}, Point{8, 2, 0}});
    expect_near(model_.variables().point("VIEWCTR"), {4, 1, 0});
    EXPECT_EQ(model_.variables().real("VIEWSIZE"), 4.0) << "the window's width decides";
    // No number, a zero factor and a wrong suffix. The size is compared again after the loop,
    // since a refused ZOOM must leave the view alone.
    for (const char* bad : {"X", "0X", "2Y"}) {
        command({std::string("_.ZOOM"), std::string(bad)});
        EXPECT_FALSE(model_.commands().back().carried_out) << bad;
    }
    EXPECT_EQ(model_.variables().real("VIEWSIZE"), 4.0);
}

// DIM1 takes one subcommand, in the same command or the next; DIM runs until EXIT and shows in
// CMDNAMES. SAVE makes a record of the current values (over an existing one only with _Yes),
// RESTORE makes one current, RENAME _D renames one.
TEST_F(CommandTest, DimensionStylesSavedRestoredAndRenamed) {
    const auto text = [](const char* word) { return GroupValue{std::string(word)}; };
    ASSERT_TRUE(model_.tables().put("STYLE", {{2, std::string("ROMANS")}}));
    // Without a subcommand DIM1 stays open past end_command(), and CMDNAMES shows it. The next
    // call is then taken as its subcommand although it does not name DIM1.
    command({text("._DIM1")});
    EXPECT_EQ(model_.variables().text("CMDNAMES"), "DIM1");
    command({text("_DIMBLK1"), text("DOT")});
    command({text("._DIM1"), text("_DIMTXSTY"), text("romans")});
    command({text("._DIM1"), text("_DIMASZ"), text("0.25")});
    command({text("._DIM1"), text("_DIMTXSTY"), text("NOSTYLE")});
    EXPECT_FALSE(model_.commands().back().carried_out) << "no such text style";
    // DIM1 is over after its one subcommand, even when that was refused.
    EXPECT_EQ(model_.variables().text("CMDNAMES"), "");
    EXPECT_EQ(model_.variables().text("DIMBLK1"), "DOT");
    EXPECT_EQ(model_.variables().text("DIMTXSTY"), "ROMANS");
    EXPECT_EQ(model_.variables().real("DIMASZ"), 0.25);

    command({text("._DIM1"), text("_.SAVE"), text("std")});
    const TableRecord* saved = model_.tables().find("DIMSTYLE", "STD");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->record_name(), "STD");
    EXPECT_EQ(model_.variables().text("DIMSTYLE"), "STD");
    EXPECT_EQ(group_text(saved->data, 6), "DOT");
    EXPECT_EQ(find_group(saved->data, 41)->real(), 0.25);
    EXPECT_EQ(find_group(saved->data, 171)->integer(), 2) << "DIMALTD";
    // The style refers to its text style by the entity name of the STYLE record, not by the text
    // ROMANS.
    EXPECT_EQ(find_group(saved->data, 340)->name(), model_.tables().find("STYLE", "ROMANS")->name);

    command({text("_.DIM")});
    EXPECT_EQ(model_.variables().text("CMDNAMES"), "DIM");
    // The "." clears DIMBLK1, so group 6 tells whether a save took place: still DOT while the
    // overwrite is refused, empty after _Yes.
    command({text("_DIMBLK1"), text(".")});
    command({text("_.SAVE"), text("STD")});
    EXPECT_FALSE(model_.commands().back().carried_out) << "exists, no _Yes";
    EXPECT_EQ(group_text(model_.tables().find("DIMSTYLE", "STD")->data, 6), "DOT");
    command({text("_.SAVE"), text("STD"), text("_Yes")});
    EXPECT_EQ(group_text(model_.tables().find("DIMSTYLE", "STD")->data, 6), "");
    command({text("_.RESTORE"), text("STANDARD")});
    EXPECT_EQ(model_.variables().text("DIMSTYLE"), "STANDARD");
    EXPECT_EQ(model_.variables().real("DIMASZ"), 0.18);
    EXPECT_EQ(model_.variables().text("DIMTXSTY"), "STANDARD");
    command({text("_.RENAME"), text("_D"), text("STD"), text("ABC")});
    EXPECT_FALSE(model_.commands().back().carried_out) << "a DIM subcommand in DIM mode";
    command({text("_.EXIT")});
    EXPECT_EQ(model_.variables().text("CMDNAMES"), "");

    command({text("._DIM1"), text("_.RESTORE"), text("std")});
    EXPECT_EQ(model_.variables().text("DIMSTYLE"), "STD");
    // Taken before the renaming and looked up after it: the record keeps its entity name and only
    // its text name changes, so references by entity name stay good.
    const EntityRef record = model_.tables().find("DIMSTYLE", "STD")->name;
    command({text("_.RENAME"), text("_D"), text("STD"), text("abc")});
    EXPECT_TRUE(model_.commands().back().carried_out);
    EXPECT_EQ(model_.tables().find(record)->record_name(), "ABC");
    EXPECT_EQ(model_.variables().text("DIMSTYLE"), "ABC") << "the current style follows";
    command({text("_.RENAME"), text("_D"), text("ABC"), text("STANDARD")});
    EXPECT_FALSE(model_.commands().back().carried_out) << "the name is taken";
    EXPECT_EQ(model_.tables().records("DIMSTYLE").size(), 2u);
}

TEST_F(CommandTest, LineMoveAndScale) {
    // Three points give two separate LINE entities. LASTPOINT follows the last point given, even
    // in the next command, where nothing is drawn.
    command(
        {std::string("_LINE"), Point{0, 0, 0}, Point{2, 0, 0}, Point{2, 2, 0}, std::string("")});
    EXPECT_EQ(model_.drawing().main_list().size(), 2u);
    EXPECT_EQ(model_.variables().point("LASTPOINT"), (Point{2, 2, 0}));
    command({std::string("_.LINE"), Point{7, 8, 0}, std::string("")});
    EXPECT_EQ(model_.drawing().main_list().size(), 2u) << "a LINE of one point draws nothing";
    EXPECT_EQ(model_.variables().point("LASTPOINT"), (Point{7, 8, 0}));
    const auto set = model_.select({"X", {}, {}});
    ASSERT_TRUE(set);

    // MOVE with its second point given at a pause.
    model_.add_answer(PromptAnswer::of(Point{1, 1, 0}));
    // Sent word by word, because command() takes plain values and a selection set has to go in
    // through CommandWord::set. The empty text ends the object selection.
    model_.command_word(CommandWord::text("_MOVE"));
    model_.command_word(CommandWord::set(*set));
    model_.command_word(CommandWord::text(""));
    model_.command_word({Point{0, 0, 0}, false, {}});
    // The backslash is a pause, which takes the answer queued above: the entities move by (1, 1,
    // 0) - (0, 0, 0).
    model_.command_word(CommandWord::text("\\"));
    model_.end_command();
    EXPECT_EQ(find_group(*model_.drawing().get(model_.drawing().next({}), {}), 10)->point(),
              (Point{1, 1, 0}));

    model_.command_word(CommandWord::text("_SCALE"));
    model_.command_word(CommandWord::set(*set));
    model_.command_word(CommandWord::text(""));
    // After the move the first line runs from (1, 1) to (3, 1). Scaled by 2 about (1, 1), its end
    // has X = 1 + 2 * 2 = 5 and keeps Y = 1.
    model_.command_word({Point{1, 1, 0}, false, {}});
    model_.command_word({2.0, false, {}});
    model_.end_command();
    EXPECT_EQ(find_group(*model_.drawing().get(model_.drawing().next({}), {}), 11)->point(),
              (Point{5, 1, 0}));
    EXPECT_EQ(model_.commands().back().words[1], "<selection set 1>");
}

TEST_F(CommandTest, MoveAndScaleOfOneEntityWithAReferenceLength) {
    model_.make_entity({{0, std::string("BLOCK")}, {2, std::string("B")}, {10, Point{}}});
    model_.make_entity({{0, std::string("POINT")}, {10, Point{}}});
    model_.make_entity({{0, std::string("ENDBLK")}});
    model_.make_entity({{0, std::string("INSERT")}, {2, std::string("B")}, {10, Point{1, 0, 0}}});
    const EntityRef insert = model_.drawing().last();
    // An insert without attributes has no sub-entities: the entity after it stays put.
    model_.make_entity({{0, std::string("POINT")}, {10, Point{9, 9, 0}}});
    const EntityRef after = model_.drawing().last();
    // Returns a copy of the group, so the result does not depend on how long the list from get()
    // lives. The group must be present.
    const auto group_of = [&](int code) {
        return *find_group(*model_.drawing().get(insert, {}), code);
    };

    // pixtrel's words: the insert dragged from the origin, then scaled from its insertion point
    // against the reference length 1.
    model_.add_answer(PromptAnswer::of(Point{5, 5, 0}));
    // Answers are used in the order they were queued: the point goes to the pause in MOVE, 2.5 to
    // the one in SCALE.
    model_.add_answer(PromptAnswer::of(2.5));
    command({std::string("_.MOVE"), insert, std::string(""), Point{}, std::string("\\")});
    EXPECT_EQ(group_of(10).point(), (Point{6, 5, 0}));
    // The factor is the new length over the reference length, 2.5 / 1. The base is the insertion
    // point after the move, (1, 0) + (5, 5), so group 10 stays put, while group 41 becomes 2.5
    // although the INSERT was made without one.
    command({std::string("_.SCALE"), insert, std::string(""), Point{6, 5, 0}, std::string("_R"),
             1.0, std::string("\\")});
    EXPECT_EQ(group_of(41).real(), 2.5);
    EXPECT_EQ(group_of(10).point(), (Point{6, 5, 0}));
    EXPECT_TRUE(model_.commands().back().carried_out);
    EXPECT_EQ(model_.commands().back().words[1], "<entity " + std::to_string(insert.id) + ">");
    EXPECT_EQ(find_group(*model_.drawing().get(after, {}), 10)->point(), (Point{9, 9, 0}));

    command({std::string("_MOVE"), EntityRef{999}, std::string(""), Point{}, Point{1, 1, 0}});
    EXPECT_FALSE(model_.commands().back().carried_out) << "no such entity";
}

// Extended data follows its entity: world positions (1011) move, turn and scale, distances
// (1041) scale, and other items stay as they are.
TEST_F(CommandTest, ExtendedDataFollowsItsEntity) {
    model_.register_application("APP");
    model_.make_entity({{0, std::string("CIRCLE")},
                        {10, Point{1, 0, 0}},
                        {40, 1.0},
                        {-3, std::monostate{}},
                        {1001, std::string("APP")},
                        {1011, Point{2, 0, 0}},
                        {1041, 3.0},
                        {1010, Point{2, 0, 0}},
                        {1040, 3.0}});
    const EntityRef circle = model_.drawing().last();
    // Asks get() for the data of APP by name and returns what follows the 1001 group, which has to
    // be there.
    const auto extended = [&] {
        GroupList data = *model_.drawing().get(circle, {"APP"});
        return GroupList(std::find_if(data.begin(), data.end(),
                                      [](const Group& g) { return g.code == 1001; }) +
                             1,
                         data.end());
    };
    // 1010 and 1011 start with the same point, and 1040 and 1041 with the same number, so what
    // differs afterwards comes from the group code alone.
    command({std::string("_.SCALE"), circle, std::string(""), Point{0, 0, 0}, 2.0});
    EXPECT_EQ(extended(), (GroupList{{1011, Point{4, 0, 0}},
                                     {1041, 6.0},
                                     {1010, Point{2, 0, 0}},
                                     {1040, 3.0}}));
    EXPECT_EQ(find_group(*model_.drawing().get(circle, {}), 40)->real(), 2.0);

    EntityTransform turn;  // a quarter turn about Z, then a move by (0, 5, 0)
    // Five entries are set and the rest keep their defaults, so (x, y) goes to (-y, x + 5): the
    // 1011 position from (4, 0) to (0, 9) and the centre from (2, 0) to (0, 7).
    turn.matrix[0][0] = 0;
    turn.matrix[0][1] = -1;
    turn.matrix[1][0] = 1;
    turn.matrix[1][1] = 0;
    turn.matrix[1][3] = 5;
    model_.transform_entities({circle}, turn);
    EXPECT_EQ(extended().front(), (Group{1011, Point{0, 9, 0}}));
    EXPECT_EQ(find_group(*model_.drawing().get(circle, {}), 10)->point(), (Point{0, 7, 0}));
}

TEST_F(CommandTest, EntityCoordinateSystems) {
    model_.make_entity(
        {{0, std::string("CIRCLE")}, {10, Point{}}, {40, 1.0}, {210, Point{1, 0, 0}}});
    const CoordinateSystem entity{CoordinateSystem::Kind::kEntity, model_.drawing().last(), {}};
    const CoordinateSystem world{};
    // The arbitrary axis rule for a normal along world X: the entity's X axis is world Y.
    expect_near(*model_.transform({1, 0, 0}, entity, world, false), {0, 1, 0});
    const CoordinateSystem extrusion{CoordinateSystem::Kind::kExtrusion, {}, {1, 0, 0}};
    // The Z axis of an extrusion system is the extrusion direction itself, so 2 along Z is 2 along
    // world X.
    expect_near(*model_.transform({0, 0, 2}, extrusion, world, true), {2, 0, 0});
    EXPECT_FALSE(
        model_.transform({0, 0, 0}, {CoordinateSystem::Kind::kEntity, {99}, {}}, world, false));
}

// The printed form may differ from the text read: symbols become upper case, the quote mark
// becomes a QUOTE list, the empty list is nil and a comment vanishes. A real keeps its decimal
// point, so 3. prints as 3.0 and still reads back as a real.
TEST(LispTest, ReadAndPrint) {
    const std::pair<const char*, const char*> cases[] = {
        {"12", "12"},
        {"1.5", "1.5"},
        {"3.", "3.0"},
        {"\"a \\\"b\\\"\"", "\"a \\\"b\\\"\""},
        {"(1 . \"x\")", "(1 . \"x\")"},
        {"'(a b)", "(QUOTE (A B))"},
        {"()", "nil"},
        {"(10 1 2 3) ; comment", "(10 1 2 3)"},
        {"nil", "nil"},
        {"t", "T"},
    };
    for (const auto& [text, printed] : cases) {
        const auto forms = read_lisp(text);
        ASSERT_EQ(forms.size(), 1u) << text;
        EXPECT_EQ(print_lisp(forms[0]), printed) << text;
    }
    // The brackets balance, so only the depth is at fault, one level beyond kMaxLispDepth.
    const std::string deep =
        std::string(kMaxLispDepth + 1, '(') + std::string(kMaxLispDepth + 1, ')');
    for (const std::string& bad : {std::string("(1 2"), std::string(")"), std::string("\"open"),
                                   std::string("(. 1)"), std::string("(1 . 2 3)"), deep}) {
        EXPECT_THROW(read_lisp(bad), LispError) << bad;
    }
}

TEST(LispTest, Evaluates) {
    HostModel model;
    LispEvaluator lisp(model);
    // The callback gets the name in upper case and the arguments already evaluated: b is 5 when it
    // is called, hence 10. An empty optional says that the name is not its own, and (nofunction 1)
    // below then ends in an error.
    lisp.set_external([](const std::string& name,
                         const std::vector<LispValue>& arguments) -> std::optional<LispValue> {
        if (name != "C:TWICE") return std::nullopt;
        return LispValue::of_integer(arguments.at(0).integer * 2);
    });
    // Evaluates only the first form of the text. Variables and entities last from one run to the
    // next, so the order of the lines below matters.
    const auto run = [&](const char* text) {
        return print_lisp(lisp.evaluate(read_lisp(text).at(0)));
    };
    EXPECT_EQ(run("(setq a 2 b (+ a 3))"), "5");
    // Two integers divide as integers, 7 / 2 = 3, and one real operand makes it 3.5. Minus with a
    // single argument negates it.
    EXPECT_EQ(run("(list a b (/ 7 2) (/ 7 2.0) (- 4))"), "(2 5 3 3.5 -4)");
    EXPECT_EQ(run("(c:twice b)"), "10");
    EXPECT_EQ(run("(entmake '((0 . \"LINE\") (10 0 0 0) (11 3 4 0)))"),
              "((0 . \"LINE\") (10 0 0 0) (11 3 4 0))");
    EXPECT_EQ(run("(cdr (assoc 11 (entget (entlast))))"), "(3.0 4.0 0.0)");
    EXPECT_EQ(run("(sslength (ssget \"X\" '((0 . \"LINE\"))))"), "1");
    // The first pair is built with cons because a quoted list would hold the symbols of (entlast)
    // and not the entity name it returns.
    EXPECT_NE(run("(entmod (list (cons -1 (entlast)) '(8 . \"NEW\")))"), "nil");
    EXPECT_EQ(run("(cdr (assoc 8 (entget (entlast))))"), "\"NEW\"");
    EXPECT_EQ(run("(regapp \"notes\")"), "\"NOTES\"");
    EXPECT_EQ(run("(tblsearch \"APPID\" \"NOTES\")"), "((0 . \"APPID\") (2 . \"NOTES\") (70 . 0))");
    for (const char* bad : {"(nofunction 1)", "(+ 1 \"a\")", "(/ 1 0)", "(setvar \"VIEWSIZE\" 1.0)",
                            "(car 1 2)", "(entget 3)"}) {
        EXPECT_THROW(lisp.evaluate(read_lisp(bad).at(0)), LispError) << bad;
    }
}

TEST(LispTest, DataListsWithExtendedData) {
    // The flat list has one -3 and then a 1001 before the items of each application; LISP nests
    // them instead, one sublist headed by each application's name. Points become lists without a
    // dot, other values dotted pairs. The way back must restore the flat list exactly.
    const GroupList groups{{-1, EntityRef{4}},
                           {0, std::string("LINE")},
                           {10, Point{1, 2, 3}},
                           {40, 2.5},
                           {-3, {}},
                           {1001, std::string("A")},
                           {1070, std::int32_t{1}},
                           {1001, std::string("B")},
                           {1000, std::string("x")}};
    const LispValue list = groups_to_lisp(groups);
    EXPECT_EQ(print_lisp(list),
              "((-1 . <Entity name: 4>) (0 . \"LINE\") (10 1.0 2.0 3.0) (40 . 2.5) "
              "(-3 (\"A\" (1070 . 1)) (\"B\" (1000 . \"x\"))))");
    EXPECT_EQ(lisp_to_groups(list), groups);
    // Group 40 takes a number, so the string makes the whole conversion come back empty; the valid
    // group 0 before it is not returned on its own.
    EXPECT_FALSE(lisp_to_groups(read_lisp("((0 . \"LINE\") (40 . \"big\"))").at(0)));
}

}  // namespace
}  // namespace quillhost::model
