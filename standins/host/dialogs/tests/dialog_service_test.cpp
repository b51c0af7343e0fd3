// The dialog service through the link, both sides on one thread: a program's dialog members
// (hostlink) against the engine behind request 81, run by a script. Callbacks, a nested dialog,
// radio clusters, lists, image tiles with their batches and slides, and the text lengths of the
// records.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "hostlink/qel.h"
#include "hostlink/qlk_area.h"
#include "hostlink/qlk_dialog_record.h"
#include "standins/host/dialogs/dialog_link.h"
#include "standins/host/link/tests/in_process_host.h"
#include "testing/temp_dir.h"

namespace quillhost::dialogs {
namespace {

// Drives the qel_dlg_ calls of a program against a real DialogService and checks both ends: what
// the callbacks receive, and what the service and the recorded requests hold. The fixture writes
// this dialog file to a temporary directory, connects the service through a DialogLink and records
// each dialog request. A script then plays the user while qel_dlg_start runs the callbacks. The
// callbacks are plain functions, so they share results with the tests through the globals below.
const char* const kDialogFile = R"(# The test dialogs.
dialog main label="Test dialog" hlp_width=60
tile accept button
tile name edit_box value=start width=20
tile family radio_cluster value=a
tile a radio_button cluster=family value=1
tile b radio_button cluster=family value=0
tile items list_box value=0 tabs="4 8"
tile swatch image width=40 height=20
tile open button
tile long edit_box
end
dialog sub
tile ok button
end
)";

// The "run sub" steps are used while "press open" is still being served, because that callback
// starts the nested dialog. The pixel and slide checks after it therefore see what the callback
// drew. Each "done" compares the status given by the first qel_dlg_done of its dialog.
const char* const kScript = R"script(run main
set name hello
expect name hello
set b 1
expect family b
dclick items 2
press open
expect_pixel swatch 0 0 3
expect_pixel swatch 30 10 5
expect_slide swatch "3 4 30 10 lib(two)"
press long
press accept
done 1
run sub
press ok
done 7
)script";

// What the callbacks saw, in order.
std::vector<std::string> seen;
// Global because open_sub draws into the outer dialog, while its own packet handling is busy with
// the nested one.
QelDialog main_dialog = 0;
int nested_status = 0;
int data_marker = 0;

// Notes the first 20 characters, the reason, the full length and whether the client data came back
// as the same pointer. A value of "2" from a double click on the items list gives "2/4/1/data".
void record(const QelDlgCallbackPacket* p) {
    seen.push_back(std::string(p->value).substr(0, 20) + "/" + std::to_string(p->reason) + "/" +
                   std::to_string(std::string(p->value).size()) +
                   (p->client_data == &data_marker ? "/data" : ""));
}

void end_with(const QelDlgCallbackPacket* p, int status) {
    EXPECT_EQ(qel_dlg_done(p->dialog, status), RTNORM);
    EXPECT_EQ(qel_dlg_done(p->dialog, status + 1), RTNORM);  // the first done counts
}

void accept(const QelDlgCallbackPacket* p) {
    end_with(p, 1);
}

void sub_ok(const QelDlgCallbackPacket* p) {
    end_with(p, 7);
}

void open_sub(const QelDlgCallbackPacket*) {
    int id = 0;
    ASSERT_EQ(qel_dlg_load("test.qdl", &id), RTNORM);
    QelDialog sub = 0;
    ASSERT_EQ(qel_dlg_new("sub", id, nullptr, &sub), RTNORM);
    ASSERT_EQ(qel_dlg_action(sub, "ok", sub_ok), RTNORM);
    // Returns only when the nested dialog has ended, so the drawing below happens with main as the
    // innermost dialog again.
    EXPECT_EQ(qel_dlg_start(sub, &nested_status), RTNORM);
    // The swatch of the outer dialog, drawn from inside its callback.
    std::int16_t width = 0;
    std::int16_t height = 0;
    ASSERT_EQ(qel_dlg_tile_size(main_dialog, "swatch", &width, &height), RTNORM);
    EXPECT_EQ(width, 40);
    ASSERT_EQ(qel_dlg_image_start(main_dialog, "swatch"), RTNORM);
    // Sixty lines across the full width cover rows 0 to 19 three times, enough to need more than
    // one batch. Row 0 gives the colour 3 expected at 0, 0.
    for (int i = 0; i < 60; ++i) EXPECT_EQ(qel_dlg_image_vector(0, i % 20, 39, i % 20, 3), RTNORM);
    // Covers x 20 to 39 and y 5 to 14 over the lines, so the pixel at 30, 10 becomes 5.
    EXPECT_EQ(qel_dlg_image_fill(20, 5, 20, 10, 5), RTNORM);
    EXPECT_EQ(qel_dlg_image_slide(1, 2, 30, 10, "lib(one)"), RTNORM);
    EXPECT_EQ(qel_dlg_image_slide(3, 4, 30, 10, "lib(two)"), RTNORM);  // the last one counts
    EXPECT_EQ(qel_dlg_image_end(), RTNORM);
}

