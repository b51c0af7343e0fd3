// Requests 1 and 57 (the screen laid out, the graphics object made or made again) and 75 (the
// device described).
#include <algorithm>
#include <cstring>

#include "dldriver/dl_aerial_view.h"
#include "dldriver/dl_driver.h"
#include "dldriver/dl_messages.h"
#include "dldriver/dl_viewport.h"
#include "drivers/common/orbel_fields.h"
#include "platform/draw/device_caps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/text.h"

namespace {

// Works out the text cell grid, the drawing area and the reply to a layout request, then makes or
// remakes the graphics object to match. DL_Initialize measures the font first, because the cells,
// the text area and finally right_edge all follow from it, and the drawing area is built from
// right_edge. A fresh start replaces the graphics object and the viewport table; otherwise the
// same object is shut down and initialized again, and the table keeps its entries. DL_Device_Info
// writes only to the packet and reports the edges and cell size that the driver and state hold at
// that time.
constexpr std::int32_t kDL_Capabilities = 515159;
// A text area needs this many columns beside its sample.
constexpr int kTextAreaSpareColumns = 15;

int caps_of(platform::DeviceContext dc, int item, int fallback) {
    const auto value = platform::device_caps(dc, item);
    return value.ok() ? value.value() : fallback;
}

std::int16_t to_short(int value) {
    // Keeps the low 16 bits only, so 40000 would arrive as -25536.
    return static_cast<std::int16_t>(value);
}

}  // namespace

DL_Screen_Objects DL_Screen_Of(const OrbelDisplayState& state) {
    // The values are matched to the members by position, so their order must follow the
    // declaration of DL_Screen_Objects.
    return {state.drawing_window, state.frame_window,  state.window_dc,
            state.host_palette,   state.host_font,     state.text_color,
            state.text_background, state.erase_color, state.background_color};
}

DL_Graphics_Settings DL_Graphics_Settings_Of(const DL_Settings& settings) {
    // Any nonzero erase_repair counts as on, including the default of -1 that DL_Initialize sets.
    return {settings.threshold, settings.erase_repair != 0, settings.device_module,
            settings.renderer_module};
}

