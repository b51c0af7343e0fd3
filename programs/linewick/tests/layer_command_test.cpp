// CNLAYER against the host model: the name branch, the chooser stepping through the
// construction layers with their entities highlighted, the new-layer branch and the report of
// the current construction layer, which is seen through the report itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostlink/apu.h"
#include "msgfile/xmf.h"
#include "programs/linewick/cnl_circles.h"
#include "programs/linewick/cnl_layer_command.h"
#include "programs/linewick/cnl_state.h"
#include "programs/linewick/tests/linewick_host.h"

namespace linewick::host_testing {
namespace {

constexpr int kCnlayer = 3;

class CnlayerTest : public LinewickTest {
  protected:
    // Loads the program and runs CNLAYER once per list of answers, each followed by a CNLAYER
    // answered with Enter that reports the current construction layer.
    void run_cnlayer(const std::vector<std::vector<PromptAnswer>>& runs) {
        session_.add_action(HostAction::load());
        for (const auto& answers : runs) {
            for (const PromptAnswer& answer : answers) model_.add_answer(answer);
            model_.add_answer(PromptAnswer::empty());
            call(kCnlayer);
            call(kCnlayer);
        }
        run_program();
        EXPECT_EQ(model_.answers_left(), 0u);
        EXPECT_EQ(cmdecho(), 1);
    }
    bool reported(const std::string& layer) const {
        return printed("The current construction layer is " + layer + ".");
    }
    // The position of the first text of `output` holding `part`; -1 when none does.
    static int position(const std::vector<std::string>& output, const std::string& part) {
        for (std::size_t i = 0; i < output.size(); ++i) {
            if (output[i].find(part) != std::string::npos) return static_cast<int>(i);
        }
        return -1;
    }
};

class LayerNameTest : public CnlayerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LayerNameTest, ChoosesTheConstructionLayerPrefixedOnce) {
    add_layer("CN_WALLS");
    run_cnlayer({{word("Name"), word(GetParam())}});
    EXPECT_TRUE(reported("CN_WALLS"));
    EXPECT_EQ(model_.tables().find("LAYER", "CN_CN_WALLS"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Typed, LayerNameTest, ::testing::Values("walls", "cn_walls", "CN_WALLS"));

TEST_F(CnlayerTest, ANameThatDoesNotExistIsRefused) {
    run_cnlayer({{word("Name"), word("none")}});
    EXPECT_TRUE(printed("There is no layer CN_NONE."));
    EXPECT_TRUE(reported("CN_0"));
}

// The drawing of the chooser's tests: CN_A holding a construction line, CN_B holding only an
// ordinary one, CN_C frozen and holding a construction line, and CN_0, the current
// construction layer, holding one too.
class ChooserTest : public CnlayerTest {
  protected:
    ChooserTest() {
        add_layer("CN_A");
        add_layer("CN_B");
        add_layer("CN_C", 1, 1);
        on_a_ = add_construction_line({0, 1, 0}, {10, 1, 0}, "CN_A");
        add_line({0, 2, 0}, {10, 2, 0}, "CN_B");
        on_c_ = add_construction_line({0, 3, 0}, {10, 3, 0}, "CN_C");
        add_construction_line({0, 4, 0}, {10, 4, 0}, "CN_0");
    }
    std::string handle(EntityRef ref) const { return model_.drawing().entity(ref)->handle; }
    // Where the program offered the layer among its texts; -1 when it did not.
    int offered(const char* layer) const {
        const auto& texts = session_.printed();
        const int holding = position(texts, std::string("Layer ") + layer + ": its construction");
        return holding >= 0 ? holding
                            : position(texts, std::string("Layer ") + layer + " holds no");
    }
    // Where the host recorded the entity's redraw in the mode.
    int redrawn(EntityRef ref, int mode) const {
        return position(model_.output(),
                        "[redraw " + handle(ref) + " mode " + std::to_string(mode) + "]");
    }

    EntityRef on_a_;
    EntityRef on_c_;
};

TEST_F(ChooserTest, StepsThroughTheHoldingLayersThenTheEmptyOnesNeverTheCurrentOne) {
    run_cnlayer({{word("Name"), PromptAnswer::empty(), word("No"), word("No"), word("Yes")}});
    EXPECT_TRUE(reported("CN_B"));
    ASSERT_GE(offered("CN_A"), 0);
    EXPECT_LT(offered("CN_A"), offered("CN_C"));
    EXPECT_LT(offered("CN_C"), offered("CN_B"));
    EXPECT_TRUE(printed("Layer CN_B holds no construction entities."));
    EXPECT_EQ(offered("CN_0"), -1);
    // Each layer's construction entities are highlighted while it is offered.
    EXPECT_GE(redrawn(on_a_, 3), 0);
    EXPECT_LT(redrawn(on_a_, 3), redrawn(on_a_, 4));
    EXPECT_LT(redrawn(on_a_, 4), redrawn(on_c_, 3));
    EXPECT_LT(redrawn(on_c_, 3), redrawn(on_c_, 4));
    // Declined, the frozen layer is frozen again, and off.
    const auto [colour, flags] = layer_state("CN_C");
    EXPECT_LT(colour, 0);
    EXPECT_EQ(flags & 1, 1);
}

TEST_F(ChooserTest, AFrozenLayerAcceptedIsThawedAndOn) {
    run_cnlayer({{word("Name"), PromptAnswer::empty(), word("No"), PromptAnswer::empty()}});
    EXPECT_TRUE(reported("CN_C"));
    EXPECT_EQ(layer_state("CN_C"), (std::pair{1, 0}));
}

TEST_F(ChooserTest, BreakingOffKeepsTheCurrentLayerAndOffersNoEmptyOne) {
    run_cnlayer({{word("Name"), PromptAnswer::empty(), PromptAnswer::cancel()}});
    EXPECT_TRUE(reported("CN_0"));
    EXPECT_EQ(offered("CN_B"), -1);
    EXPECT_EQ(offered("CN_C"), -1);
}

TEST_F(ChooserTest, TheHostsCurrentLayerIsOnlySwitchedOffAfterItsConfirmation) {
    add_layer("CN_A", -1);
    model_.variables().update("CLAYER", std::string("CN_A"));
    run_cnlayer({{word("Name"), PromptAnswer::empty(), word("No"), word("No"), word("No")}});
    EXPECT_TRUE(printed("No construction layer was chosen."));
    EXPECT_TRUE(reported("CN_0"));
    EXPECT_EQ(commands_with("\"_OFF\" \"CN_A\" \"_Y\""), 1);
    EXPECT_EQ(commands_with("\"_FREEZE\" \"CN_A\""), 0);
    const auto [colour, flags] = layer_state("CN_A");
    EXPECT_LT(colour, 0);
    EXPECT_EQ(flags, 0);
}

TEST_F(CnlayerTest, TheChooserOffersEachOfTwentyFiveConstructionLayers) {
    std::vector<PromptAnswer> answers = {word("Name"), PromptAnswer::empty()};
    for (int i = 1; i <= 25; ++i) {
        const std::string layer = "CN_L" + std::to_string(i);
        add_layer(layer);
        add_construction_line({0, 1, 0}, {10, 1, 0}, layer.c_str());
        answers.push_back(word("No"));
    }
    run_cnlayer({answers});
    for (int i = 1; i <= 25; ++i) {
        EXPECT_TRUE(printed("Layer CN_L" + std::to_string(i) + ": its construction")) << i;
    }
    EXPECT_TRUE(printed("No construction layer was chosen."));
    EXPECT_EQ(model_.selection_sets().open_count(), 0u) << "every layer's set given back";
}

TEST_F(CnlayerTest, TheNewLayerBranch) {
    add_layer("CN_WALLS", 5);
    const std::string too_long = "CN_" + std::string(40, 'W');
    run_cnlayer({{word("NEw"), word("walls")},
                 {word("NEw"), word(too_long.c_str() + 3)},
                 {word("NEw"), word("doors")}});
    EXPECT_TRUE(printed("The layer CN_WALLS exists already."));
    EXPECT_EQ(layer_state("CN_WALLS"), (std::pair{5, 0})) << "nothing changed";
    // The long name is the host's to refuse, whole; nothing is cut into another name.
    EXPECT_TRUE(shown("Invalid layer name: " + too_long));
    for (const auto& record : model_.tables().records("LAYER")) {
        EXPECT_EQ(quillhost::model::group_text(record.data, 2).rfind("CN_WWW", 0),
                  std::string::npos);
    }
    int reports = 0;
    for (const std::string& text : session_.printed()) {
        reports += text.find("The current construction layer is CN_0.") != std::string::npos;
    }
    EXPECT_EQ(reports, 2) << "unchanged after the refusal";
    EXPECT_TRUE(reported("CN_DOORS"));
    const auto* doors = model_.tables().find("LAYER", "CN_DOORS");
    ASSERT_NE(doors, nullptr);
    EXPECT_EQ(quillhost::model::find_group(doors->data, 62)->integer(), 1);
    EXPECT_EQ(quillhost::model::group_text(doors->data, 6), "CONSTRUCTION");
}

// A command run with the current construction layer gone: the program's main sets a current
// layer the drawing lacks and runs it.
QelHandler command_on_lost_layer = nullptr;

int lost_layer_main(int argc, char** argv) {
    qel_init(argc, argv);
    xmf_open(qel_program_path(), qel_appfatal);
    cnl_state().current_layer = "CN_GONE";
    apu_begin_command(2);
    command_on_lost_layer();
    apu_end_command();
    xmf_close();
    qel_exit(1);
}

class LostLayerTest : public ::testing::Test, public qlk::testing::ProgramHost {
  protected:
    LostLayerTest() : ProgramHost(lost_layer_main, "linewick") {
        // The default layer is there, but off.
        model_.tables().put(
            "LAYER",
            {{2, std::string("CN_0")}, {62, std::int32_t{-1}}, {6, std::string("CONTINUOUS")}});
        model_.add_answer(PromptAnswer::empty());
    }
    void expect_default_layer_shown() const {
        EXPECT_EQ(cnl_state().current_layer, "CN_0");
        EXPECT_GT(quillhost::model::find_group(model_.tables().find("LAYER", "CN_0")->data, 62)
                      ->integer(),
                  0);
    }
};

TEST_F(LostLayerTest, EnterAtCnlayerReportsALostLayerAndFallsBackToTheDefault) {
    command_on_lost_layer = cnl_cnlayer;
    run_program();
    EXPECT_TRUE(printed("The construction layer CN_GONE no longer exists."));
    EXPECT_TRUE(printed("Construction entities go to layer CN_0."));
    expect_default_layer_shown();
}

TEST_F(LostLayerTest, AConstructionCommandFallsBackToTheDefaultLayer) {
    command_on_lost_layer = cnl_cncircle;
    run_program();
    EXPECT_TRUE(printed("The construction layer CN_GONE no longer exists."));
    EXPECT_TRUE(printed("Construction entities go to layer CN_0."));
    expect_default_layer_shown();
    EXPECT_EQ(model_.answers_left(), 0u);
}

}  // namespace
}  // namespace linewick::host_testing
