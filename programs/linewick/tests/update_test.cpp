// CNUPDATE and CNENT against the host model. The update's lines are checked against the view
// box computed here from the view the host zoomed or panned to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "programs/linewick/tests/linewick_host.h"

namespace linewick::host_testing {
namespace {

// Checks that CNUPDATE refits construction lines to the current view and merges duplicates, and
// that CNENT turns selected construction entities into plain ones. A test draws its entities
// straight into the model, changes the view or the selection, and then runs one command by its
// code. Both commands replace entities instead of editing them, so the tests watch the old
// references for erasure and read the new entities back from the drawing. The view box is taken
// from the host after the run, and the runs share one check for a closed undo group and a restored
// echo.
constexpr int kCnent = 2;
constexpr int kCnupdate = 4;

class CnupdateTest : public LinewickTest {
  protected:
    // A host command run before the program, as the user would type it.
    void host_command(std::vector<quillhost::model::GroupValue> words) {
        // The words go in one at a time and the command takes effect before the program starts; it
        // is also recorded among the host's commands, next to those of the program.
        for (auto& word : words) model_.command_word({std::move(word), false, {}});
        model_.end_command();
    }
    // The fixture's screen is square, 400 by 400, so the height is the width too: a height of 30
    // about (5, 5) shows -10 to 20 both ways.
    void zoom(Point centre, double height) {
        host_command({std::string("_.ZOOM"), std::string("_C"), centre, height});
    }

    // The view box of the current view: VSMIN and VSMAX of the host.
    struct Box {
        double xmin, ymin, xmax, ymax;
    };
    Box view_box() const {
        const Point low = model_.variables().point("VSMIN");
        const Point high = model_.variables().point("VSMAX");
        // Sorted by coordinate, so the box is in order whichever corners the host reports.
        return {std::min(low[0], high[0]), std::min(low[1], high[1]), std::max(low[0], high[0]),
                std::max(low[1], high[1])};
    }

    // Each line lies on one of the expected lines, the expected lines each once, with both ends
    // on the border of the view box.
    void expect_lines_on_border(const std::vector<ExpectedLine>& expected,
                                const std::string& layer = "CN_0") const {
        const Box box = view_box();
        const std::vector<MadeLine> made = construction_lines(layer);
        // Equal counts, with each expected line found exactly once below, pair the two lists one
        // to one as long as the expected lines differ. The order of the made lines does not
        // matter.
        ASSERT_EQ(made.size(), expected.size());
        for (const ExpectedLine& want : expected) {
            const double length = std::hypot(want.direction[0], want.direction[1]);
            int found = 0;
            for (const MadeLine& line : made) {
                bool on = true;
                for (const Point& end : {line.a, line.b}) {
                    // The cross product over the length is the distance from the wanted line. For
                    // the line through (5, 5) along (1, 1), the end (20, 20) gives 0 and the end
                    // (20, 5) gives 15 / 1.414 = 10.6.
                    const double off = ((end[0] - want.through[0]) * want.direction[1] -
                                        (end[1] - want.through[1]) * want.direction[0]) /
                                       length;
                    on = on && std::fabs(off) < 1e-9;
                }
                found += on;
            }
            EXPECT_EQ(found, 1) << want.through[0] << "," << want.through[1];
        }
        for (const MadeLine& line : made) {
            for (const Point& end : {line.a, line.b}) {
                // Being level with an edge is not enough: a point at x = xmin far above the box
                // passes this test, and only the four bounds that follow catch it.
                const bool on_border =
                    std::fabs(end[0] - box.xmin) < 1e-9 || std::fabs(end[0] - box.xmax) < 1e-9 ||
                    std::fabs(end[1] - box.ymin) < 1e-9 || std::fabs(end[1] - box.ymax) < 1e-9;
                EXPECT_TRUE(on_border) << end[0] << "," << end[1];
                EXPECT_GT(end[0], box.xmin - 1e-9);
                EXPECT_LT(end[0], box.xmax + 1e-9);
                EXPECT_GT(end[1], box.ymin - 1e-9);
                EXPECT_LT(end[1], box.ymax + 1e-9);
            }
        }
    }

