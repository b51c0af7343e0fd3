// The fixture of linewick's tests against the host model in one process: linewick's main runs
// on the test's thread behind the link, served by a host session whose answers come from the
// model. Scripted answers, entities added to the drawing, and the construction entities read
// back with their groups checked.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "hostlink/tests/program_host.h"
#include "programs/linewick/cnl_program.h"

namespace linewick::host_testing {

using quillhost::HostAction;
using quillhost::model::EntityRef;
using quillhost::model::Group;
using quillhost::model::GroupList;
using quillhost::model::Point;
using quillhost::model::PromptAnswer;

inline constexpr int kCnline = 0;
inline constexpr int kDazere = 5;
inline constexpr int kCnlineFunction = 6;

inline PromptAnswer word(const char* text) {
    return PromptAnswer::of(std::string(text));
}
inline PromptAnswer at(double x, double y) {
    return PromptAnswer::of(Point{x, y, 0});
}
inline PromptAnswer event(int type, double x, double y) {
    PromptAnswer answer = at(x, y);
    answer.event = type;
    return answer;
}
inline PromptAnswer track(double x, double y) {
    return event(5, x, y);
}
inline PromptAnswer pick_event(double x, double y) {
    return event(3, x, y);
}
inline PromptAnswer key() {
    return event(2, 0, 0);
}
inline PromptAnswer entity_pick(EntityRef entity, double x, double y,
                                std::vector<EntityRef> containers = {}) {
    PromptAnswer answer = PromptAnswer::of(entity);
    answer.pick = {x, y, 0};
    answer.containers = std::move(containers);
    return answer;
}

// A line through `through` along `direction` (z = 0), as it must come out.
struct ExpectedLine {
    Point through;
    Point direction;
};

struct MadeLine {
    Point a, b;
    EntityRef ref;
};

// A construction CIRCLE as read back: its centre in world coordinates.
struct MadeCircle {
    Point centre;
    double radius;
    Point normal;
    EntityRef ref;
};

class LinewickTest : public ::testing::Test, public qlk::testing::ProgramHost {
  public:
    LinewickTest() : ProgramHost(cnl_main, "linewick") {
        model_.set_support_path({QUILL_HOST_SUPPORT});
        // A plan view of x 0..10, y 0..10.
        model_.variables().update("VIEWCTR", Point{5, 5, 0});
        model_.variables().update("VIEWSIZE", 10.0);
        model_.variables().update("SCREENSIZE", Point{400, 400, 0});
    }

    EntityRef add(GroupList data) {
        const auto made = model_.make_entity(data);
        EXPECT_TRUE(made.error.empty()) << made.error;
        return model_.drawing().main_list().back();
    }
    EntityRef add_line(Point a, Point b, const char* layer = "0") {
        return add({{0, std::string("LINE")}, {8, std::string(layer)}, {10, a}, {11, b}});
    }
    EntityRef add_circle(Point centre, double radius) {
        return add({{0, std::string("CIRCLE")}, {8, std::string("0")}, {10, centre}, {40, radius}});
    }

    // A construction LINE or CIRCLE as the program makes them.
    EntityRef add_construction_line(Point a, Point b, const char* layer = "CN_0") {
        model_.register_application("DAZ_ERE");
        return add({{0, std::string("LINE")},
                    {8, std::string(layer)},
                    {62, std::int32_t{256}},
                    {6, std::string("BYLAYER")},
                    {10, a},
                    {11, b},
                    {-3, std::int32_t{0}},
                    {1001, std::string("DAZ_ERE")},
                    {1010, Point{0, 0, 1}}});
    }
    EntityRef add_construction_circle(Point centre, double radius, Point normal = {0, 0, 1},
                                      const char* layer = "CN_0") {
        model_.register_application("DAZ_ERE");
        return add({{0, std::string("CIRCLE")},
                    {8, std::string(layer)},
                    {62, std::int32_t{256}},
                    {6, std::string("BYLAYER")},
                    {10, to_entity_system(centre, normal)},
                    {40, radius},
                    {210, normal},
                    {-3, std::int32_t{0}},
                    {1001, std::string("DAZ_ERE")},
                    {1010, normal}});
    }
    // A layer of the colour (negative: off) and flags (1: frozen).
    void add_layer(const std::string& name, int colour = 1, int flags = 0) {
        model_.tables().put("LAYER", {{2, name},
                                      {62, std::int32_t{colour}},
                                      {70, std::int32_t{flags}},
                                      {6, std::string("CONTINUOUS")}});
    }
    // The layer's colour and flags.
    std::pair<int, int> layer_state(const std::string& name) const {
        const auto* layer = model_.tables().find("LAYER", name);
        if (layer == nullptr) return {0, -1};
        const Group* flags = quillhost::model::find_group(layer->data, 70);
        return {quillhost::model::find_group(layer->data, 62)->integer(),
                flags ? flags->integer() : 0};
    }

