// The dialog service across processes: this test binary is the host and starts the link's test
// program, whose function C:QELDLG runs a scripted dialog with callbacks, a nested dialog and
// an image tile drawn in batches.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hostlink/qel.h"
#include "hostlink/qlk_dialog_record.h"
#include "hostlink/tests/test_program.h"
#include "standins/host/dialogs/dialog_link.h"
#include "standins/host/link/link_host.h"
#include "testing/temp_dir.h"

namespace quillhost::dialogs {
namespace {

// Checks that a dialog callback in another process can open a second dialog and still draw into
// the first. The test writes kDialogs to a temporary directory, feeds kNestedScript to the service
// as the user's moves, and queues load, call and terminate for the session. The started program
// then asks for those actions over the link, while an observer notes the drawing requests passing
// by. The checks at the end compare the script's failures, the returned list and the noted
// batches.
const char* const kDialogs = R"(dialog main
tile accept button
tile open button
tile swatch image width=40 height=20
end
dialog sub
tile ok button
end
)";

// The pixel checks stand between pressing open and accept, so they look at main's tile while main
// is still up. The tile is 40 by 20 counted from 0, so 39 19 is its last pixel.
const char* const kNestedScript = R"(run main
press open
expect_pixel swatch 0 0 3
expect_pixel swatch 25 8 5
expect_pixel swatch 39 19 3
press accept
done 1
run sub
press ok
done 7
)";

TEST(DialogsAcrossProcesses, ACallbackRunsANestedDialogAndDrawsIntoTheOuter) {
    quill::testing::TempDir directory;
    directory.write("test.qdl", kDialogs);
    DialogService service(directory.path());
    std::string error;
    auto script = parse_script(kNestedScript, error);
    ASSERT_TRUE(script) << error;
    service.set_script(*script);
    DialogLink door(service);

    HostSession::Options session_options;
    session_options.program_path = QEL_TEST_PROGRAM;
    HostSession session(session_options);
    // The session gets a bare pointer; door is declared before session and so is destroyed after
    // it.
    session.set_dialogs(&door);
    std::vector<int> batches;
    session.set_observer([&batches](qlk::ConstArea area) {
        // Areas with other codes leave here, before offset 2 is read as a dialog sub-code.
        if (qlk::code(area) != qlk::dialog::kRequest) return;
        const int sub_code = qlk::load_i32(area, 2);
        if (sub_code == qlk::dialog::kVectorBatch) batches.push_back(qlk::load_i32(area, 6));
        if (sub_code == qlk::dialog::kImageEnd) batches.push_back(0);
    });
    session.add_action(HostAction::load());
    session.add_action(
        HostAction::call(qlk::testing::kDialogFunction, {HostValue::make_string("test.qdl")}));
    session.add_action(HostAction::terminate());

    LinkHost::Options options;
    options.buffer_number = 21;
    auto host = LinkHost::start(QEL_TEST_PROGRAM, session, options);
    ASSERT_TRUE(host.ok()) << platform::error_name(host.error());
    const bool left = (*host)->serve_until_left();
    const bool ended = (*host)->wait_for_end();
    // The kill comes before ASSERT_TRUE(left), which returns from the test when it fails and would
    // leave the program running.
    if (!ended) ::kill(static_cast<pid_t>((*host)->program().id()), SIGKILL);
    ASSERT_TRUE(left);
    EXPECT_TRUE(ended);

    // The macro evaluates the streamed text just on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(service.failures().empty()) << service.failures().front();
    ASSERT_EQ(session.results().size(), 1u);
    const HostList& answer = session.results()[0];
    // Counts the two done codes of the script, 1 from main and 7 from sub, wherever they stand in
    // the list.
    const auto shorts = std::count_if(answer.begin(), answer.end(), [](const HostValue& v) {
        return v == HostValue::make_short(1) || v == HostValue::make_short(7);
    });
    EXPECT_EQ(shorts, 2);
    // Three batch requests give 25, 25 and 10, and the 0 pushed for the image end must come last.
    EXPECT_EQ(batches, (std::vector<int>{25, 25, 10, 0}));
}

}  // namespace
}  // namespace quillhost::dialogs
