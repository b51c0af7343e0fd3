// CNCIRCLE by every option against the host model: each CIRCLE written back is checked for its
// groups and extended data and against the centre, radius and normal computed here.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "programs/linewick/tests/linewick_host.h"

namespace linewick::host_testing {
namespace {

// Data rows drive the parameterised test: a row's script supplies the prompt answers, and the
// circles written are compared with the row's list in order. The script gets the fixture because
// it may first add entities to the model, whose references then go into its picks. The shared test
// body adds the closing empty answer, so a script ends with its last real answer. A separate test
// passes arguments to the function form instead of queueing answers. Both check that command echo
// is on again and no undo group is left open.
constexpr int kCncircle = 1;

PromptAnswer option(const char* keyword) {
    return PromptAnswer::keyword_of(keyword);
}
PromptAnswer real(double value) {
    return PromptAnswer::of(value);
}

// The normal defaults to +z, so only a row whose circle faces another way spells it out.
struct ExpectedCircle {
    Point centre;
    double radius;
    Point normal = {0, 0, 1};
};

// The script is a plain function pointer, so its lambdas cannot capture; what they need from the
// fixture comes in through the parameter. An empty circle list means that the command must write
// nothing.
struct CircleCase {
    const char* what;
    std::vector<PromptAnswer> (*script)(LinewickTest& test);
    std::vector<ExpectedCircle> circles;
    const char* message = nullptr;  // a text that must have been printed
};

// GoogleTest finds this overload by argument-dependent lookup and shows the row's description in
// place of the raw bytes of the struct.
void PrintTo(const CircleCase& c, std::ostream* out) {
    *out << c.what;
}

class CncircleOptionTest : public LinewickTest, public ::testing::WithParamInterface<CircleCase> {};

TEST_P(CncircleOptionTest, MakesTheCirclesOfTheClosedForm) {
    const CircleCase& c = GetParam();
    // This must come before run_command: the script may add the entities that the command is about
    // to pick.
    std::vector<PromptAnswer> answers = c.script(*this);
    answers.push_back(PromptAnswer::empty());  // ends the command
    run_command(std::move(answers), kCncircle);
    const std::vector<MadeCircle> made = construction_circles();
    // A fatal check, because the loop indexes the expected list by the position of the made circle
    // and would read past its end if more circles were made than expected.
    ASSERT_EQ(made.size(), c.circles.size());
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE("circle " + std::to_string(i));
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(made[i].centre[k], c.circles[i].centre[k], 1e-9);
            EXPECT_NEAR(made[i].normal[k], c.circles[i].normal[k], 1e-9);
        }
        EXPECT_NEAR(made[i].radius, c.circles[i].radius, 1e-9);
    }
    if (c.message != nullptr) {
        EXPECT_TRUE(printed(c.message)) << c.message;
    }
    // A lower bound, so further groups are allowed: two expected circles need at least 3, and a
    // refused row still needs 1.
    EXPECT_GE(commands_with("\"_GROUP\""), static_cast<int>(c.circles.size()) + 1)
        << "an undo group per circle, and the load's";
    EXPECT_EQ(model_.undo_depth(), 0);
    EXPECT_EQ(cmdecho(), 1);
    // An answer left over would mean that the command asked for less than the script foresaw, for
    // example by ending early.
    EXPECT_EQ(model_.answers_left(), 0u);
}

const double kDegree = std::numbers::pi / 180;

