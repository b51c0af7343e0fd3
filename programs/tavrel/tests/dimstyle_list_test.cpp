// The dimension style list: the rules for names and families, its order, building it from a
// drawing with family children and overrides, and the commands that save it in and out of the
// dimensioning command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/tavrel/tests/dimstyle_host.h"
#include "programs/tavrel/tvr_dimstyle_list.h"

namespace tavrel::testing {
namespace {

// Tests the dimension style list from its name rules up to saving it. The name tests call the
// string helpers without a host, while the others run over a started host link. For those,
// commands in SetUp create styles in the model, dstyle_build_list turns the drawing into entries,
// the test edits the entries directly, and dstyle_save_list sends commands whose effect is read
// back from the model's tables and variables. The save test inherits the list fixture and so
// starts from the same drawing as the building test.
TEST(DimStyleNamesTest, FamiliesAndVisibleLengths) {
    struct Case {
        const char* name;
        int family;
        const char* stripped;
    };
    // A family is a dollar sign and an accepted digit after a non-empty name. The digits 5 and 1
    // are not accepted, and "$3" has no name before it, so these give -1 and are left unstripped.
    for (const Case& c : {Case{"STD$0", 0, "STD"}, Case{"A$3", 3, "A"}, Case{"A$7", 7, "A"},
                          Case{"$3", -1, "$3"}, Case{"A$5", -1, "A$5"}, Case{"A$1", -1, "A$1"},
                          Case{"A3", -1, "A3"}, Case{"STD", -1, "STD"}}) {
        EXPECT_EQ(dstyle_family_of(c.name), c.family) << c.name;
        EXPECT_EQ(dstyle_strip_family(c.name), c.stripped) << c.name;
    }
    // An existing family suffix is replaced, not added to, and asking for the parent removes it.
    EXPECT_EQ(dstyle_with_family("STD$0", 4), "STD$4");
    EXPECT_EQ(dstyle_with_family("STD$0", kDimParent), "STD");
    EXPECT_EQ(dstyle_with_family("STD", 7), "STD$7");

    struct Length {
        const char* name;
        int length;
    };
    // A complete \U+ sequence counts as one character, so the first escaped name is 1 + 3 = 4. The
    // \M+ sequence counts as two, which with X makes 3. A bad or missing hex digit leaves the
    // sequence as plain characters, 7 and 6 of them.
    for (const Length& c : {Length{"ABC", 3}, Length{"\\U+00E9ABC", 4}, Length{"\\M+18140X", 3},
                            Length{"\\U+00G9", 7}, Length{"\\U+00E", 6}, Length{"", 0}}) {
        EXPECT_EQ(dstyle_visible_length(c.name), c.length) << c.name;
    }
}

// Found ignoring case by the character tables the link brings.
using DimStyleOrderTest = DimStyleHostTest;

TEST_F(DimStyleOrderTest, TheListKeepsItsOrder) {
    DimStyleList list;
    // Added out of order and with A twice, to show that insertion sorts and keeps duplicates.
    // Plain byte order would put "+A" before "<default>", so the default entry's first place is a
    // rule of its own.
    for (const char* name : {"B", "\xC0X", "A", "<default>", "A", "+A"}) {
        dstyle_new_entry(name, &list);
    }
    std::vector<std::string> names;
    for (const auto& entry : list) names.push_back(entry->name);
    EXPECT_EQ(names, (std::vector<std::string>{"<default>", "+A", "A", "A", "B", "\xC0X"}));
    EXPECT_EQ(dstyle_find("b", list), list[4].get()) << "found ignoring case";
    EXPECT_EQ(dstyle_find("C", list), nullptr);
}

// A drawing with STD, STD$0 and A$3, STD current and DIMASZ changed since it was restored.
class DimStyleListTest : public DimStyleHostTest {
  protected:
    void SetUp() override {
        DimStyleHostTest::SetUp();
        // Each save stores the variables as they stand, so STD$0 has DIMTAD 1 and A$3 has DIMALTD
        // 12 as well. No style A is saved, which leaves A$3 without a parent. DIMASZ is set after
        // the restore and so differs from STD.
        command({"._DIM1", "_.SAVE", "STD"});
        model_.variables().set("DIMTAD", std::int32_t{1});
        command({"._DIM1", "_.SAVE", "STD$0"});
        model_.variables().set("DIMALTD", std::int32_t{12});
        command({"._DIM1", "_.SAVE", "A$3"});
        command({"._DIM1", "_.RESTORE", "STD"});
        model_.variables().set("DIMASZ", 0.3);
        before_ = model_.commands().size();
    }
    // The commands sent since SetUp, leaving out those that set the six texts.
    std::vector<Words> sent() const {
        std::vector<Words> out;
        const std::vector<Words> all = host_commands(before_);
        for (std::size_t i = 0; i < all.size(); ++i) {
            const auto sets_text = [&](std::size_t at) {
                return at < all.size() && all[at].front().rfind("\"_DIM", 0) == 0;
            };
            if (sets_text(i)) continue;
            // Outside the dimensioning command a text is set by two recorded commands, the ._DIM1
            // and the variable after it, so both must be dropped. Other ._DIM1 lines stay.
            if (all[i] == Words{"\"._DIM1\""} && sets_text(i + 1)) continue;
            out.push_back(all[i]);
        }
        return out;
    }
    std::size_t before_ = 0;
};

TEST_F(DimStyleListTest, BuildingAddsMissingParentsAndTheOverrideEntry) {
    DimStyleSession session;
    dstyle_build_list(&session);
    std::vector<std::string> names;
    for (const auto& entry : session.list) names.push_back(entry->name);
    EXPECT_EQ(names, (std::vector<std::string>{"+STD", "A", "A$3", "STANDARD", "STD", "STD$0"}));
    ASSERT_NE(session.current, nullptr);
    EXPECT_EQ(session.current->name, "+STD");
    EXPECT_EQ(session.working.reals[kDimAsz], 0.3);
    EXPECT_EQ(session.family, kDimParent);
    EXPECT_EQ(session.layer_colour, 7);
    const DimStyleEntry* parent = dstyle_find("A", session.list);
    EXPECT_EQ(parent->flags, kDimEntryCreated | kDimEntryLoaded | kDimEntryNew);
    // The 12 saved in the drawing arrives held to the limit.
    EXPECT_EQ(parent->values->integers[kDimAltd], kDimAltdLimit) << "the values of A$3";

    // Restoring overwrites the changed DIMASZ, so nothing differs from the style and no override
    // entry becomes current.
    command({"._DIM1", "_.RESTORE", "STD$0"});
    DimStyleSession unchanged;
    dstyle_build_list(&unchanged);
    EXPECT_EQ(unchanged.current->name, "STD$0") << "the variables are the style's";
    EXPECT_EQ(unchanged.family, 0);
    EXPECT_EQ(unchanged.changed_groups, 0);
}

struct SaveCase {
    bool dim_mode;
    std::vector<Words> commands;
};

class DimStyleSaveTest : public DimStyleListTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(DimStyleSaveTest, SendsTheCommandsAndTheDrawingEndsWithTheStyles) {
    const SaveCase& c = GetParam();
    // Puts the host into the dimensioning command; before_ is then taken again so that this word
    // is not counted as sent by the code under test.
    if (c.dim_mode) command({"_.DIM"});
    before_ = model_.commands().size();
    DimStyleSession session;
    dstyle_build_list(&session);
    session.dim_mode = c.dim_mode ? 1 : 0;
    DimStyleEntry* std_style = dstyle_find("STD", session.list);
    // A renamed entry keeps its old name in drawing_name, which supplies the first name for
    // RENAME. The family child and the override entry are renamed along with the parent, since
    // their names are built from it.
    std_style->values->reals[kDimExe] = 0.5;
    std_style->flags |= kDimEntryChanged | kDimEntryRenamed;
    std_style->drawing_name = "STD";
    std_style->name = "ABC";
    DimStyleEntry* child = dstyle_find("STD$0", session.list);
    child->flags |= kDimEntryRenamed;
    child->drawing_name = "STD$0";
    child->name = "ABC$0";
    session.current->name = "+ABC";
    dstyle_save_list(&session, 0);

