// Tests of device contexts: windows' client surfaces, selection and deletion rules, stock
// objects, attributes and the call log.
#include <gtest/gtest.h>

#include "platform/draw/filled_shapes.h"
#include "platform/draw/gdi_log.h"
#include "platform/draw/lines.h"
#include "platform/draw/pens_brushes.h"
#include "platform/draw/raster_ops.h"
#include "platform/draw/regions.h"
#include "platform/tests/draw_fixture.h"
#include "platform/window.h"

namespace platform {
namespace {

using testing::DrawTest;

// Exercises window client surfaces, stock objects, selection rules and the call log, using a
// 24-bit memory context dc_ with bitmap_ already selected. Drawing into a window is checked by
// copying its surface into dc_, because pixel() reads bitmap_. Objects follow one cycle: create,
// select, select the old one back, delete; the tests also check what is refused when that order is
// broken. quiet_procedure hands each message to the default procedure, so the test window adds no
// behaviour of its own.
std::intptr_t quiet_procedure(WindowHandle window, std::uint32_t id, std::uintptr_t wparam,
                              std::intptr_t lparam) {
    return default_window_procedure(window, id, wparam, lparam);
}

class ContextTest : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        make_surface(24);
    }
};

TEST_F(ContextTest, WindowClientAreaIsASurfaceOfItsOwn) {
    ASSERT_EQ(register_window_class({"draw-test-window", quiet_procedure, 0}),
              Win32Error::kSuccess);
    const WindowHandle window = create_window("draw-test-window", "drawn", 0).value();
    // A window that was given no size starts with the same 1024 x 768 client area as the desktop
    // window.
    EXPECT_EQ(client_rect(window).value(), (Rect{0, 0, 1024, 768}));
    ASSERT_EQ(set_client_size(window, {40, 30}), Win32Error::kSuccess);
    EXPECT_EQ(client_rect(window).value(), (Rect{0, 0, 40, 30}));

    const DeviceContext window_dc = get_dc(window).value();
    const GdiObject brush = create_solid_brush(rgb(0, 128, 0)).value();
    // The right and bottom edges are exclusive: {10, 10, 12, 11} paints just (10, 10) and (11,
    // 10), which is why (12, 10) is still black below.
    ASSERT_EQ(fill_rect(window_dc, {10, 10, 12, 11}, brush), Win32Error::kSuccess);
    // A second context on the window sees what the first drew.
    const DeviceContext again = get_dc(window).value();
    ASSERT_EQ(bit_blt(dc_, {0, 0}, {32, 24}, again, {0, 0}, raster_op::kSourceCopy),
              Win32Error::kSuccess);
    EXPECT_EQ(pixel(10, 10), 0x008000u);
    EXPECT_EQ(pixel(12, 10), 0x000000u);
    // Both contexts go back before the window is destroyed, and the class is unregistered only
    // once its window is gone.
    EXPECT_EQ(release_dc(window, again), Win32Error::kSuccess);
    EXPECT_EQ(release_dc(window, window_dc), Win32Error::kSuccess);
    EXPECT_EQ(delete_object(brush), Win32Error::kSuccess);

    ASSERT_EQ(destroy_window(window), Win32Error::kSuccess);
    EXPECT_EQ(get_dc(window).error(), Win32Error::kInvalidWindowHandle);
    EXPECT_EQ(client_rect(window).error(), Win32Error::kInvalidWindowHandle);
    EXPECT_EQ(client_rect(desktop_window()).value(), (Rect{0, 0, 1024, 768}));
    EXPECT_EQ(unregister_window_class("draw-test-window"), Win32Error::kSuccess);
}

TEST_F(ContextTest, NewContextsStartWithTheStockObjectsAndAttributes) {
    const DeviceContext memory = create_compatible_dc(DeviceContext{}).value();
    EXPECT_EQ(current_object(memory, ObjectType::kPen).value(),
              stock_object(StockObject::kBlackPen));
    EXPECT_EQ(current_object(memory, ObjectType::kBrush).value(),
              stock_object(StockObject::kWhiteBrush));
    EXPECT_EQ(current_object(memory, ObjectType::kFont).value(),
              stock_object(StockObject::kSystemFont));
    EXPECT_EQ(current_object(memory, ObjectType::kPalette).value(),
              stock_object(StockObject::kDefaultPalette));
    EXPECT_EQ(current_object(memory, ObjectType::kBitmap).value(),
              stock_object(StockObject::kDefaultBitmap));
    EXPECT_EQ(get_background_color(memory).value(), rgb(255, 255, 255));
    EXPECT_EQ(get_background_mode(memory).value(), kOpaque);
    EXPECT_EQ(get_text_color(memory).value(), rgb(0, 0, 0));
    EXPECT_EQ(get_text_align(memory).value(), 0u);
    EXPECT_EQ(get_rop2(memory).value(), rop2::kCopyPen);
    // The setter returns the mode it replaced, so this also confirms that the failed calls below
    // start from a known state.
    EXPECT_EQ(set_rop2(memory, rop2::kXorPen).value(), rop2::kCopyPen);
    // There are sixteen binary raster operations, numbered from 1, so 17 is the first value past
    // the end.
    EXPECT_EQ(set_rop2(memory, 17).error(), Win32Error::kInvalidParameter);
    EXPECT_EQ(set_background_mode(memory, 3).error(), Win32Error::kInvalidParameter);
    EXPECT_EQ(object_type(stock_object(StockObject::kNullBrush)), ObjectType::kBrush);
    EXPECT_EQ(object_type(stock_object(StockObject::kDefaultPalette)), ObjectType::kPalette);
    EXPECT_EQ(delete_dc(memory), Win32Error::kSuccess);
    // A deleted handle is refused, so a double delete is reported instead of passing unnoticed.
    EXPECT_EQ(delete_dc(memory), Win32Error::kInvalidHandle);
}

