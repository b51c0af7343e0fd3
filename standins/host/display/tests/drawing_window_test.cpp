// Tests of the host's drawing window: its parent chain frame, client, drawing window, each the
// size of the drawing area, also after a resize.
#include "standins/host/display/drawing_window.h"

#include <gtest/gtest.h>

#include "platform/window_family.h"

namespace quillhost {
namespace {

TEST(DrawingWindow, SitsInAClientWindowOfItsFrame) {
    auto window = DrawingWindow::create({});
    ASSERT_TRUE(window.ok());
    const DrawingWindow& drawing = *window.value();
    const platform::WindowHandle client = platform::parent_window(drawing.drawing_window());
    ASSERT_NE(client, 0u);
    EXPECT_EQ(platform::parent_window(client), drawing.frame_window());
    EXPECT_EQ(platform::parent_window(drawing.frame_window()), 0u);
    ASSERT_EQ(window.value()->resize(200, 100), platform::Win32Error::kSuccess);
    for (const platform::WindowHandle each :
         {drawing.frame_window(), client, drawing.drawing_window()}) {
        const auto rect = platform::window_rect(each);
        ASSERT_TRUE(rect.ok());
        EXPECT_EQ(rect.value(), (platform::Rect{0, 0, 200, 100}));
    }
    EXPECT_EQ(window.value()->state().screen_width, 200);
}

}  // namespace
}  // namespace quillhost