// The accept callback of TileModesAreKept: notes the tiles' modes, then accepts.
DialogService* modes_service = nullptr;
// Not cleared by SetUp, so a further test that uses it has to empty it first.
std::vector<std::optional<bool>> modes_seen;
void accept_seeing_modes(const QelDlgCallbackPacket* p) {
    for (const auto& [key, mode] : std::vector<std::pair<const char*, int>>{
             {"accept", 2}, {"name", 3}, {"swatch", 4}, {"open", 0}, {"missing", 0}}) {
        modes_seen.push_back(modes_service->in_mode(p->dialog, key, mode));
    }
    accept(p);
}

class DialogServiceTest : public testing::InProcessLinkTest {
  protected:
    void SetUp() override {
        InProcessLinkTest::SetUp();
        directory_.write("test.qdl", kDialogFile);
        // The door keeps to this service and the session to the door, hence the order here. The
        // observer is set before start_link so that no dialog request goes unrecorded, and members
        // are destroyed in reverse, the door before the service.
        service_ = std::make_unique<DialogService>(directory_.path());
        door_ = std::make_unique<DialogLink>(*service_);
        session_.set_dialogs(door_.get());
        session_.set_observer([this](qlk::ConstArea area) {
            if (qlk::code(area) == qlk::dialog::kRequest) {
                requests_.emplace_back();
                std::copy(area.begin(), area.end(), requests_.back().begin());
            }
        });
        seen.clear();
        start_link();
    }

    // Offsets count from byte 2 of the area: field(request, 4) loads the integer at byte 6.
    static std::int32_t field(const qlk::AreaBytes& area, std::size_t offset) {
        return qlk::load_i32(area, 2 + offset);
    }

    quill::testing::TempDir directory_;
    std::unique_ptr<DialogService> service_;
    std::unique_ptr<DialogLink> door_;
    std::vector<qlk::AreaBytes> requests_;
};

TEST_F(DialogServiceTest, RunsAScriptedDialogWithCallbacksAndANestedDialog) {
    std::string error;
    auto script = parse_script(kScript, error);
    ASSERT_TRUE(script) << error;
    service_->set_script(*script);
    int id = 0;
    ASSERT_EQ(qel_dlg_load("test.qdl", &id), RTNORM);
    ASSERT_EQ(qel_dlg_new("main", id, record, &main_dialog), RTNORM);
    ASSERT_EQ(qel_dlg_action(main_dialog, "accept", accept), RTNORM);
    ASSERT_EQ(qel_dlg_action(main_dialog, "open", open_sub), RTNORM);
    ASSERT_EQ(qel_dlg_client_data(main_dialog, "items", &data_marker), RTNORM);
    EXPECT_EQ(qel_dlg_action(main_dialog, "missing", accept), RTFAULT);
    ASSERT_EQ(qel_dlg_list_start(main_dialog, "items", 3, 0), RTNORM);
    for (const char* item : {"one", "two", "three"}) EXPECT_EQ(qel_dlg_list_add(item), RTNORM);
    EXPECT_EQ(qel_dlg_list_end(), RTNORM);
    // Longer than a record's value can be, so that "press long" shows the cut: 600 characters go
    // in and the callback sees 253.
    ASSERT_EQ(qel_dlg_set_tile(main_dialog, "long", std::string(600, 'x').c_str()), RTNORM);
    char text[64];
    ASSERT_EQ(qel_dlg_get_attr(main_dialog, "items", "tabs", text, sizeof text), RTNORM);
    EXPECT_STREQ(text, "4 8");
    // An empty key reads the attributes of the dialog itself, here hlp_width=60 from its opening
    // line.
    EXPECT_EQ(qel_dlg_get_attr(main_dialog, "", "hlp_width", text, sizeof text), RTNORM);
    EXPECT_STREQ(text, "60");
    // A size of 1 leaves room for the terminator alone and still succeeds; a size of 0 is refused.
    EXPECT_EQ(qel_dlg_get_tile(main_dialog, "name", text, 1), RTNORM);  // room for nothing
    EXPECT_STREQ(text, "");
    EXPECT_EQ(qel_dlg_get_tile(main_dialog, "name", text, 0), RTFAULT);

    int status = -1;
    ASSERT_EQ(qel_dlg_start(main_dialog, &status), RTNORM);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(nested_status, 7);
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(service_->failures().empty()) << service_->failures().front();
    // The edit's value, the chosen radio button (the default callback: neither it nor its
    // cluster has an action), the
    // list's double click with its client data, the long value cut to what the record holds.
    EXPECT_EQ(seen, (std::vector<std::string>{"hello/1/5", "1/1/1", "2/4/1/data",
                                              std::string(20, 'x') + "/1/253"}));

    // The lines went in batches of 25, 25 and 10, the last before the fill.
    std::vector<int> batches;
    // A batch adds its number of lines and a fill adds -1, so the list shows the order as well as
    // the sizes.
    for (const qlk::AreaBytes& request : requests_) {
        const int sub_code = field(request, 0);
        if (sub_code == qlk::dialog::kVectorBatch) batches.push_back(field(request, 4));
        if (sub_code == qlk::dialog::kImageFill) batches.push_back(-1);
    }
    EXPECT_EQ(batches, (std::vector<int>{25, 25, 10, -1}));
}

