// The dimension variables against the host model: what storing sends, reading them and the
// DIMSTYLE records back, and the dimensioning-mode test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/tavrel/tests/dimstyle_host.h"
#include "programs/tavrel/tvr_dimstyle_vars.h"

namespace tavrel::testing {
namespace {

namespace model = quillhost::model;
using DimStyleVarsTest = DimStyleHostTest;

TEST_F(DimStyleVarsTest, StoringSetsTheNumbersAndSendsTheTextsThroughTheDimCommand) {
    DimStyleVars vars;
    dstyle_load_vars(&vars);
    EXPECT_EQ(vars.reals[kDimAsz], 0.18);
    EXPECT_EQ(vars.integers[kDimDec], 4);
    EXPECT_EQ(vars.texts[kDimTxsty], "STANDARD");
    // The new values cover what storing must tell apart: a real and an integer, a block name, an
    // emptied text, a text of 300 characters and a changed text style.
    vars.reals[kDimAsz] = 0.25;
    vars.integers[kDimTad] = 1;
    vars.texts[kDimBlk] = "_DOT";
    vars.texts[kDimBlk1] = "";
    vars.texts[kDimPost] = std::string(300, 'p');  // longer than any fixed buffer
    vars.texts[kDimTxsty] = "ROMANS";
    dstyle_store_vars(vars, 0);
    // Each text takes two commands, DIM1 and then the variable's name with its value, and an empty
    // text goes out as a lone dot, as DIMBLK1 shows. The changed DIMASZ and DIMTAD appear nowhere
    // in the list, because the numbers are set without a command.
    EXPECT_EQ(host_commands(), (std::vector<Words>{
                                   {"\"._DIM1\""},
                                   {"\"_DIMBLK\"", "\"_DOT\""},
                                   {"\"._DIM1\""},
                                   {"\"_DIMBLK1\"", "\".\""},
                                   {"\"._DIM1\""},
                                   {"\"_DIMBLK2\"", "\".\""},
                                   {"\"._DIM1\""},
                                   {"\"_DIMPOST\"", "\"" + vars.texts[kDimPost] + "\""},
                                   {"\"._DIM1\""},
                                   {"\"_DIMAPOST\"", "\".\""},
                                   {"\"._DIM1\""},
                                   {"\"_DIMTXSTY\"", "\"ROMANS\""},
                               }));
    DimStyleVars current;
    dstyle_load_vars(&current);
    EXPECT_EQ(dstyle_vars_differ(vars, current), 0) << "the host holds what was stored";
    // A difference of 1e-12 must not count, or styles whose reals differ by rounding alone would
    // be reported as changed. The integer changed next has no such tolerance.
    current.reals[kDimGap] += 1e-12;
    EXPECT_EQ(dstyle_vars_differ(vars, current), 0) << "reals that count as equal";
    current.integers[kDimSah] = 1;
    EXPECT_EQ(dstyle_vars_differ(vars, current), 1);

    command({"_.DIM"});
    // Taken after DIM has started, so that the checks below see just what the second store sends.
    const std::size_t sent = model_.commands().size();
    dstyle_store_vars(vars, 1);
    // The six texts now take one command each instead of two, since DIM is already running and
    // accepts the variable names directly.
    EXPECT_EQ(host_commands(sent).size(), 6u) << "no DIM1 in dimensioning mode";
    EXPECT_EQ(host_commands(sent).front(), (Words{"\"_DIMBLK\"", "\"_DOT\""}));
}

TEST_F(DimStyleVarsTest, ARecordLoadsWithItsTextStyleAndLimitsAndReportsAnUnknownGroup) {
    // Group 340 names the text style by entity reference, not by name, so ROMANS must already be
    // in the model's STYLE table. The result of find is dereferenced unchecked.
    const model::EntityRef romans = model_.tables().find("STYLE", "ROMANS")->name;
    // Group 41 loads into DIMASZ, 171 into DIMALTD, 6 into DIMBLK1 and 340 into DIMTXSTY. The
    // stray group 1 stands before three of them, so a loader that stopped there would fail the
    // later checks.
    model_.tables().put("DIMSTYLE", {{2, std::string("A$3")},
                                     {41, 0.3},
                                     {1, std::string("stray")},
                                     {171, std::int32_t{12}},
                                     {6, std::string("DOT")},
                                     {340, romans}});
    DimStyleVars vars;
    ASSERT_EQ(dstyle_load_style(&vars, "A$3"), 1);
    EXPECT_EQ(vars.reals[kDimAsz], 0.3);
    EXPECT_EQ(vars.integers[kDimAltd], kDimAltdLimit) << "DIMALTD 12 loads as 8";
    EXPECT_EQ(vars.texts[kDimBlk1], "DOT") << "read on after the unknown group";
    EXPECT_EQ(vars.texts[kDimTxsty], "ROMANS");
    EXPECT_TRUE(printed("Unknown group in a dimension style."));
    EXPECT_EQ(dstyle_load_style(&vars, "NONE"), 0);
}

TEST_F(DimStyleVarsTest, TheDimModeFollowsTheRunningCommand) {
    EXPECT_EQ(dstyle_dim_mode(), 0);
    command({"_.DIM"});
    EXPECT_EQ(dstyle_dim_mode(), 1);
    command({"_.EXIT"});
    // DIM has to be left first, so that DIM1 starts as a command of its own and not inside
    // dimensioning mode.
    command({"._DIM1"});
    EXPECT_EQ(dstyle_dim_mode(), -1) << "DIM1 waits for its subcommand";
}

}  // namespace
}  // namespace tavrel::testing