    // The host refuses every entity the program makes from now on.
    void refuse_entmake() {
        constexpr int kEntmake = 60;
        // Only requests of the program pass through the session. The fixture's add goes to the
        // model directly, so a test can still draw its own entities.
        session_.set_answer(kEntmake, [](const quillhost::HostRequest&) {
            return quillhost::HostReply{4, {quillhost::HostValue::make_short(0)}};
        });
    }

    // One undo group, closed, and the echo as before.
    void expect_one_undo_group(int echo = 1) const {
        // The count covers the whole run, so this check fits a test with exactly one load and one
        // command. Depth 0 then shows that both groups were closed.
        EXPECT_EQ(commands_with("\"_.UNDO\" \"_GROUP\""), 2) << "the load's and the command's";
        EXPECT_EQ(model_.undo_depth(), 0);
        EXPECT_EQ(cmdecho(), echo);
    }
};

// Lines of the view 0..10 through (5, 5) across, (5, 5) rising, and along y = 9.
TEST_F(CnupdateTest, ZoomingOutExtendsTheLinesToTheNewBorder) {
    add_construction_line({0, 5, 0}, {10, 5, 0});
    add_construction_line({0, 0, 0}, {10, 10, 0});
    zoom({5, 5, 0}, 30);
    run_command({}, kCnupdate);
    EXPECT_NEAR(view_box().xmin, -10, 1e-12);
    // The rising line now ends in two corners of the box, (-10, -10) and (20, 20), each of which
    // lies on two borders at once.
    expect_lines_on_border({{{5, 5, 0}, {1, 0, 0}}, {{5, 5, 0}, {1, 1, 0}}});
    expect_one_undo_group();
}

TEST_F(CnupdateTest, ZoomingInAndPanningShortensTheLinesAndRemovesOnesOutOfView) {
    const EntityRef across = add_construction_line({0, 5, 0}, {10, 5, 0});
    const EntityRef top = add_construction_line({0, 9, 0}, {10, 9, 0});
    zoom({5, 5, 0}, 4);
    // The zoom shows 3 to 7 both ways. Moving the drawing by (-1, 1) moves the view the other way,
    // to x 4 to 8 and y 2 to 6, so y = 5 stays in view and y = 9 does not.
    host_command({std::string("_.PAN"), Point{0, 0, 0}, Point{-1, 1, 0}});
    run_command({}, kCnupdate);
    EXPECT_NEAR(view_box().xmin, 4, 1e-12);
    EXPECT_NEAR(view_box().ymax, 6, 1e-12);
    expect_lines_on_border({{{5, 5, 0}, {1, 0, 0}}});
    EXPECT_TRUE(erased(across)) << "made again";
    EXPECT_TRUE(erased(top)) << "out of view";
    expect_one_undo_group();
}

TEST_F(CnupdateTest, DuplicatesBecomeOne) {
    // Both pieces lie on y = 2 + x / 2 but share no point and run in opposite directions:
    // duplicates are judged by the endless line, not by the end points.
    add_construction_line({0, 2, 0}, {4, 4, 0});
    add_construction_line({10, 7, 0}, {6, 5, 0});
    add_construction_circle({3, 3, 0}, 2);
    add_construction_circle({3, 3, 0}, 2);
    // The same circle in the world with its normal turned over, so it counts as a duplicate; the
    // radius of 2.5 makes the next one a circle of its own.
    add_construction_circle({3, 3, 0}, 2, {0, 0, -1});
    add_construction_circle({3, 3, 0}, 2.5);
    run_command({}, kCnupdate);
    expect_lines_on_border({{{0, 2, 0}, {2, 1, 0}}});
    const std::vector<MadeCircle> circles = construction_circles();
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_EQ(circles[0].radius, 2);
    EXPECT_EQ(circles[0].normal, (Point{0, 0, 1}));
    EXPECT_NEAR(circles[0].centre[0], 3, 1e-12);
    EXPECT_EQ(circles[1].radius, 2.5);
    expect_one_undo_group();
}

TEST_F(CnupdateTest, AFrozenConstructionLayerIsLeftAlone) {
    add_layer("CN_OLD", 1, 1);
    const EntityRef kept = add_construction_line({0, 5, 0}, {10, 5, 0}, "CN_OLD");
    // The view now reaches from -10 to 20, so an update of this layer would show as a moved end
    // point.
    zoom({5, 5, 0}, 30);
    run_command({}, kCnupdate);
    EXPECT_FALSE(erased(kept));
    const std::vector<MadeLine> lines = construction_lines("CN_OLD");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].a, (Point{0, 5, 0}));
}