    Point to_entity_system(Point p, Point normal) const {
        using quillhost::model::CoordinateSystem;
        return *model_.transform(p, {CoordinateSystem::Kind::kWorld, {}, {}},
                                 {CoordinateSystem::Kind::kExtrusion, {}, normal}, false);
    }
    Point from_entity_system(Point p, Point normal) const {
        using quillhost::model::CoordinateSystem;
        return *model_.transform(p, {CoordinateSystem::Kind::kExtrusion, {}, normal},
                                 {CoordinateSystem::Kind::kWorld, {}, {}}, false);
    }

    // Loads the program, runs the command with the answers and ends.
    int run_command(std::vector<PromptAnswer> answers, int code = kCnline) {
        for (PromptAnswer& answer : answers) model_.add_answer(std::move(answer));
        session_.add_action(HostAction::load());
        call(code);
        return run_program();
    }

    // Calls `take` with each construction entity of the type on the layer, its colour, linetype
    // and application checked.
    template <typename Take>
    void each_construction(const char* type, const std::string& layer, Take take) const {
        for (EntityRef ref : model_.drawing().main_list()) {
            const auto* entity = model_.drawing().entity(ref);
            if (entity->erased || entity->type() != type || entity->xdata.empty()) continue;
            const GroupList& data = entity->data;
            if (quillhost::model::group_text(data, 8) != layer) continue;
            EXPECT_EQ(quillhost::model::find_group(data, 62)->integer(), 256);
            EXPECT_EQ(quillhost::model::group_text(data, 6), "BYLAYER");
            EXPECT_EQ(entity->xdata[0].application, "DAZ_ERE");
            const Group* normal = quillhost::model::find_group(entity->xdata[0].groups, 1010);
            EXPECT_NE(normal, nullptr);
            if (normal != nullptr) take(*entity, data, normal->point());
        }
    }

    // The construction LINEs of the layer, made in the world plane.
    std::vector<MadeLine> construction_lines(const std::string& layer = "CN_0") const {
        std::vector<MadeLine> lines;
        each_construction("LINE", layer, [&](const auto& entity, const GroupList& data, Point up) {
            EXPECT_EQ(up, (Point{0, 0, 1}));
            lines.push_back({quillhost::model::find_group(data, 10)->point(),
                             quillhost::model::find_group(data, 11)->point(), entity.name});
        });
        return lines;
    }

    // The construction CIRCLEs of the layer, their extended data holding their normal.
    std::vector<MadeCircle> construction_circles(const std::string& layer = "CN_0") const {
        std::vector<MadeCircle> circles;
        each_construction(
            "CIRCLE", layer, [&](const auto& entity, const GroupList& data, Point marked) {
                const Point normal = quillhost::model::find_group(data, 210)->point();
                EXPECT_EQ(marked, normal);
                circles.push_back(
                    {from_entity_system(quillhost::model::find_group(data, 10)->point(), normal),
                     quillhost::model::find_group(data, 40)->real(), normal, entity.name});
            });
        return circles;
    }

    bool erased(EntityRef ref) const { return model_.drawing().entity(ref)->erased; }

    // The recorded host commands whose words hold `part`.
    int commands_with(const std::string& part) const {
        int count = 0;
        for (const auto& command : model_.commands()) {
            std::string words;
            for (const std::string& w : command.words) words += w + " ";
            if (words.find(part) != std::string::npos) ++count;
        }
        return count;
    }

