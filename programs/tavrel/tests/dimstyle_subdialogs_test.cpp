// The geometry and annotation dialogs of C:DSTYLE, with the user-arrow, colour and units
// dialogs they open, as scripted runs against the host model: each case sets the drawing's
// current dimension variables, opens its sub-dialog from the main dialog, and checks what the
// variables hold after OK (the edits stand as overrides of the current style).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "programs/tavrel/tests/tavrel_host.h"
#include "programs/tavrel/tvr_dimstyle_subdialog.h"
#include "standins/host/link/host_value.h"

namespace tavrel::testing {
namespace {

namespace model = quillhost::model;
using quillhost::HostAction;
using Values = std::vector<std::pair<std::string, model::GroupValue>>;

// Plays scripted cases through the sub-dialogs of the style command, then tests directly the
// helpers for precision samples and for prefixes and suffixes. A case passes through one
// parameterised test: its starting variables go into the host model, a script opens the sub-dialog
// from the main dialog and plays the steps, and the model's variables are compared once the
// program has ended. Two tables feed that same body, so a new case needs a table entry and no
// code. A separate test collects the help topics the dialogs ask for.
struct SubDialogCase {
    const char* name;
    // Applied in the listed order before the program is loaded. With an empty list the case starts
    // from the model's defaults.
    Values before;
    // May hold several steps parted by line breaks, such as choosing a family and then pressing a
    // button. It must not end with a line break, because the test body adds one.
    const char* opening;  // the main dialog's steps that open the sub-dialog
    std::string steps;    // the sub-dialog's, from its run on
    // Variables left out of this list are not compared. The family cases leave it empty and rest
    // on the expectations inside their steps.
    Values after;
};

// GoogleTest finds this overload by the type's namespace when it prints a parameter. Without it a
// failing case would be shown as raw bytes instead of by its name.
void PrintTo(const SubDialogCase& c, std::ostream* out) {
    *out << c.name;
}

class DimStyleSubDialogTest : public TavrelTest,
                              public ::testing::WithParamInterface<SubDialogCase> {};

TEST_P(DimStyleSubDialogTest, TheDialogShowsAndStoresTheValues) {
    const SubDialogCase& c = GetParam();
    // Put in for all cases, though few use them. The block DOT lets the user-arrow dialog accept
    // "dot" and lets a stored DOT show as arrow 8, while "_DOT" shows as the built-in arrow 2.
    // ROMANS gives the text style list a second entry, so that its sorting can be seen.
    model_.tables().put("BLOCK", {{2, std::string("DOT")}, {70, std::int32_t{0}}});
    model_.tables().put("STYLE", {{2, std::string("ROMANS")}});
    for (const auto& [name, value] : c.before) {
        // ASSERT stops the case when the model refuses a value, since a run from the wrong
        // starting values would fail later with a misleading message.
        ASSERT_EQ(model_.variables().set(name, value), model::SystemVariables::SetResult::kDone)
            << name;
    }
    session_.add_action(HostAction::load());
    call(kDimStyle);
    // The script is grouped by dialog, not by time. The main dialog's block is complete, with its
    // accept and result, before the block of the sub-dialog that opens in its midst. Deeper levels
    // follow the same form: the annotation block ends with "done 1" and the units dialog it opened
    // comes after it. A number after a dialog's name picks one of several openings, as in "run
    // dstylex_userarr 2".
    script("run dstyle\n" + std::string(c.opening) + "\npress accept\ndone 1\n" + c.steps);
    session_.add_action(HostAction::unload());
    run_program();
    for (const std::string& failure : dialogs_.failures()) ADD_FAILURE() << failure;
    for (const auto& [name, value] : c.after) {
        // The comparison covers the stored type as well as the number, so an expected integer is
        // written as std::int32_t and a real with a decimal point; 1 and 1.0 would not be equal
        // here.
        EXPECT_EQ(model_.variables().value(name), value) << name;
    }
}

// Several tiles share one variable. A DIMSCALE of 0 ticks paper space, and clearing the tick gives
// 1. The sign of DIMCEN holds the centre kind: 0.09 is a mark, -0.09 a line and 0 none, and the
// last size above zero is remembered, so after "set cen 0" going back to a mark shows 0.0900. A
// tick size in DIMTSZ shows as oblique arrows and is stored on OK as _OBLIQUE blocks with DIMTSZ
// 0, but Cancel leaves 0.1 alone. Mode 1 is expected on tiles that the present choice or family
// rules out.
const SubDialogCase kGeometryCases[] = {
    {"PaperSpaceScaleClearedShowsOne",
     {{"DIMSCALE", 0.0}},
     "press geometry",
     "run dstylex_geometry\n"
     "expect pspace 1\n"
     "expect_mode gdscl 1\n"
     "set pspace 0\n"
     "expect gdscl 1.00000\n"
     "expect_mode gdscl 0\n"
     "press accept\n"
     "done 1\n",
     {{"DIMSCALE", 1.0}}},
    {"ZeroTypedAsScaleMeansPaperSpace",
     {{"DIMSCALE", 2.0}},
     "press geometry",
     "run dstylex_geometry\n"
     "expect gdscl 2.00000\n"
     "expect pspace 0\n"
     "set gdscl 0\n"
     "expect pspace 1\n"
     "expect_mode gdscl 1\n"
     "press accept\n"
     "done 1\n",
     {{"DIMSCALE", 0.0}}},
    {"TicksShowAsObliqueArrowsAndStoreAsBlocks",
     {{"DIMTSZ", 0.1}},
     "press geometry",
     "run dstylex_geometry\n"
     "expect blk1 4\n"
     "expect blk2 4\n"
     "expect asz 0.2000\n"
     "expect_slide arr_icon1 \"6 -6 51 31 dstyle(dimg1a5)\"\n"
     "expect_slide arr_icon2 \"6 -6 51 31 dstyle(dimg2a5)\"\n"
     "expect_mode dle 0\n"
     "press accept\n"
     "done 1\n",
     {{"DIMTSZ", 0.0},
      {"DIMASZ", 0.2},
      {"DIMBLK1", std::string("_OBLIQUE")},
      {"DIMBLK2", std::string("_OBLIQUE")},
      {"DIMSAH", std::int32_t{1}}}},
    {"TheDefaultArrowStoresAsDot",
     {{"DIMSAH", std::int32_t{1}},
      {"DIMBLK1", std::string("_DOT")},
      {"DIMBLK2", std::string("_OPEN")}},
     "press geometry",
     "run dstylex_geometry\n"
     "expect blk1 2\n"
     "expect blk2 5\n"
     "expect_mode dle 1\n"
     "set blk1 3\n"
     "expect blk2 3\n"
     "expect_slide arr_icon1 \"6 -6 51 31 dstyle(dimg1a4)\"\n"
     "expect_slide arr_icon2 \"6 -6 51 31 dstyle(dimg2a4)\"\n"
     "press accept\n"
     "done 1\n",
     {{"DIMBLK", std::string()},
      {"DIMBLK1", std::string()},
      {"DIMBLK2", std::string()},
      {"DIMSAH", std::int32_t{0}}}},
    {"ABlockOfTheDrawingIsTheUserArrow",
     {{"DIMSAH", std::int32_t{1}},
      {"DIMBLK1", std::string("DOT")},
      {"DIMBLK2", std::string("_DOT")}},
     "press geometry",
     "run dstylex_geometry\n"
     "expect blk1 8\n"
     "expect blk2 2\n"
     "expect_slide arr_icon1 \"6 -6 51 31 dstyle(dimg1a10)\"\n"
     "press arr_icon2\n"
     "expect blk2 3\n"
     "expect blk1 8\n"
     "press accept\n"
     "done 1\n",
     {{"DIMBLK1", std::string("DOT")}, {"DIMBLK2", std::string()}, {"DIMSAH", std::int32_t{1}}}},
    {"TheUserArrowDialogTakesABlockOfTheDrawing",
     {},
     "press geometry",
     "run dstylex_geometry\n"
     "set blk1 8\n"
     "expect blk1 3\n"
     "set blk2 8\n"
     "expect blk2 8\n"
     "expect blk1 3\n"
     "press accept\n"
     "done 1\n"
     "run dstylex_userarr 1\n"
     "press cancel\n"
     "done 0\n"
     "run dstylex_userarr 2\n"
     "expect userarr1 \"\"\n"
     "expect_mode userarr1 2\n"
     "set userarr1 nope\n"
     "press accept\n"
     "expect error \"There is no block of that name.\"\n"
     "set userarr1 \"a b\"\n"
     "press accept\n"
     "expect error \"Not a valid block name.\"\n"
     "set userarr1 dot\n"
     "press accept\n"
     "done 1\n",
     {{"DIMBLK1", std::string()}, {"DIMBLK2", std::string("DOT")}, {"DIMSAH", std::int32_t{1}}}},
    {"TheCentreFromNoneToLineTakesTheDefaultSize",
     {{"DIMCEN", 0.0}},
     "press geometry",
     "run dstylex_geometry\n"
     "expect cen_mark cen_no\n"
     "expect cen 0.0000\n"
     "expect_mode cen 1\n"
     "expect_slide cen_icon \"5 2 39 29 dstyle(dimgc2)\"\n"
     "set cen_mark cen_ln\n"
     "expect cen 0.0900\n"
     "expect_mode cen 0\n"
     "expect_slide cen_icon \"5 2 39 29 dstyle(dimgc1)\"\n"
     "press accept\n"
     "done 1\n",
     {{"DIMCEN", -0.09}}},
    {"TheCentreSizeTypedAndCycled",
     {},
     "press geometry",
     "run dstylex_geometry\n"
     "expect cen_mark cen_mk\n"
     "set cen 0\n"
     "expect cen_mark cen_no\n"
     "set cen_mark cen_mk\n"
     "expect cen 0.0900\n"
     "set cen 0.2\n"
     "press cen_icon\n"
     "expect cen_mark cen_ln\n"
     "press cen_icon\n"
     "press cen_icon\n"
     "expect cen_mark cen_mk\n"
     "expect cen 0.2000\n"
     "set exo -1\n"
     "expect error \"The value must not be below 0.\"\n"
     "expect_mode exo 3\n"
     "press accept\n"
     "expect_mode exo 2\n"
     "set exo 0.1\n"
     "press accept\n"
     "done 1\n",
     {{"DIMCEN", 0.2}, {"DIMEXO", 0.1}}},
    {"ColourPairsThroughTheColourDialog",
     {},
     "press geometry",
     "run dstylex_geometry\n"
     "expect clrdt BYBLOCK\n"
     "press clrdl\n"
     "expect clrdt red\n"
     "expect_pixel clrd 20 8 1\n"
     "set clret xx\n"
     "expect error \"Not a colour: give a colour name or number.\"\n"
     "press accept\n"
     "expect error \"Not a colour.\"\n"
     "expect_mode clret 2\n"
     "set clret 3\n"
     "expect clret green\n"
     "expect_pixel clre 20 8 3\n"
     "press accept\n"
     "done 1\n"
     "run rq_chroma\n"
     "press 001\n"
     "press accept\n"
     "done 1\n",
     {{"DIMCLRD", std::int32_t{1}}, {"DIMCLRE", std::int32_t{3}}}},
    {"CancelChangesNothing",
     {{"DIMTSZ", 0.1}},
     "press geometry",
     "run dstylex_geometry\n"
     "set blk1 3\n"
     "press cancel\n"
     "done 0\n",
     {{"DIMTSZ", 0.1}, {"DIMBLK1", std::string()}}},
    {"ASecondOpeningShowsThePendingValues",
     {},
     "press geometry\npress geometry",
     "run dstylex_geometry 1\n"
     "set blk1 4\n"
     "set cen 0.3\n"
     "set cen 0\n"
     "press accept\n"
     "done 1\n"
     "run dstylex_geometry 2\n"
     "expect blk1 4\n"
     "expect cen_mark cen_no\n"
     "set cen_mark cen_mk\n"
     "expect cen 0.3000\n"
     "press accept\n"
     "done 1\n",
     {{"DIMBLK1", std::string("_OBLIQUE")}, {"DIMCEN", 0.3}}},
    {"TheOrdinateFamilyHasNoDimensionLineArrowsOrCentre",
     {},
     "set family2 ordinate\npress geometry",
     "run dstylex_geometry\n"
     "expect_mode g_diml 1\n"
     "expect_mode g_extl 1\n"
     "expect_mode exe 1\n"
     "expect_mode g_arrs 1\n"
     "expect_mode cenmarks 1\n"
     "expect_mode extline 0\n"
     "press cancel\n"
     "done 0\n",
     {}},
    {"TheRadiusFamilyHasNoExtensionLines",
     {{"DIMTSZ", 0.1}},
     "set family1 radius\npress geometry",
     "run dstylex_geometry\n"
     "expect_mode extline 1\n"
     "expect_mode cenmarks 0\n"
     "expect_mode g_diml 0\n"
     "expect_mode dle 1\n"
     "press cancel\n"
     "done 0\n",
     {}},
};
// Case names become part of the test names, so they must be unique within the table and hold
// letters and digits without spaces.
INSTANTIATE_TEST_SUITE_P(Geometry, DimStyleSubDialogTest, ::testing::ValuesIn(kGeometryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Prefix and suffix may have 13 characters together: 123456789 with abcd fits, 1234567890 with
// abcd does not. Without a prefix the pair is not stored, so a suffix alone may have 15, the same
// as 13 and the two characters of the pair. A negative DIMGAP marks the basic tolerance, so
// changing the type turns the sign and a new gap of 0.1 is stored as -0.1. Pressing a sample
// picture moves to the next tolerance type and wraps round: from 3, three presses pass 4 and 0 and
// reach 1, where DIMTM takes the value of DIMTP.
const SubDialogCase kAnnotationCases[] = {
    {"PrefixAndSuffixAreSplitAtTheirPair",
     {{"DIMPOST", std::string("a<b<>")}, {"DIMAPOST", std::string("ft[]x")}},
     "press annotation",
     "run dstylex_annotation\n"
     "expect post_1 \"\"\n"
     "expect post_2 a<b<>\n"
     "expect apost_1 ft\n"
     "expect apost_2 x\n"
     "expect_mode apost 1\n"
     "expect_mode annot_unitsa 1\n"
     "press accept\n"
     "done 1\n",
     {{"DIMPOST", std::string("a<b<>")}, {"DIMAPOST", std::string("ft[]x")}}},
    {"PrefixAndSuffixMayHoldThirteenCharacters",
     {{"DIMPOST", std::string("mm<>x")}},
     "press annotation",
     "run dstylex_annotation\n"
     "expect post_1 mm\n"
     "expect post_2 x\n"
     "set post_1 1234567890\n"
     "expect error \"\"\n"
     "set post_2 abcd\n"
     "expect error \"Prefix and suffix are too long.\"\n"
     "expect_mode post_2 3\n"
     "press accept\n"
     "expect error \"Prefix and suffix are too long.\"\n"
     "expect_mode post_1 2\n"
     "set post_1 123456789\n"
     "expect error \"\"\n"
     // A \U+ sequence of four hex digits is one character.
     "set post_1 \"\\\\U+00B1abcdefgh\"\n"
     "expect error \"\"\n"
     "set apost_2 abcdefghijklmnop\n"
     "expect error \"Prefix and suffix are too long.\"\n"
     "set apost_2 abcdefghijklmno\n"
     "expect error \"\"\n"
     "press accept\n"
     "done 1\n",
     {{"DIMPOST", std::string("\\U+00B1abcdefgh<>abcd")},
      {"DIMAPOST", std::string("abcdefghijklmno")}}},
    {"BasicToleranceMakesTheGapNegative",
     {{"DIMGAP", 0.09}},
     "press annotation",
     "run dstylex_annotation\n"
     "expect toltypes 0\n"
     "expect_mode tp 1\n"
     "expect_slide post_icon1 \"22 -3 59 29 dstyle(dimatp9)\"\n"
     "set toltypes 4\n"
     "expect_slide post_icon1 \"22 -3 59 29 dstyle(dimatp7)\"\n"
     "expect_slide post_icon2 \"22 -3 59 29 dstyle(dimata7)\"\n"
     "press accept\n"
     "done 1\n",
     {{"DIMGAP", -0.09}, {"DIMTOL", std::int32_t{0}}, {"DIMLIM", std::int32_t{0}}}},
    {"NoToleranceMakesTheGapPositive",
     {{"DIMGAP", -0.09}},
     "press annotation",
     "run dstylex_annotation\n"
     "expect toltypes 4\n"
     "expect gap 0.0900\n"
     "set toltypes 0\n"
     "press accept\n"
     "done 1\n",
     {{"DIMGAP", 0.09}}},
    {"ANewGapKeepsTheBasicTolerance",
     {{"DIMGAP", -0.09}},
     "press annotation",
     "run dstylex_annotation\n"
     "set gap 0.1\n"
     "press accept\n"
     "done 1\n",
     {{"DIMGAP", -0.1}}},
    {"DeviationToLimitsAndSymmetrical",
     {{"DIMTOL", std::int32_t{1}}, {"DIMTP", 0.1}, {"DIMTM", 0.2}},
     "press annotation",
     "run dstylex_annotation\n"
     "expect toltypes 2\n"
     "expect tolj 1\n"
     "expect_slide post_icon1 \"22 -1 59 29 dstyle(dimatp4)\"\n"
     "press post_icon1\n"
     "expect toltypes 3\n"
     "expect_mode tolj 1\n"
     "expect_mode tm 0\n"
     "expect_slide post_icon2 \"22 -3 59 29 dstyle(dimata8)\"\n"
     "press post_icon2\n"
     "press post_icon2\n"
     "press post_icon2\n"
     "expect toltypes 1\n"
     "expect_mode tm 1\n"
     "set tolj 0\n"
     "expect_slide post_icon1 \"22 -3 59 29 dstyle(dimatp3)\"\n"
     "press accept\n"
     "done 1\n",
     {{"DIMTOL", std::int32_t{1}},
      {"DIMLIM", std::int32_t{0}},
      {"DIMTM", 0.1},
      {"DIMTOLJ", std::int32_t{2}}}},
    {"AHeightShownAsZeroKeepsItsValue",
     {{"DIMTXT", 0.00001}},
     "press annotation",
     "run dstylex_annotation\n"
     "expect txt 0.0000\n"
     "set txt 0.0000\n"
     "expect error \"\"\n"
     "press accept\n"
     "done 1\n",
     {{"DIMTXT", 0.00001}}},
    {"AZeroTypedAsHeightIsRefused",
     {},
     "press annotation",
     "run dstylex_annotation\n"
     "set txt 0\n"
     "expect error \"The value must be above 0.\"\n"
     "press accept\n"
     "expect error \"The value must be above 0.\"\n"
     "expect_mode txt 2\n"
     "set txt 0.25\n"
     "set rnd x\n"
     "expect error \"Not a number.\"\n"
     "expect_mode rnd 3\n"
     "set rnd 0.5\n"
     "press accept\n"
     "done 1\n",
     {{"DIMTXT", 0.25}, {"DIMRND", 0.5}}},
    {"TheTextStyleListIsSortedAndChosen",
     {},
     "press annotation",
     "run dstylex_annotation\n"
     "expect_items txsty 2\n"
     "expect_item txsty 0 ROMANS\n"
     "expect txsty 1\n"
     "set txsty 0\n"
     "set clrtt 5\n"
     "press accept\n"
     "done 1\n",
     {{"DIMTXSTY", std::string("ROMANS")}, {"DIMCLRT", std::int32_t{5}}}},
    {"TheAlternateUnitsOpenWithAtMostEightPlaces",
     {{"DIMALT", std::int32_t{1}}, {"DIMALTD", std::int32_t{10}}},
     "press annotation",
     "run dstylex_annotation\n"
     "expect_mode annot_unitsa 0\n"
     "press annot_unitsa\n"
     "press accept\n"
     "done 1\n"
     "run dstylex_unitsa\n"
     "expect u_dimdec 8\n"
     "expect u_list 1\n"
     "expect_item u_dimdec 8 0.00000000\n"
     "expect_mode u_alist 1\n"
     "expect_mode psufac 1\n"
     "expect ufac 25.40000\n"
     "set u_toldec 3\n"
     "press accept\n"
     "done 1\n",
     {{"DIMALTD", std::int32_t{8}}, {"DIMALTTD", std::int32_t{3}}, {"DIMALTF", 25.4}}},
    {"ThePrimaryUnitsSamplesZerosAndFactor",
     {{"DIMZIN", std::int32_t{7}}},
     "press annotation",
     "run dstylex_annotation\n"
     "press annot_unitsp\n"
     "press accept\n"
     "done 1\n"
     "run dstylex_unitsp\n"
     "expect u_list 1\n"
     "expect_items u_dimdec 9\n"
     "expect_item u_dimdec 2 0.00\n"
     "expect_item u_toldec 0 0\n"
     "expect z1 1\n"
     "expect z2 0\n"
     "expect z3 1\n"
     "expect z4 0\n"
     "set u_list 3\n"
     "expect_item u_dimdec 3 \"0'-0 1/8\\\"\"\n"
     "expect_item u_dimdec 0 \"0'-0\\\"\"\n"
     "expect u_dimdec 4\n"
     "set u_alist 1\n"
     "expect_mode zsuppress 1\n"
     "expect_item u_dimdec 3 \"0d00'00\\\"\"\n"
     "expect_item u_toldec 6 \"0d00'00.00\\\"\"\n"
     "set u_list 9\n"
     "expect_mode zsuppress 0\n"
     "expect_item u_dimdec 2 0-1/4\n"
     "set u_dimdec 3\n"
     "set z2 1\n"
     "set tz1 0\n"
     "set ufac 0\n"
     "expect error \"The value must be above 0.\"\n"
     "press accept\n"
     "expect error \"The value must be above 0.\"\n"
     "set ufac 2\n"
     "set psufac 1\n"
     "expect_mode ufac 1\n"
     "press accept\n"
     "done 1\n",
     {{"DIMUNIT", std::int32_t{10}},
      {"DIMAUNIT", std::int32_t{1}},
      {"DIMDEC", std::int32_t{3}},
      {"DIMZIN", std::int32_t{4}},
      {"DIMTZIN", std::int32_t{2}},
      {"DIMLFAC", -2.0}}},
    {"TheUnitsReachTheStyleOnlyThroughTheAnnotationOk",
     {},
     "press annotation",
     "run dstylex_annotation\n"
     "press annot_unitsp\n"
     "press cancel\n"
     "done 0\n"
     "run dstylex_unitsp\n"
     "set u_dimdec 6\n"
     "press accept\n"
     "done 1\n",
     {{"DIMDEC", std::int32_t{4}}}},
    {"TheAngularFamilyUsesAngularUnits",
     {},
     "set family1 angle\npress annotation",
     "run dstylex_annotation\n"
     "expect_mode rnd 1\n"
     "expect_mode alts 1\n"
     "press annot_unitsp\n"
     "press cancel\n"
     "done 0\n"
     "run dstylex_unitsp\n"
     "expect_mode u_list 1\n"
     "expect_mode zsuppress 1\n"
     "expect_mode tzsuppress 1\n"
     "expect_mode ufac 1\n"
     "expect_mode psufac 1\n"
     "expect_mode u_alist 0\n"
     "expect_item u_dimdec 2 0.00\n"
     "set u_alist 4\n"
     "expect_item u_dimdec 1 \"N 0d00' E\"\n"
     "press cancel\n"
     "done 0\n",
     {}},
    {"TheLeaderFamilyHasNoLinearFactor",
     {},
     "set family2 leader\npress annotation",
     "run dstylex_annotation\n"
     "expect_mode rnd 0\n"
     "press annot_unitsp\n"
     "press cancel\n"
     "done 0\n"
     "run dstylex_unitsp\n"
     "expect_mode u_alist 1\n"
     "expect_mode u_list 0\n"
     "expect_mode ufac 1\n"
     "expect_mode psufac 1\n"
     "press help\n"
     "press cancel\n"
     "done 0\n",
     {}},
};
// The prefix Annotation keeps these tests apart from the geometry ones, which use the same
// fixture. The units cases in this table show two more stored forms: the list row is one less than
// DIMUNIT, so row 9 gives 10, and the paper-space tick makes the factor negative, so 2 is stored
// as -2.0. Their edits reach the variables when the annotation dialog is accepted too; cancelling
// it leaves DIMDEC at 4 although 6 was accepted below.
INSTANTIATE_TEST_SUITE_P(Annotation, DimStyleSubDialogTest, ::testing::ValuesIn(kAnnotationCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Uses the plain fixture, as there are no parameters. The help requests must come in the order of
// the expected list, so the geometry dialog presses help before arrow 8 opens the user-arrow
// dialog, and the annotation dialog presses it before opening the units.
TEST_F(TavrelTest, EachSubDialogHasItsHelpTopic) {
    session_.add_action(HostAction::load());
    call(kDimStyle);
    // The whole chain is cancelled, since help is all that matters here. The main dialog opens
    // both sub-dialogs in one run, and its block stands first although it ends last.
    script(
        "run dstyle\npress geometry\npress annotation\npress cancel\ndone 0\n"
        "run dstylex_geometry\npress help\nset blk1 8\npress cancel\ndone 0\n"
        "run dstylex_userarr\npress help\npress cancel\ndone 0\n"
        "run dstylex_annotation\npress help\npress annot_unitsp\npress cancel\ndone 0\n"
        "run dstylex_unitsp\npress help\npress cancel\ndone 0\n");
    session_.add_action(HostAction::unload());
    run_program();
    for (const std::string& failure : dialogs_.failures()) ADD_FAILURE() << failure;
    std::vector<std::string> topics;
    for (const std::string& text : model_.output()) {
        for (const char* topic :
             {"geometry_dialog", "DSTYLE", "annotation_dialog", "primary_units_dialog"}) {
            // The quotation marks and the "0]" after the name pick out the recorded help request,
            // so that a topic word inside some other printed text is not counted.
            if (text.find("\"" + std::string(topic) + "\" 0]") != std::string::npos) {
                topics.push_back(topic);
            }
        }
    }
    // Comparing the whole list also catches a topic asked for twice or in the wrong place. The
    // user-arrow dialog has no topic of its own and asks for DSTYLE.
    EXPECT_EQ(topics, (std::vector<std::string>{"geometry_dialog", "DSTYLE", "annotation_dialog",
                                                "primary_units_dialog"}));
}

// Blocks 1 and 2 take the linear rows and blocks 3 and 4 the angular ones. Within a pair the
// second writes the same value more tightly: 0'-0.0" becomes 0'0.0" and N 0d00' E becomes N0d00'E.
TEST(DimStyleSamplesTest, ThePrecisionSamplesOfEachRow) {
    struct Sample {
        int block, row, precision;
        const char* text;
    };
    // For fractions the precision is a power of two: 3 gives 1/8 and 8 gives 1/256, while 0 leaves
    // the fraction out. For degrees, precision 0 shows degrees alone, 1 and 2 add minutes and 4
    // adds seconds. Above 4 the rest become decimals of a second, so 8 shows four of them and 5
    // shows one.
    const Sample kSamples[] = {
        {1, 0, 2, "0.00E+01"},
        {2, 0, 0, "0E+01"},
        {1, 1, 0, "0"},
        {3, 0, 3, "0.000"},
        {1, 2, 1, "0'-0.0\""},
        {2, 2, 1, "0'0.0\""},
        {1, 3, 0, "0'-0\""},
        {1, 3, 3, "0'-0 1/8\""},
        {2, 3, 8, "0'0-1/256\""},
        {1, 4, 0, "0"},
        {1, 4, 1, "0 1/2"},
        {2, 4, 2, "0-1/4"},
        {3, 1, 0, "0d"},
        {3, 1, 2, "0d00'"},
        {4, 1, 4, "0d00'00\""},
        {3, 1, 8, "0d00'00.0000\""},
        {3, 2, 1, "0.0g"},
        {4, 3, 0, "0r"},
        {3, 4, 1, "N 0d00' E"},
        {4, 4, 1, "N0d00'E"},
        {4, 4, 5, "N0d00'00.0\"E"},
    };
    for (const Sample& s : kSamples) {
        // The sample's three indices are printed on failure, because the texts alone would not
        // tell which row of the table is meant.
        EXPECT_EQ(dstyle_precision_sample(s.block, s.row, s.precision), s.text)
            << "block " << s.block << " row " << s.row << " precision " << s.precision;
    }
}

// The pair splits a text when the first opening character starts it. In "a<b<>" the first < is
// followed by b, so the search ends there and the whole text becomes the suffix, even though a
// pair comes later. "a<" ends the same way.
TEST(DimStylePostTest, SplitAndJoin) {
    struct Post {
        const char* text;
        const char* kind;
        const char* prefix;
        const char* suffix;
        const char* joined;
    };
    const Post kPosts[] = {
        {"mm<>x", "<>", "mm", "x", "mm<>x"},
        {"a<b<>", "<>", "", "a<b<>", "a<b<>"},
        {"<>mm", "<>", "", "mm", "mm"},
        {"x[]", "[]", "x", "", "x[]"},
        {"", "<>", "", "", ""},
        {"a<", "<>", "", "a<", "a<"},
    };
    for (const Post& p : kPosts) {
        // Starts with other text to prove that the split clears the prefix when there is none,
        // instead of leaving what the caller had.
        std::string prefix = "stale";
        std::string suffix;
        dstyle_split_post(p.text, &prefix, &suffix, p.kind);
        EXPECT_EQ(prefix, p.prefix) << p.text;
        EXPECT_EQ(suffix, p.suffix) << p.text;
        // Joining does not always give the first text back. Without a prefix the pair is dropped,
        // so "<>mm" returns as "mm", which splits into the same two parts again. With a prefix the
        // pair must stay, even before an empty suffix, as in "x[]"; otherwise x would be read as a
        // suffix next time.
        EXPECT_EQ(dstyle_join_post(prefix, suffix, p.kind), p.joined) << p.text;
    }
}

}  // namespace
}  // namespace tavrel::testing