TEST_F(CnupdateTest, AUcsOutOfTheWorldPlaneChangesNothing) {
    const EntityRef line = add_construction_line({0, 5, 0}, {10, 5, 0});
    // Leaves the line's ends off the new border, so there is work that the command must decline.
    zoom({5, 5, 0}, 30);
    model_.set_ucs(quillhost::model::Frame::world().rotated(0, 0.5), "", false);
    run_command({}, kCnupdate);
    EXPECT_TRUE(printed("The UCS does not lie in the world XY plane"));
    EXPECT_FALSE(erased(line));
    // The undo group must be closed on the refusal too.
    expect_one_undo_group();
}

TEST_F(CnupdateTest, AViewNotInPlanChangesNothing) {
    const EntityRef line = add_construction_line({0, 5, 0}, {10, 5, 0});
    model_.variables().update("VIEWDIR", Point{1, 1, 1});
    // With the echo off beforehand, a command that simply set it to 1 at the end would be caught;
    // the value found at the start must come back.
    model_.variables().update("CMDECHO", std::int16_t{0});
    run_command({}, kCnupdate);
    EXPECT_TRUE(printed("The view is not a plan view"));
    EXPECT_FALSE(erased(line));
    expect_one_undo_group(0);
}

// The host refuses every entity the program makes: the old ones stay.
TEST_F(CnupdateTest, AHostRefusalKeepsTheOldEntity) {
    const EntityRef line = add_construction_line({0, 5, 0}, {10, 5, 0});
    // The circle does not depend on the view, yet it is made anew as well, which is why its
    // refusal is reported too.
    const EntityRef circle = add_construction_circle({5, 5, 0}, 1);
    zoom({5, 5, 0}, 30);
    refuse_entmake();
    run_command({}, kCnupdate);
    EXPECT_TRUE(printed("The host refused the construction line."));
    EXPECT_TRUE(printed("The host refused the construction circle."));
    // The old entity may go only after its replacement exists; in the other order a refusal would
    // lose the user's line.
    EXPECT_FALSE(erased(line));
    EXPECT_FALSE(erased(circle));
    expect_one_undo_group();
}

TEST_F(CnupdateTest, TwentyFiveConstructionLayersAreAllUpdated) {
    std::vector<EntityRef> old;
    for (int i = 1; i <= 25; ++i) {
        const std::string layer = "CN_L" + std::to_string(i);
        add_layer(layer);
        old.push_back(add_construction_line({0, 5, 0}, {10, 5, 0}, layer.c_str()));
    }
    zoom({5, 5, 0}, 30);
    run_command({}, kCnupdate);
    for (int i = 1; i <= 25; ++i) {
        SCOPED_TRACE(i);
        // The layers count from 1 and the vector from 0.
        EXPECT_TRUE(erased(old[static_cast<std::size_t>(i - 1)]));
        expect_lines_on_border({{{5, 5, 0}, {1, 0, 0}}}, "CN_L" + std::to_string(i));
    }
    // Selection sets must be given back, however many layers the command goes through.
    EXPECT_EQ(model_.selection_sets().open_count(), 0u);
    expect_one_undo_group();
}