    EXPECT_EQ(sent(), c.commands);
    const auto* abc = model_.tables().find("DIMSTYLE", "ABC");
    ASSERT_NE(abc, nullptr);
    EXPECT_EQ(quillhost::model::find_group(abc->data, 44)->real(), 0.5);
    EXPECT_NE(model_.tables().find("DIMSTYLE", "ABC$0"), nullptr);
    EXPECT_NE(model_.tables().find("DIMSTYLE", "A"), nullptr);
    EXPECT_EQ(model_.tables().find("DIMSTYLE", "STD"), nullptr);
    EXPECT_EQ(model_.variables().text("DIMSTYLE"), "ABC");
    // The closing RESTORE brings back the style's own arrow size, so 0.3 can be here only if the
    // overrides were set after it.
    EXPECT_EQ(model_.variables().real("DIMASZ"), 0.3) << "the overrides stored again";
    EXPECT_EQ(model_.variables().text("CMDNAMES"), c.dim_mode ? "DIM" : "");
}

// Outside the dimensioning command each SAVE or RESTORE needs its own ._DIM1, while RENAME is sent
// directly. Inside it the reverse holds: RENAME is wrapped in EXIT and DIM. The new parent A is
// saved without a question, but ABC already exists after the rename, so its save also answers
// _Yes. The child is renamed without a save, as its values did not change.
INSTANTIATE_TEST_SUITE_P(
    InAndOutOfTheDimCommand, DimStyleSaveTest,
    ::testing::Values(SaveCase{false,
                               {{"\"._DIM1\""},
                                {"\"_.SAVE\"", "\"A\""},
                                {"\"_.RENAME\"", "\"_D\"", "\"STD\"", "\"ABC\""},
                                {"\"._DIM1\""},
                                {"\"_.SAVE\"", "\"ABC\"", "\"_Yes\""},
                                {"\"_.RENAME\"", "\"_D\"", "\"STD$0\"", "\"ABC$0\""},
                                {"\"._DIM1\""},
                                {"\"_.RESTORE\"", "\"ABC\""}}},
                      SaveCase{true,
                               {{"\"_.SAVE\"", "\"A\""},
                                {"\"_.EXIT\""},
                                {"\"_.RENAME\"", "\"_D\"", "\"STD\"", "\"ABC\""},
                                {"\"_.DIM\""},
                                {"\"_.SAVE\"", "\"ABC\"", "\"_Yes\""},
                                {"\"_.EXIT\""},
                                {"\"_.RENAME\"", "\"_D\"", "\"STD$0\"", "\"ABC$0\""},
                                {"\"_.DIM\""},
                                {"\"_.RESTORE\"", "\"ABC\""}}}),
    [](const ::testing::TestParamInfo<SaveCase>& info) {
        return info.param.dim_mode ? "InDimMode" : "OutsideDimMode";
    });

}  // namespace
}  // namespace tavrel::testing