const CircleCase kCircleCases[] = {
    {"a centre and a radius",
     [](LinewickTest&) {
         return std::vector{at(2, 3), real(5)};
     },
     {{{2, 3, 0}, 5}}},
    {"three points on a line make no circle",
     [](LinewickTest&) {
         return std::vector{option("3P"), at(0, 0), at(1, 1), at(2, 2)};
     },
     {},
     "The three points lie on one line: no circle."},
    {"three points",
     [](LinewickTest&) {
         // The angle at (0, 0) is right, so the side from (4, 0) to (0, 4) is a diameter: centre
         // (2, 2), radius sqrt(32) / 2 = sqrt(8).
         return std::vector{option("3P"), at(0, 0), at(4, 0), at(0, 4)};
     },
     {{{2, 2, 0}, std::sqrt(8.0)}}},
    {"two diameter points",
     [](LinewickTest&) {
         return std::vector{option("2P"), at(0, 0), at(4, 0)};
     },
     {{{2, 0, 0}, 2}}},
    {"an arc copied as its full circle",
     [](LinewickTest& test) {
         const EntityRef arc = test.add({{0, std::string("ARC")},
                                         {8, std::string("0")},
                                         {10, Point{5, 5, 0}},
                                         {40, 2.0},
                                         {50, 0.0},
                                         {51, 90 * kDegree}});
         // The pick (7, 5) is the arc's start point, 2 to the right of its centre.
         return std::vector{option("Copy"), entity_pick(arc, 7, 5)};
     },
     {{{5, 5, 0}, 2}}},
    {"a circle inside a block reference scaled 2 takes twice its radius",
     [](LinewickTest& test) {
         const auto [member, insert] = test.inserted_circle({3, 5, 0}, 2, 2);
         return std::vector{option("Copy"), entity_pick(member, 3, 7, {insert})};
     },
     {{{3, 5, 0}, 2}}},
    {"offset 1 from a circle of radius 3: outside by default, inside by keyword, 5 inside refused",
     [](LinewickTest& test) {
         const EntityRef c = test.add_circle({5, 5, 0}, 3);
         // The first answer takes the default side, 3 + 1 = 4; the second gives 3 - 1 = 2; the
         // third would give 3 - 5 = -2, so it adds no circle and prints the message.
         return std::vector{option("Offset"), entity_pick(c, 8, 5), real(1), PromptAnswer::empty(),
                            option("Offset"), entity_pick(c, 8, 5), real(1), word("Inside"),
                            option("Offset"), entity_pick(c, 8, 5), real(5), word("Inside")};
     },
     {{{5, 5, 0}, 4}, {{5, 5, 0}, 2}},
     "A construction circle needs a radius."},
    {"the outer offset keeps the picked circle's normal",
     [](LinewickTest& test) {
         const Point down = {0, 0, -1};
         // Group 10 of a CIRCLE is in the entity's own coordinate system, which depends on the
         // normal in group 210, so the world centre is converted first.
         const EntityRef c = test.add({{0, std::string("CIRCLE")},
                                       {8, std::string("0")},
                                       {10, test.to_entity_system({5, 5, 0}, down)},
                                       {40, 3.0},
                                       {210, down}});
         // The distance is negative, yet the expected radius is 3 + 1 = 4: the keyword decides the
         // side, not the sign.
         return std::vector{option("Offset"), entity_pick(c, 8, 5), real(-1), word("Outside")};
     },
     {{{5, 5, 0}, 4, {0, 0, -1}}}},
    {"Enter at the offset and a point at distance 7",
     [](LinewickTest& test) {
         const EntityRef c = test.add_circle({5, 5, 0}, 3);
         // The point (12, 5) is 12 - 5 = 7 from the centre, and that distance becomes the new
         // radius.
         return std::vector{option("Offset"), entity_pick(c, 8, 5), PromptAnswer::empty(),
                            at(12, 5)};
     },
     {{{5, 5, 0}, 7}}},
    {"a circle not parallel to the UCS's XY plane is refused for a copy and an offset",
     [](LinewickTest& test) {
         const Point side = {1, 0, 0};
         const EntityRef c = test.add({{0, std::string("CIRCLE")},
                                       {8, std::string("0")},
                                       {10, test.to_entity_system({5, 5, 0}, side)},
                                       {40, 1.0},
                                       {210, side}});
         // No distance follows the Offset pick: the refusal comes before that prompt, and the
         // check for unused answers would catch a spare one.
         return std::vector{option("Copy"), entity_pick(c, 5, 5), option("Offset"),
                            entity_pick(c, 5, 5)};
     },
     {},
     "That circle does not lie in the UCS's XY plane."},
    {"a LINE is no circle to copy",
     [](LinewickTest& test) {
         const EntityRef l = test.add_line({0, 0, 0}, {4, 4, 0});
         return std::vector{option("Copy"), entity_pick(l, 2, 2)};
     },
     {},
     "That is not a circle or an arc."},
};

INSTANTIATE_TEST_SUITE_P(Options, CncircleOptionTest, ::testing::ValuesIn(kCircleCases));

// The function form takes its arguments; a bad one fails every later prompt, which ends the
// command instead of asking again.
TEST_F(LinewickTest, CncircleAsAFunctionEndsOnABadArgument) {
    session_.add_action(HostAction::load());
    // The centre and radius make one circle before the string reaches the next prompt and fails
    // it, so exactly one circle of radius 2 must remain.
    call(kCncircle + 6,
         {quillhost::HostValue::make_point(1, 1, 0), quillhost::HostValue::make_real(2),
          quillhost::HostValue::make_string("nonsense")});
    run_program();
    const std::vector<MadeCircle> made = construction_circles();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NEAR(made[0].radius, 2, 1e-12);
    EXPECT_EQ(cmdecho(), 1);
    EXPECT_EQ(model_.undo_depth(), 0);
}

}  // namespace
}  // namespace linewick::host_testing