class CnentTest : public CnupdateTest {
  protected:
    // The entities of colour 0 without extended data: the plain ones CNENT made.
    std::vector<const quillhost::model::Entity*> plain_entities() const {
        std::vector<const quillhost::model::Entity*> plain;
        for (EntityRef ref : model_.drawing().main_list()) {
            const auto* entity = model_.drawing().entity(ref);
            const Group* colour = quillhost::model::find_group(entity->data, 62);
            // Entities from add_line carry no colour group, so the pointer is tested before it is
            // read. Pointers are collected in drawing order, which the indexed checks rely on.
            if (!entity->erased && entity->xdata.empty() && colour && colour->integer() == 0) {
                plain.push_back(entity);
            }
        }
        return plain;
    }
};

TEST_F(CnentTest, OnlyConstructionLinesAndCirclesBecomePlainEntities) {
    const EntityRef line = add_construction_line({1, 2, 0}, {9, 3, 0});
    const EntityRef circle = add_construction_circle({4, 5, 0}, 1.5, {0, 0, -1});
    const EntityRef ordinary = add_line({0, 0, 0}, {1, 1, 0});
    model_.register_application("DAZ_ERE");
    // It lies on the construction layer and carries the application's extended data, so its type
    // alone keeps it from being converted.
    const EntityRef arc = add({{0, std::string("ARC")},
                               {8, std::string("CN_0")},
                               {10, Point{5, 5, 0}},
                               {40, 1.0},
                               {50, 0.0},
                               {51, 1.0},
                               {-3, std::int32_t{0}},
                               {1001, std::string("DAZ_ERE")}});
    // The entities are selected before the command starts, so run_command needs no answer for a
    // selection prompt.
    model_.set_implied({line, circle, ordinary, arc});
    run_command({}, kCnent);
    EXPECT_TRUE(erased(line));
    EXPECT_TRUE(erased(circle));
    EXPECT_FALSE(erased(ordinary));
    EXPECT_FALSE(erased(arc)) << "neither a line nor a circle";
    const auto plain = plain_entities();
    // Stops the test here on a wrong count, because the checks below index the first two entries.
    ASSERT_EQ(plain.size(), 2u);
    using quillhost::model::find_group;
    using quillhost::model::group_text;
    for (const auto* entity : plain) {
        EXPECT_EQ(group_text(entity->data, 8), "0");
        EXPECT_EQ(find_group(entity->data, 39)->real(), 0.0);
    }
    EXPECT_EQ(plain[0]->type(), "LINE");
    EXPECT_EQ(find_group(plain[0]->data, 10)->point(), (Point{1, 2, 0}));
    EXPECT_EQ(find_group(plain[0]->data, 11)->point(), (Point{9, 3, 0}));
    EXPECT_EQ(plain[1]->type(), "CIRCLE");
    const Point normal = find_group(plain[1]->data, 210)->point();
    EXPECT_EQ(normal, (Point{0, 0, -1}));
    // A circle's centre is stored in the system of its normal, and this normal points down, so it
    // is turned back to world coordinates before the comparison. The conversion may round, hence
    // the tolerance.
    const Point centre = from_entity_system(find_group(plain[1]->data, 10)->point(), normal);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[k], (Point{4, 5, 0})[k], 1e-12);
    EXPECT_EQ(find_group(plain[1]->data, 40)->real(), 1.5);
    expect_one_undo_group();
}

TEST_F(CnentTest, AConstructionEntityStaysWhenTheHostRefusesItsPlainOne) {
    const EntityRef line = add_construction_line({1, 2, 0}, {9, 3, 0});
    model_.set_implied({line});
    refuse_entmake();
    run_command({}, kCnent);
    // Without a plain replacement the construction line must stay, or the user would be left with
    // neither.
    EXPECT_FALSE(erased(line));
    expect_one_undo_group();
}

TEST_F(CnentTest, AnEmptySelectionSaysSo) {
    run_command({PromptAnswer::empty()}, kCnent);
    EXPECT_TRUE(printed("No entities were selected."));
    // With nothing selected there is no set to work on, and the command must not hand the host an
    // invalid one.
    EXPECT_FALSE(printed("bad selection set name"));
    expect_one_undo_group();
}

}  // namespace
}  // namespace linewick::host_testing
