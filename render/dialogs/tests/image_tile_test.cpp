// Filling an image tile: its size asked, then one fill of the whole tile between the start and
// the end of the drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/dialogs/rdlg.h"
#include "render/frame/tests/fake_host.h"

namespace {

// Calls in the order the host received them. The lambdas that replace table entries capture
// nothing, so the list they write to stands at file scope, and SetUp has to empty it for each
// test.
std::vector<std::string> tile_calls;

class ImageTileTest : public FakeHostTest {
  protected:
    void SetUp() override {
        FakeHostTest::SetUp();
        tile_calls.clear();
        // A copy of the fake host's table: the four entries replaced below change for this fixture
        // only, and the other entries keep the fake host's answers.
        table_ = *fake_host_table();
        table_.qel_dlg_tile_size = [](QelDialog dialog, const char* key, int* width, int* height) {
            tile_calls.push_back("size " + std::to_string(dialog) + " " + key);
            *width = 40;
            *height = 20;
            return RTNORM;
        };
        table_.qel_dlg_image_start = [](QelDialog dialog, const char* key) {
            tile_calls.push_back("start " + std::to_string(dialog) + " " + key);
            return RTNORM;
        };
        table_.qel_dlg_image_fill = [](int x, int y, int width, int height, int colour) {
            tile_calls.push_back("fill " + std::to_string(x) + " " + std::to_string(y) + " " +
                                 std::to_string(width) + " " + std::to_string(height) + " " +
                                 std::to_string(colour));
            return RTNORM;
        };
        table_.qel_dlg_image_end = [] {
            tile_calls.push_back("end");
            return RTNORM;
        };
        rnd_bind_host_table(&table_);
    }
    HostFunctionTable table_{};
};

// Comparing the whole list checks the order of the calls and that no further recorded call was
// made. The second fill must ask for the size again, and both colours, -15 and 250, must reach the
// host unchanged.
TEST_F(ImageTileTest, TheWholeTileTakesTheColour) {
    qdl_fill_image(7, "swatch", kDialogBackground);
    qdl_fill_image(7, "swatch", 250);
    EXPECT_EQ(tile_calls, (std::vector<std::string>{
                              "size 7 swatch", "start 7 swatch", "fill 0 0 40 20 -15", "end",
                              "size 7 swatch", "start 7 swatch", "fill 0 0 40 20 250", "end"}));
}

}  // namespace
