// The host commands of the rendering library's drawing set-up: DVIEW answered positionally,
// VIEW _SA, STYLE with its last question open under CMDACTIVE, HANDLES _ON.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "standins/host/model/host_model.h"

namespace quillhost::model {
namespace {

// Feeds whole commands to a HostModel word by word and checks what they leave behind in the system
// variables, the symbol tables and the command log. Each test starts with a fresh model, but
// commands within a test build on one another: VIEW saves the view that DVIEW has just set, and a
// second call can answer a question that STYLE left open.
class RenderSetupCommandsTest : public ::testing::Test {
  protected:
    HostModel::CommandEnd command(std::vector<GroupValue> words) {
        for (GroupValue& word : words) model_.command_word({std::move(word), false, {}});
        // Ends the words supplied, not necessarily the command: STYLE below is still active after
        // this call.
        return model_.end_command();
    }
    HostModel model_;
};

TEST_F(RenderSetupCommandsTest, DviewSetsTheViewAndViewSaSavesIt) {
    const auto s = [](const char* text) { return GroupValue{std::string(text)}; };
    // The answers are positional. _PO takes the target and then the camera, so VIEWDIR is (1, 2,
    // 13) - (1, 2, 3) = (0, 0, 10). The twist is given as 90 degrees and stored as pi/2 radians.
    command({s("_.DVIEW"), EntityRef{1}, s(""), s("_OFF"), s("_PO"), Point{1, 2, 3},
             Point{1, 2, 13}, s("_TW"), 90.0, s("_DI"), s(""), s("_ZO"), 35.0, s("")});
    ASSERT_TRUE(model_.commands().back().carried_out);
    EXPECT_EQ(model_.variables().point("TARGET"), (Point{1, 2, 3}));
    EXPECT_EQ(model_.variables().point("VIEWDIR"), (Point{0, 0, 10}));
    EXPECT_NEAR(model_.variables().real("VIEWTWIST"), std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(model_.variables().real("LENSLENGTH"), 35.0);
    EXPECT_EQ(as_integer(*model_.variables().value("VIEWMODE")), 1) << "perspective, no clipping";

    command({s("_.VIEW"), s("_SA"), s("shot1")});
    // The view was saved as "shot1"; finding it as "SHOT1" shows that table names ignore case.
    const TableRecord* view = model_.tables().find("VIEW", "SHOT1");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(group_point(view->data, 12), (Point{1, 2, 3}));
    EXPECT_EQ(group_real(view->data, 42), 35.0);

    // With target and camera equal the view direction would have zero length, so the command is
    // refused.
    command({s("_.DVIEW"), EntityRef{1}, s(""), s("_PO"), Point{0, 0, 0}, Point{0, 0, 0}, s("")});
    EXPECT_FALSE(model_.commands().back().carried_out) << "a position on the target";
    command({s("_.DVIEW"), EntityRef{1}, s(""), s("_NOSUCH"), s("")});
    EXPECT_FALSE(model_.commands().back().carried_out);
}

TEST_F(RenderSetupCommandsTest, StyleStaysOpenForItsLastAnswer) {
    const auto s = [](const char* text) { return GroupValue{std::string(text)}; };
    // One answer short: the vertical question is still waiting when these words run out.
    command({s("_.STYLE"), s("UMBREL"), s("simplex"), 0.2, 1.0, 0.0, s("_NO"), s("_NO")});
    EXPECT_EQ(as_integer(*model_.variables().value("CMDACTIVE")), 1) << "the vertical question";
    // The record is made only when the last answer arrives, so an open command leaves the table as
    // it was.
    EXPECT_EQ(model_.tables().find("STYLE", "UMBREL"), nullptr);
    command({s("_NO")});
    EXPECT_EQ(as_integer(*model_.variables().value("CMDACTIVE")), 0);
    const TableRecord* style = model_.tables().find("STYLE", "UMBREL");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(group_text(style->data, 3), "simplex");
    EXPECT_EQ(group_real(style->data, 40), 0.2);

    command({s("_.HANDLES"), s("_ON")});
    EXPECT_EQ(as_integer(*model_.variables().value("HANDLES")), 1);
}

TEST_F(RenderSetupCommandsTest, TheTextFontsAreOnTheSupportPath) {
    // Needed before any lookup here, because this fixture sets no support path of its own.
    model_.set_support_path({HOST_SUPPORT});
    EXPECT_TRUE(model_.locate_file("simplex.qsh").has_value());
    EXPECT_TRUE(model_.locate_file("TXT.QSH").has_value());
}

}  // namespace
}  // namespace quillhost::model