    // The lines made, in order, against the expected ones: each on its line, with both ends
    // on the border of the view box 0..10.
    void expect_lines(const std::vector<ExpectedLine>& expected) const {
        const std::vector<MadeLine> made = construction_lines();
        ASSERT_EQ(made.size(), expected.size());
        for (std::size_t i = 0; i < made.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i));
            const ExpectedLine& want = expected[i];
            const double length = std::hypot(want.direction[0], want.direction[1]);
            for (const Point& end : {made[i].a, made[i].b}) {
                const double off = ((end[0] - want.through[0]) * want.direction[1] -
                                    (end[1] - want.through[1]) * want.direction[0]) /
                                   length;
                // Within the nudge that keeps equal radii apart.
                EXPECT_NEAR(off, 0.0, 1e-5) << end[0] << "," << end[1];
                const bool on_border = std::fabs(end[0]) < 1e-6 || std::fabs(end[0] - 10) < 1e-6 ||
                                       std::fabs(end[1]) < 1e-6 || std::fabs(end[1] - 10) < 1e-6;
                EXPECT_TRUE(on_border) << end[0] << "," << end[1];
                EXPECT_GT(end[0], -1e-6);
                EXPECT_LT(end[0], 10 + 1e-6);
                EXPECT_GT(end[1], -1e-6);
                EXPECT_LT(end[1], 10 + 1e-6);
            }
        }
    }

    // Every band drawn is drawn once more to take it off.
    void expect_bands_in_pairs() const {
        std::vector<std::string> open;
        for (const std::string& text : model_.output()) {
            if (text.rfind("[vectors", 0) != 0) continue;
            bool removed = false;
            for (auto it = open.begin(); it != open.end(); ++it) {
                if (*it == text) {
                    open.erase(it);
                    removed = true;
                    break;
                }
            }
            if (!removed) open.push_back(text);
        }
        EXPECT_TRUE(open.empty()) << open.size() << " bands left on the screen";
    }

    // True when the host recorded a text (vectors, redraws) holding `part`.
    bool shown(const std::string& part) const {
        for (const std::string& text : model_.output()) {
            if (text.find(part) != std::string::npos) return true;
        }
        return false;
    }

    // A block `name` of one member, inserted at `at` with the scales and rotation: the member
    // and the INSERT.
    std::pair<EntityRef, EntityRef> inserted(const char* name, GroupList member, Point at,
                                             double x_scale, double y_scale, double rotation) {
        model_.make_entity({{0, std::string("BLOCK")},
                            {2, std::string(name)},
                            {70, std::int32_t{0}},
                            {10, Point{}}});
        model_.make_entity(member);
        model_.make_entity({{0, std::string("ENDBLK")}});
        const EntityRef inside = model_.drawing().block_members(name)[1];
        const EntityRef insert = add({{0, std::string("INSERT")},
                                      {2, std::string(name)},
                                      {10, at},
                                      {41, x_scale},
                                      {42, y_scale},
                                      {43, 1.0},
                                      {50, rotation}});
        return {inside, insert};
    }
    // A block of one LINE from (0, 0) to (1, 0), inserted at (2, 3) scaled 2 and turned by 90
    // degrees: its LINE lies from (2, 3) to (2, 5) in the drawing.
    std::pair<EntityRef, EntityRef> inserted_line() {
        return inserted("B",
                        {{0, std::string("LINE")},
                         {8, std::string("0")},
                         {10, Point{0, 0, 0}},
                         {11, Point{1, 0, 0}}},
                        {2, 3, 0}, 2, 2, std::numbers::pi / 2);
    }
    // A block of the unit circle about the origin, inserted at `at` with the scales.
    std::pair<EntityRef, EntityRef> inserted_circle(Point at, double x_scale, double y_scale) {
        return inserted(
            "C",
            {{0, std::string("CIRCLE")}, {8, std::string("0")}, {10, Point{0, 0, 0}}, {40, 1.0}},
            at, x_scale, y_scale, 0.0);
    }
    // A polyline of the flags through the points with the bulges: its vertices, then the
    // SEQEND.
    std::vector<EntityRef> polyline(int flags, std::vector<std::pair<Point, double>> vertices) {
        model_.make_entity(
            {{0, std::string("POLYLINE")}, {66, std::int32_t{1}}, {70, std::int32_t{flags}}});
        for (const auto& [point, bulge] : vertices) {
            model_.make_entity({{0, std::string("VERTEX")}, {10, point}, {42, bulge}});
        }
        model_.make_entity({{0, std::string("SEQEND")}});
        std::vector<EntityRef> parts;
        EntityRef at = model_.drawing().last();
        while ((at = model_.drawing().next(at)).id != 0) parts.push_back(at);
        return parts;
    }

    int cmdecho() const { return model_.variables().integer("CMDECHO"); }
};

}  // namespace linewick::host_testing
