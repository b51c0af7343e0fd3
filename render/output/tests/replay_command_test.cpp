// The replay command's argument lists and the request they fill, against a picture device:
// the counts refused, the window values taken, cut and refused, the names refused, and what
// showing does with an empty window and without a depth.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "render/output/tests/picture_device.h"
#include "testing/temp_dir.h"

namespace {

using ReplayCommandTest = OutputHostTest;

// Feeds argument lists to replay_command, or fills the request through replay_file and shows it
// with replay_run, then checks the result, the host's texts and the shared request. Filling and
// showing are separate steps: the request holds name, kind and window until a run uses it and
// frees the name. Expected texts come from the message table as std::string, so comparisons are by
// characters and not by pointer.
std::string message(int group, int number) {
    return rnd_message(group, number);
}

TEST_F(ReplayCommandTest, ArgumentLists) {
    picture_device() = PictureDevice{};
    picture_device().width = 100;
    picture_device().height = 50;
    picture_device().open();
    char cut_width[100], cut_height[100];
    // These match the two rows that overrun the 100 x 50 device: from x = 30 a width of 90 is cut
    // to 100 - 30 = 70, and from y = 20 a height of 40 to 50 - 20 = 30.
    std::snprintf(cut_width, sizeof cut_width, rnd_message(75, 20), 70);
    std::snprintf(cut_height, sizeof cut_height, rnd_message(75, 22), 30);
    struct Case {
        std::vector<LispArg> args;
        int result;
        std::string printed;      // the last text printed
        std::vector<int> window;  // x, y, width, height after an accepted list
    };
    quill::testing::TempDir dir;
    // No picture exists under this name, so accepted lists run their reader without drawing.
    // RV_TRUE therefore tells that the arguments were accepted, not that a picture was shown.
    const std::string missing = dir.path("no-such-image");
    dir.leave("no-such-image.err");  // libtiff's report of the missing TIFF file
    // Lists of 0, 2 or 6 items are accepted by count; 1, 3, 4 and 5 are refused. A nullptr window
    // value takes its default: 0 for the corner, and the rest of the device for the size, so x =
    // 10 without a width gives 90. Corners one past the device, 101 and 51, are refused, while
    // sizes that reach past it are cut.
    const Case cases[] = {
        {{missing, "tga"}, RV_TRUE, "", {0, 0, 100, 50}},
        {{missing, "TIFF"}, RV_TRUE, "", {0, 0, 100, 50}},
        {{missing, "gif", nullptr, nullptr, nullptr, nullptr}, RV_TRUE, "", {0, 0, 100, 50}},
        {{missing, "gif", 10, 20, 30, 40}, RV_TRUE, cut_height, {10, 20, 30, 30}},
        {{missing, "gif", 30, 0, 90, nullptr}, RV_TRUE, cut_width, {30, 0, 70, 50}},
        {{missing, "gif", 10, 40, nullptr, 10}, RV_TRUE, "", {10, 40, 90, 10}},
        {{missing, "tga", "x"}, RV_NIL, message(75, 1), {}},
        {{}, RTNORM, "", {}},  // the dialog, cancelled
        {{missing, "tga", 1, 2}, RV_NIL, message(75, 1), {}},
        {{missing, "tga", 1, 2, 3}, RV_NIL, message(75, 1), {}},
        {{missing}, RV_NIL, message(75, 1), {}},
        {{5, "tga"}, RV_NIL, message(75, 4), {}},
        {{missing, 5}, RV_NIL, message(75, 6), {}},
        {{missing, "bmp"}, RV_NIL, message(75, 5), {}},
        {{".tga", "tga"}, RV_NIL, message(75, 24), {}},
        {{"", "tga"}, RV_NIL, message(75, 25), {}},
        {{missing, "tga", 101, 0, nullptr, nullptr}, RV_NIL, message(75, 7), {}},
        {{missing, "tga", "x", 0, nullptr, nullptr}, RV_NIL, message(75, 8), {}},
        {{missing, "tga", 0, 51, nullptr, nullptr}, RV_NIL, message(75, 9), {}},
        {{missing, "tga", 0, "y", nullptr, nullptr}, RV_NIL, message(75, 10), {}},
        {{missing, "tga", 0, 0, -1, nullptr}, RV_NIL, message(75, 11), {}},
        {{missing, "tga", 0, 0, 5, -1}, RV_NIL, message(75, 12), {}},
        {{missing, "tga", 0, 0, "w", nullptr}, RV_NIL, message(75, 19), {}},
        {{missing, "tga", 0, 0, 5, "h"}, RV_NIL, message(75, 21), {}},
    };
    for (const Case& c : cases) {
        host().printed.clear();
        LispArgs list(c.args);
        ReplayRequest& request = replay_request();
        // No row expects -9, so a window that matches was written by this call and not left by the
        // row before.
        request.window_x = request.window_y = request.window_width = request.window_height = -9;
        const int result = replay_command(list.head());
        EXPECT_EQ(result, c.result) << c.args.size() << " items, printed " << c.printed;
        // An empty text skips the check; it does not claim that nothing was printed.
        if (!c.printed.empty()) {
            ASSERT_FALSE(host().printed.empty()) << c.printed;
            EXPECT_EQ(host().printed.front(), c.printed + "\n");
        }
        // Refused lists and the cancelled dialog have no window to compare.
        if (!c.window.empty()) {
            EXPECT_EQ((std::vector<int>{request.window_x, request.window_y, request.window_width,
                                        request.window_height}),
                      c.window);
        }
        EXPECT_EQ(request.name, nullptr) << "the name is freed after every replay";
    }
    EXPECT_EQ(picture_device().rows_written, 0);
}

TEST_F(ReplayCommandTest, AnEmptyWindowAndADeviceWithoutDepthAreRefusedWhenShown) {
    picture_device() = PictureDevice{};
    picture_device().width = 100;
    picture_device().open();
    host().alerts.clear();
    // x = 100 is the device's full width and still a valid corner, but it leaves a width of 100 -
    // 100 = 0. The list is accepted, and the empty window is reported as an alert when shown.
    LispArgs at_the_edge({std::string("img"), std::string("gif"), 100, 0, nullptr, nullptr});
    EXPECT_EQ(replay_command(at_the_edge.head()), RV_TRUE);
    EXPECT_EQ(host().alerts, std::vector<std::string>{message(75, 27)});
    // The dialog's path: a name, a kind and a window; then a one-bit device.
    replay_file("img", "TGA", 0, 0, 10, 10);
    EXPECT_EQ(replay_request().kind, 1);
    EXPECT_STREQ(replay_request().name, "img");
    // Set before rdev_open, because the depth is taken from the reply to the open request: the
    // hook puts a one-bit depth in its word 2.
    output_host().device_reply = [](unsigned char* request) {
        if (drq_word(request, 0) == DRQ_OPEN) drq_set_word(request, 2, kDepth1);
    };
    rdev_open(recording_device);
    host().alerts.clear();
    EXPECT_EQ(replay_run(), 0);
    EXPECT_EQ(host().alerts, std::vector<std::string>{message(75, 26)});
    // The name is freed on a refused run too.
    EXPECT_EQ(replay_request().name, nullptr);
}

TEST_F(ReplayCommandTest, LongNamesKeepTheirExtension) {
    // 90 characters of name, ".tga" and the terminator fit the buffer; longer names are cut.
    const std::string name(95, 'n');
    // Of 95 characters the first 90 are kept: 90 + 4 for the extension + 1 for the terminator fill
    // 95 bytes.
    replay_file(name.c_str(), "tga", 0, 0, 1, 1);
    EXPECT_EQ(std::string(replay_request().name), name.substr(0, 90));
    // A second call before any run replaces the pending name, and "tif" sets kind 2, which the
    // unknown "png" below then leaves in place.
    replay_file("short", "tif", 0, 0, 1, 1);
    EXPECT_STREQ(replay_request().name, "short");
    replay_file("short", "png", 0, 0, 1, 1);
    EXPECT_EQ(replay_request().kind, 2) << "another kind leaves the kind unchanged";
    picture_device() = PictureDevice{};
    picture_device().open();
    // With no width the run has nothing to show; it still matters, since running is what releases
    // the name held by the request.
    replay_request().window_width = 0;
    replay_run();
}

}  // namespace
