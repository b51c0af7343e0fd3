// The dialog plumbing in the host's dialog service, driven by its scripts: the confirmation box
// ending its parent, the linked edit box and slider, the product information, the help call,
// the colour-index buffer and the output file name.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "render/frame/dialog_plumbing.h"
#include "render/frame/product_info.h"
#include "render/frame/tests/forms_fixture.h"

namespace {

// Lets a test bring its own dialog definitions. load_dialogs writes the text to test.qdl in the
// test's folder and loads it through the host; the caller unloads the returned id when done.
class DialogPlumbingTest : public FormsHostTest {
  protected:
    // A dialog file of the test's own, loaded: its id.
    int load_dialogs(const char* text) {
        const std::string file = dir_.path("test.qdl");
        std::FILE* out = std::fopen(file.c_str(), "w");
        std::fputs(text, out);
        std::fclose(out);
        dir_.leave("test.qdl");
        // Stays -1 if the load fails; the EXPECT records the failure but lets the test go on.
        int id = -1;
        EXPECT_EQ(qel_dlg_load(file.c_str(), &id), RTNORM);
        return id;
    }
};

// Runs inside the parent's accept callback, so the confirmation box opens on top of a parent that
// is still active. The packet tells qdl_confirm_box which parent to end.
void ask_to_confirm(const QelDlgCallbackPacket* packet) {
    qdl_confirm_box(packet, "SHINY", "NULLSURF.SP3");
}

// Ends with 0, which sets a parent cancelled by the user apart from one ended by the confirmation
// with 12.
void end_parent(const QelDlgCallbackPacket* packet) {
    qel_dlg_done(packet->dialog, 0);
}

// Opens the parent with cancel bound to end_parent and accept to the confirmation, and returns the
// status the parent finished with.
int run_parent() {
    QelDialog dialog = 0;
    EXPECT_EQ(qdl_new_dialog("cancel_ok_48", rnd_dialog_action<end_parent>, &dialog), 1);
    qel_dlg_action(dialog, "accept", rnd_dialog_action<ask_to_confirm>);
    int status = 0;
    qel_dlg_start(dialog, &status);
    return status;
}

TEST_F(DialogPlumbingTest, AnAcceptedConfirmationEndsItsParentWithStatus12) {
    // The steps are grouped by dialog, not by time: the parent's "done 12" stands before the block
    // of the confirmation box, although that box closes first with 1.
    dialog_steps({"run cancel_ok_48", "press accept", "done 12", "run cancel_ok_32",
                  "expect dialog SHINY", "expect line1 NULLSURF.SP3", "expect line2 Continue?",
                  "press accept", "done 1"});
    EXPECT_EQ(run_parent(), 12);
}

TEST_F(DialogPlumbingTest, ACancelledConfirmationLeavesItsParentOpen) {
    // The parent's second press, on cancel, can work only if the refused confirmation left it
    // open; its 0 then comes from end_parent.
    dialog_steps({"run cancel_ok_48", "press accept", "press cancel", "done 0", "run cancel_ok_32",
                  "press cancel", "done 0"});
    EXPECT_EQ(run_parent(), 0);
}

// A dialog of the test's own file: an edit box, its slider and the error line.
double unit_value = -1.0;
// The callback is a template argument and cannot capture anything, so its input and results pass
// through these globals.
int unit_answer = -1;
std::string unit_text;

void read_unit(const QelDlgCallbackPacket* packet) {
    unit_answer = dlg_unit_field(packet->dialog, unit_text.c_str(), &unit_value, "amount", "slider");
}

// Each case opens the dialog anew, presses accept to run read_unit while the dialog stays open,
// checks the tiles and leaves with ok. The range is 0 to 1 and the slider shows a hundred times
// the value: "1.5" is cut to 1.00 with the slider at 100.00, and "0.25" puts it at 25.00.
TEST_F(DialogPlumbingTest, AUnitFieldIsCutIntoRangeAndItsErrorClearedWhenRight) {
    const int id = load_dialogs("dialog unit\ntile amount edit_box\ntile slider slider\n"
                                "tile error text\ntile accept button\ntile ok button\nend\n");
    struct Case {
        const char* text;
        int answer;
        double value;
        std::vector<const char*> expected;
    };
    const Case cases[] = {
        {"abc", 0, -1.0, {"expect error \"Not a number.\"", "expect_mode amount 2"}},
        {"1.5", 1, 1.0, {"expect amount 1.00", "expect slider 100.00", "expect error \"\""}},
        {"-2", 1, 0.0, {"expect amount 0.00", "expect slider 0.00"}},
        {"0.25", 1, 0.25, {"expect slider 25.00"}},
    };
    int occurrence = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        unit_text = c.text;
        unit_value = -1.0;
        // Numbers the openings, since the same dialog runs once for each case.
        const std::string run = "run unit " + std::to_string(++occurrence);
        dialog_steps({run.c_str(), "press accept"});
        for (const char* step : c.expected) dialog_steps({step});
        dialog_steps({"press ok", "done 1"});
        QelDialog dialog = 0;
        ASSERT_EQ(qel_dlg_new(id, "unit", nullptr, &dialog), RTNORM);
        qel_dlg_action(dialog, "accept", rnd_dialog_action<read_unit>);
        qel_dlg_action(dialog, "ok", rnd_dialog_action<qdl_done_ok>);
        int status = 0;
        qel_dlg_start(dialog, &status);
        EXPECT_EQ(unit_answer, c.answer);
        EXPECT_DOUBLE_EQ(unit_value, c.value);
    }
    qel_dlg_unload(id);
}