TEST_F(DialogServiceTest, TileModesAreKept) {
    std::string error;
    auto script = parse_script(R"(run main
expect_mode name 2
expect_mode name 3
expect_mode swatch 4
expect_mode open 1
set name typed
press accept
done 1
)",
                               error);
    ASSERT_TRUE(script) << error;
    service_->set_script(*script);
    int id = 0;
    ASSERT_EQ(qel_dlg_load("test.qdl", &id), RTNORM);
    ASSERT_EQ(qel_dlg_new("main", id, record, &main_dialog), RTNORM);
    ASSERT_EQ(qel_dlg_action(main_dialog, "accept", accept_seeing_modes), RTNORM);
    modes_service = service_.get();
    // The focus goes to accept and then to name, so accept no longer has it later. Selecting
    // name's text keeps the focus there, which the script's first two checks need. By the time
    // accept runs, "set name typed" has ended the selection, so mode 3 reads false.
    for (const auto& [key, mode] : std::vector<std::pair<const char*, int>>{
             {"accept", 2}, {"name", 2}, {"name", 3}, {"swatch", 4}, {"open", 1}}) {
        EXPECT_EQ(qel_dlg_mode_tile(main_dialog, key, mode), RTNORM) << key << " " << mode;
    }
    EXPECT_EQ(qel_dlg_mode_tile(main_dialog, "name", 5), RTFAULT);
    EXPECT_EQ(qel_dlg_mode_tile(main_dialog, "missing", 0), RTFAULT);
    int status = -1;
    ASSERT_EQ(qel_dlg_start(main_dialog, &status), RTNORM);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(service_->failures().empty()) << service_->failures().front();

    // As the accept callback saw them.
    EXPECT_EQ(modes_seen,
              (std::vector<std::optional<bool>>{false, false, true, false, std::nullopt}));
}

TEST_F(DialogServiceTest, LongTextsAreCutToWhatTheAreaHolds) {
    int id = 0;
    ASSERT_EQ(qel_dlg_load("test.qdl", &id), RTNORM);
    QelDialog dialog = 0;
    ASSERT_EQ(qel_dlg_new("main", id, nullptr, &dialog), RTNORM);
    const std::string key(300, 'k');
    const std::string value(300, 'v');
    EXPECT_EQ(qel_dlg_set_tile(dialog, key.c_str(), value.c_str()), RTFAULT);  // no such key
    char text[8];
    EXPECT_EQ(qel_dlg_get_attr(dialog, key.c_str(), value.c_str(), text, sizeof text), RTNORM);
    // The load, the new dialog, the refused set and the attribute query make four requests; the
    // last two carry the long texts.
    ASSERT_EQ(requests_.size(), 4u);
    for (const qlk::AreaBytes& request : {requests_[2], requests_[3]}) {
        EXPECT_EQ(qlk::read_record_text(request, 2 + 8).size(), 223u);
        // The value starts at byte 258, so 253 characters fill it up to byte 510 and leave byte
        // 511 for the terminator.
        EXPECT_EQ(qlk::read_record_text(request, 2 + 256).size(), 253u);
        EXPECT_EQ(request[511], 0);
    }
    EXPECT_EQ(qel_dlg_set_tile(dialog, "a", "2"), RTFAULT);  // a radio button is "0" or "1"
    // The id variable is reused to receive the status, which is -2 for a run that failed.
    EXPECT_EQ(qel_dlg_start(dialog, &id), RTREJECT);         // no script
    EXPECT_EQ(id, -2);
    EXPECT_FALSE(service_->failures().empty());
}

}  // namespace
}  // namespace quillhost::dialogs