void DL_Initialize(DL_Driver& driver, OrbelDisplayState& state, OrbelPacket& packet) {
    using F = OrbelLayoutFields;
    // Decided before the graphics object is touched. A repeated layout that finds no graphics
    // object is handled as a fresh start.
    const bool fresh = packet.code() == OREQ_INITIALIZE || driver.graphics == nullptr;
    if (packet.code() == OREQ_INITIALIZE) state.flags |= kOrbelInitialised;
    const int width = state.screen_width;
    const int height = state.screen_height;
    driver.right_edge = width - 1;
    driver.top = height > 0 ? height - 1 : 0;

    const platform::DeviceContext dc = state.window_dc;
    // The font has to be selected before the metrics and the sample's extent are read, as both are
    // measured with the font current in the context.
    if (state.host_font != platform::GdiObject{}) (void)platform::select_object(dc, state.host_font);
    const auto read = platform::text_metrics(dc);
    const platform::TextMetrics metrics = read.ok() ? read.value() : platform::TextMetrics{};
    // A font of no width would leave no cell to divide by.
    const int cell_width = std::max(1, metrics.average_char_width + metrics.average_char_width / 2);
    // Narrowed to 16 bits before the test, so a sum that turns out zero or negative falls back to
    // a height of 10.
    const auto cell_sum = static_cast<std::int16_t>(metrics.height + metrics.external_leading + 1);
    const int cell_height = cell_sum > 0 ? cell_sum : 10;
    // Only whole cells count: an average width of 8 gives cells of 8 + 4 = 12, and a width of 1000
    // then holds 83 columns.
    const int columns = width / cell_width;
    const int rows = height / cell_height;
    state.cell_width = to_short(cell_width);
    state.cell_height = to_short(cell_height);
    state.text_columns = to_short(columns);
    state.text_rows = to_short(rows);
    state.text_origin_x = 0;
    state.text_origin_y = 0;
    state.reinit_marker = -1;
    // Clears both flags and sets the second again, so that of the two only kOrbelFlag08 remains.
    state.flags = (state.flags & ~(kOrbelFlag04 | kOrbelFlag08)) | kOrbelFlag08;

    const std::string sample = DL_Load_String(DL_STRING_TEXT_SAMPLE);
    const auto sample_length = static_cast<int>(sample.size());
    packet.set(F::kSampleLength, to_short(sample_length));
    // Mode 1 is left as it is and reports no text rows. Modes 0 and 2 are chosen anew at each
    // layout, so a wider window can bring the text area back.
    if (state.text_area_mode == 1) {
        packet.set(F::kTextRows, 0);
    } else {
        packet.set(F::kTextRows, to_short(rows));
        // A sample of 20 characters needs at least 35 columns, and the height must hold one row.
        if (columns < sample_length + kTextAreaSpareColumns || height < cell_height) {
            state.text_area_mode = 2;
        } else {
            state.text_area_mode = 0;
            const auto extent = platform::text_extent(dc, sample);
            // For a width of 1000 and a sample 160 wide, right_edge becomes 838. The text screen
            // made further down starts at 840 and ends at 999, which is just the sample's width.
            driver.right_edge = width - (extent.ok() ? extent->width : 0) - 2;
        }
    }
    // Sent only now, because the choice of text area may have moved right_edge.
    packet.set(F::kRightEdge, to_short(driver.right_edge));
    packet.set(F::kTop, to_short(driver.top));
    packet.set(F::kLastColumn, to_short(width - 1));
    packet.set(F::kCapabilities, kDL_Capabilities);
    packet.set(F::kPixelsPerInchX,
               to_short(caps_of(dc, platform::device_cap::kLogPixelsX, 96)));
    packet.set(F::kPixelsPerInchY,
               to_short(caps_of(dc, platform::device_cap::kLogPixelsY, 96)));
    packet.set(F::kTopAgain, to_short(driver.top));
    // The width of the whole cells, not of the window: 83 columns of 12 give 996 out of 1000.
    packet.set(F::kTextWidth, to_short(columns * cell_width));
    packet.set(F::kTextHeight, to_short(rows * cell_height));
    packet.set(F::kColumns, to_short(width / cell_width));
    packet.set(F::kRows, to_short(height / cell_height));
    packet.set(F::kCellWidth, to_short(cell_width));
    packet.set(F::kCellHeight, to_short(cell_height));
    for (const auto& fixed : F::kFixedShorts) packet.set(fixed);
    for (const auto& fixed : F::kFixedBytes) packet.set(fixed);
    packet.set(F::kFixedInt);
    // Success is entered in advance and set back to 0 if the graphics object cannot be
    // initialized.
    packet.set(kOrbelReply, 1);

    driver.state = &state;
    DL_Settings& settings = driver.settings;
    // The defaults go in once; later layouts keep the settings already there.
    if (settings.valid == 0) {
        settings.valid = 1;
        settings.threshold = 0;
        settings.erase_repair = -1;
        settings.reserved = -1;
    }
    if (fresh) {
        driver.close();
        // Set again after close(), so that the pointer is right whatever close() leaves in the
        // driver.
        driver.state = &state;
        driver.graphics = std::make_unique<DL_Graphics>();
    } else {
        // Their own drawing only: clearing viewport 0's screen area would hide the long-term
        // drawing of every viewport over it, which the repaint after 57 draws from its list.
        for (DL_Viewport* v : {driver.graphics->null_viewport(), driver.viewports[0]}) {
            if (v == nullptr) continue;
            v->clear_temporary();
            v->discard_long_term();
        }
        // Comes after the loop, so the viewports drop their drawing while the graphics object is
        // still up.
        driver.graphics->shutdown();
        driver.aerial_view.reset();
    }
    const DL_Extent area{0, 0, driver.right_edge, driver.top};
    if (!driver.graphics->initialize_graphics(DL_Screen_Of(state),
                                              DL_Graphics_Settings_Of(settings), area, false)) {
        packet.set(kOrbelReply, 0);
        driver.close();
        // After a failure the driver is closed but still knows its state.
        driver.state = &state;
        return;
    }
    DL_Graphics& graphics = *driver.graphics;
    if (fresh) {
        DL_Viewport* screen = graphics.new_viewport();
        screen->immediate = true;
        graphics.screen_viewport = screen;
        driver.viewports[0] = screen;
        // Every slot but 0 gets the shared null viewport, so that no entry is left without an
        // object.
        std::fill(driver.viewports.begin() + 1, driver.viewports.end(), graphics.null_viewport());
    }
    if (DL_Viewport* screen = driver.viewports[0]) {
        // Both rectangles are the same, so viewport 0 maps one window unit to one pixel. This runs
        // on both paths, since a new layout may have changed the area.
        screen->set_screen_rect(area);
        screen->set_window_rect(area);
    }
    if (state.text_area_mode == 0) {
        graphics.begin_drawing();
        // The row count is read back from the packet, where the branch for mode 0 has put it.
        graphics.create_text_screen(packet.get(F::kTextRows), cell_height,
                                    {driver.right_edge + 2, 0, width - 1, height - 1});
        graphics.end_drawing();
    }
    if (DL_Viewport* screen = driver.viewports[0]) screen->clear_temporary();
}