// The driver texts depend on the configuration, so the test only asks that the two labels are not
// empty and then expects the dialog to show the very texts of the record.
TEST_F(DialogPlumbingTest, TheProductInformationShowsTheConfiguredDrivers) {
    ProductInfoRecord record{};
    rnd_product_record(&record);
    EXPECT_STREQ(record.text[0], "Talvo_RENDER");
    EXPECT_STREQ(record.text[2], "Release R1.0");
    EXPECT_NE(record.text[3][0], '\0') << "the rendering driver's label";
    EXPECT_NE(record.text[5][0], '\0') << "the hard-copy driver's label";
    const std::string steps[] = {
        "run pref_info",
        "expect prodname Talvo_RENDER",
        std::string("expect rendering \"") + record.text[3] + "\"",
        std::string("expect rendname \"") + record.text[4] + "\"",
        std::string("expect hardcopy \"") + record.text[5] + "\"",
        std::string("expect hardname \"") + record.text[6] + "\"",
        "expect_items extras 8",
        "press accept",
        "done 1"};
    for (const std::string& step : steps) dialog_steps({step.c_str()});
    EXPECT_EQ(dlg_product_info(rnd_dialog_file()), 0);
}

// A null topic and an empty one both reach the host as a blank topic with command 3; a named topic
// goes with command 0. The file name, given or null, makes no difference to the output.
TEST_F(DialogPlumbingTest, HelpWithoutATopicOpensTheContents) {
    EXPECT_EQ(qdl_help("qmrk.hlp", nullptr), 1);
    EXPECT_EQ(qdl_help(nullptr, ""), 1);
    EXPECT_EQ(qdl_help("qmrk.hlp", "rpref"), 1);
    EXPECT_EQ(output(), "[help -  3]\n[help -  3]\n[help - rpref 0]\n");
}

// A buffer of two rows of five cells painted into an image tile of that size.
ColourIndexBuffer* painted = nullptr;
// The drawing must fall between image start and image end, which select the tile that receives it.
void paint(const QelDlgCallbackPacket* packet) {
    qel_dlg_image_start(packet->dialog, "colours");
    cib_draw(painted);
    qel_dlg_image_end();
    qel_dlg_done(packet->dialog, 1);
}

// Paints the buffer twice: first as cib_new leaves it, where the checked corners keep the
// background -15, then with its second row filled.
TEST_F(DialogPlumbingTest, TheColourIndexBufferPaintsOneVectorARun) {
    const int id = load_dialogs("dialog cib\ntile colours image width=5 height=2\n"
                                "tile accept button\nend\n");
    painted = cib_new(5, 2);
    ASSERT_NE(painted, nullptr);
    // ASSERT_EQ needs a function returning void, and a failure leaves just this lambda, not the
    // test.
    const auto run = [id] {
        QelDialog dialog = 0;
        ASSERT_EQ(qel_dlg_new(id, "cib", nullptr, &dialog), RTNORM);
        qel_dlg_action(dialog, "accept", rnd_dialog_action<paint>);
        int status = 0;
        qel_dlg_start(dialog, &status);
    };
    dialog_steps({"run cib", "press accept", "expect_pixel colours 0 0 -15",
                  "expect_pixel colours 4 1 -15", "done 1"});
    run();
    const std::uint16_t row[5] = {3, 3, kCibEmpty, 4, 4};
    // Rows lie one after another, so with a width of 5 the second starts at cell 5. Its cells 3,
    // 3, empty, 4, 4 must show as 3, 3, -15, 4, 4, with the row above still at the background.
    std::memcpy(painted->cells + 5, row, sizeof row);
    dialog_steps({"run cib 2", "press accept", "expect_pixel colours 0 1 3",
                  "expect_pixel colours 1 1 3", "expect_pixel colours 2 1 -15",
                  "expect_pixel colours 3 1 4", "expect_pixel colours 4 1 4",
                  "expect_pixel colours 0 0 -15", "done 1"});
    run();
    cib_free(&painted);
    qel_dlg_unload(id);
    // A buffer without width is refused with null.
    EXPECT_EQ(cib_new(0, 3), nullptr);
}

// With CMDACTIVE at 4 the name is asked for by a prompt in the output. The later answers check the
// cutting of the extension: "out.v2/scene.tga" loses .tga but keeps the dot of its folder, and a
// name whose only dot is in the folder stays whole.
TEST_F(DialogPlumbingTest, TheOutputFileNameKeepsAFolderWithADot) {
    char name[128] = "";
    set_variable("CMDACTIVE", "4");
    answer("\"typed\"");
    EXPECT_EQ(dlg_ask_file_name("Render File", name, sizeof name), 1);
    EXPECT_STREQ(name, "typed");
    EXPECT_NE(output().find("Output file name: "), std::string::npos);

    set_variable("CMDACTIVE", "0");
    answer("\"out.v2/scene.tga\"");
    EXPECT_EQ(dlg_ask_file_name("Render File", name, sizeof name), 1);
    EXPECT_STREQ(name, "out.v2/scene");
    // Escaped twice, once for C++ and once for the quoted answer, so the name holds single
    // backslashes.
    answer("\"C:\\\\my.renders\\\\front\"");
    EXPECT_EQ(dlg_ask_file_name("Render File", name, sizeof name), 1);
    EXPECT_STREQ(name, "C:\\my.renders\\front");

    output();
    // A bare 1 in place of a quoted name gives 0 and a message that points the user to the command
    // line.
    answer("1");
    EXPECT_EQ(dlg_ask_file_name("Render File", name, sizeof name), 0);
    EXPECT_NE(output().find("Type the output file name on the command line."), std::string::npos);
}

}  // namespace