TEST_F(ContextTest, SelectedObjectsAreNotDeletedAndBitmapsSitInOneContext) {
    const GdiObject pen = create_pen(pen_style::kSolid, 1, 0).value();
    const GdiObject old = select_object(dc_, pen).value();
    // The pen is still selected in dc_, so deletion fails and the handle stays usable; it works
    // once the old pen is back.
    EXPECT_EQ(delete_object(pen), Win32Error::kInvalidParameter);
    EXPECT_EQ(object_type(pen), ObjectType::kPen);
    EXPECT_EQ(select_object(dc_, old).value(), pen);
    EXPECT_EQ(delete_object(pen), Win32Error::kSuccess);
    EXPECT_EQ(object_type(pen), ObjectType::kNone);
    // A dead handle gives kInvalidHandle, whereas a live object that cannot be selected here gives
    // kInvalidParameter, as the region does below.
    EXPECT_EQ(select_object(dc_, pen).error(), Win32Error::kInvalidHandle);
    // Deleting a stock object reports success but leaves it alive.
    EXPECT_EQ(delete_object(stock_object(StockObject::kBlackPen)), Win32Error::kSuccess);
    EXPECT_EQ(object_type(stock_object(StockObject::kBlackPen)), ObjectType::kPen);

    const DeviceContext other = create_compatible_dc(dc_).value();
    // make_surface left bitmap_ selected in dc_, so a second memory context may not take it and it
    // may not be deleted.
    EXPECT_EQ(select_object(other, bitmap_).error(), Win32Error::kInvalidParameter);
    EXPECT_EQ(delete_object(bitmap_), Win32Error::kInvalidParameter);
    EXPECT_EQ(select_object(screen_, bitmap_).error(), Win32Error::kInvalidParameter);
    const GdiObject region = create_rect_region({0, 0, 1, 1}).value();
    EXPECT_EQ(select_object(dc_, region).error(), Win32Error::kInvalidParameter);
    EXPECT_EQ(delete_object(region), Win32Error::kSuccess);
    EXPECT_EQ(delete_dc(other), Win32Error::kSuccess);
    EXPECT_EQ(create_pen(9, 1, 0).error(), Win32Error::kInvalidParameter);
    EXPECT_EQ(create_compatible_bitmap(dc_, 0, 5).error(), Win32Error::kInvalidParameter);
}

TEST_F(ContextTest, CallLogRecordsCallsWithTheirArguments) {
    start_gdi_log();
    const GdiObject pen = create_pen(pen_style::kDot, 1, palette_index(7)).value();
    const GdiObject old = select_object(dc_, pen).value();
    const Point points[] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    const std::uint32_t counts[] = {2, 2};
    ASSERT_EQ(poly_polyline(dc_, points, counts), Win32Error::kSuccess);
    EXPECT_TRUE(select_object(dc_, old).ok());
    EXPECT_EQ(delete_object(pen), Win32Error::kSuccess);
    // Stopping ends recording but keeps the entries until take_gdi_log collects them.
    stop_gdi_log();
    ASSERT_EQ(rectangle(dc_, {0, 0, 1, 1}), Win32Error::kSuccess);  // not recorded
    const auto dc = static_cast<std::int64_t>(dc_);
    const auto p = static_cast<std::int64_t>(pen);
    // Arguments are flattened to integers. CreatePen ends with the handle it returned;
    // PolyPolyline lists the context, the number of polylines (2), each count (2, 2), then the
    // points as x, y pairs.
    const std::vector<GdiCall> expected = {
        {"CreatePen", {pen_style::kDot, 1, palette_index(7), p}},
        {"SelectObject", {dc, p}},
        {"PolyPolyline", {dc, 2, 2, 2, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"SelectObject", {dc, static_cast<std::int64_t>(old)}},
        {"DeleteObject", {p}},
    };
    EXPECT_EQ(take_gdi_log(), expected);
    // Taking the log empties it, so a second take finds nothing.
    EXPECT_TRUE(take_gdi_log().empty());
}

}  // namespace
}  // namespace platform