void DL_Device_Info(const DL_Driver& driver, const OrbelDisplayState& state, OrbelPacket& packet) {
    using F = OrbelDeviceInfoFields;
    // These values stand when no screen context can be had.
    int levels = 256;
    bool true_colour = true;
    if (const auto screen = platform::get_dc(0); screen.ok()) {
        const platform::DeviceContext dc = screen.value();
        if ((caps_of(dc, platform::device_cap::kRasterCaps, 0) &
             platform::kRcPalette) != 0) {
            // The resolution covers three colours: 18 bits give 6 each and so 64 levels. Zero
            // counts as 8 bits, and more than 8 is cut to 8.
            const int bits = caps_of(dc, platform::device_cap::kColorResolution, 0) / 3;
            levels = 1 << (bits == 0 ? 8 : std::min(bits, 8));
        }
        true_colour = caps_of(dc, platform::device_cap::kBitsPerPixel, 24) > 8;
        (void)platform::release_dc(0, dc);
    }
    const int width = state.screen_width;
    const int height = state.screen_height;
    // A cell size of zero in the state would otherwise make the column and row divisions fail.
    const int cell_width = std::max<int>(1, state.cell_width);
    const int cell_height = std::max<int>(1, state.cell_height);
    packet.set(F::kExtentX, to_short(driver.right_edge));
    packet.set(F::kExtentY, to_short(driver.top));
    packet.set(F::kCapabilities, kDL_Capabilities);
    packet.set(F::kColourBits, (true_colour ? 8 : 4) | 0x24000);
    for (const auto& fixed : F::kFixedShorts) packet.set(fixed);
    packet.set(F::kRenderCapabilities, 96);
    packet.set(F::kPaletteSize, true_colour ? 0 : 256);
    packet.set(F::kLargestLevel, to_short(levels - 1));
    packet.set(F::kPaletteLevels, to_short(true_colour ? 0 : levels));
    packet.set(F::kAreaWidth, to_short(width));
    packet.set(F::kAreaHeight, to_short(height));
    packet.set(F::kCellWidth, to_short(cell_width));
    packet.set(F::kCellHeight, to_short(cell_height));
    packet.set(F::kColumns, to_short(width / cell_width));
    packet.set(F::kRows, to_short(height / cell_height));
    packet.set(F::kWidth, to_short(width));
    packet.set(F::kHeight, to_short(height));
    packet.set(F::kAspectX, 1);
    packet.set(F::kAspectY, 1);
    const int current = driver.current_viewport;
    packet.set(F::kViewport, to_short(current));
    if (current != 0) {
        // Stays all zero for a viewport that is absent or has an empty screen rectangle, so the
        // four fields are still written.
        DL_Extent r{0, 0, 0, 0};
        if (const DL_Viewport* v = driver.viewport(current);
            v != nullptr && !DL_Extent_Is_Empty(v->screen_rect))
            r = v->screen_rect;
        packet.set(F::kViewportWidth, to_short(r.max_x - r.min_x));
        packet.set(F::kViewportHeight, to_short(r.max_y - r.min_y));
        packet.set(F::kViewportX, to_short(r.min_x));
        packet.set(F::kViewportY, to_short(r.min_y));
    }
    packet.set(F::kTopOffset, 0);
    packet.set(F::kWideWidth, width);
    packet.set(F::kWideHeight, height);
    packet.set(F::kDisplayCapabilities, 0);
}
