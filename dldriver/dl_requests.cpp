// The request handling: each request code mapped onto the graphics object and the viewports.
// Packets are host input: a viewport number outside 0..63, or a count the packet cannot hold,
// makes the request one the driver does not take (packet unchanged, nothing drawn).
#include "dldriver/dl_driver.h"
#include "dldriver/dl_viewport.h"
#include "drivers/common/handle_tokens.h"
#include "drivers/common/orbel_fields.h"

namespace {

// Fields the display-list driver alone reads.
struct DL_Overlay_Fields {
    // The four ints lie 4 apart, at 2, 6, 10 and 14, and end before the sub-code at 20.
    static constexpr OrbelIntField kX1{2}, kY1{6}, kX2{10}, kY2{14};
    static constexpr OrbelShortField kSubCode{20};
    static constexpr OrbelShortField kViewport{22};
};
struct DL_Settings_Fields {
    static constexpr OrbelShortField kSubCode{2};
    // These ints start at odd offsets, 5, 9, 13 and 17, so they are not aligned and have to be
    // read through the packet's accessors.
    static constexpr OrbelIntField kValid{5}, kThreshold{9}, kEraseRepair{13}, kReserved{17};
    // Four ints of 4 bytes each. The settings request carries this length in its sub-code field,
    // and the block is read only when the two agree.
    static constexpr int kBlockLength = 16;
};
constexpr OrbelShortField kDL_Vector_Viewport{14};
constexpr OrbelShortField kDL_Polyline_Viewport{2};
constexpr OrbelByteField kDL_Capability_Byte{14};
constexpr std::int16_t kDL_Clear_Reply = 34;

DL_Extent short_rect(const OrbelPacket& p) {
    using F = OrbelViewportRectFields;
    // The corners are taken in packet order, minimum first; they are not sorted here.
    return {p.get(F::kX0), p.get(F::kY0), p.get(F::kX1), p.get(F::kY1)};
}

// Request 23.
bool viewport_event(DL_Driver& driver, OrbelDisplayState& state, const OrbelPacket& packet) {
    using F = OrbelViewportEventFields;
    const int number = packet.get(F::kViewport);
    DL_Viewport* v = driver.viewport(number);
    if (v == nullptr) return false;
    DL_Graphics& graphics = *driver.graphics;
    DL_Update_Timer& timer = driver.update_timer;
    switch (const int sub_code = packet.get(F::kSubCode)) {
        case 2:
        case 1:
            // Viewports 0 and 1 keep their contents on sub-code 2; for them it only starts the
            // timer, as sub-code 1 does for any viewport.
            if (sub_code == 2 && number > 1) {
                v->clear_screen_area();
                v->discard_long_term();
            }
            // A timer already running is left alone, so repeated events do not restart it.
            if (!timer.active()) timer.start();
            return true;
        case -4:
        case -2:
            if (timer.active()) timer.stop();
            // Has to be set before the update, which is where the flag is looked at and the
            // drawing target chosen.
            graphics.target_choice_due = true;
            graphics.update();
            return true;
        case 0:
            // Selecting the viewport that is already current skips the switch and only updates.
            // Otherwise the old one is told first; after free_slot the remembered number is -1,
            // which finds no viewport, so nothing is told.
            if (number != driver.current_viewport) {
                if (DL_Viewport* old = driver.viewport(driver.current_viewport)) old->set_current(0);
                driver.current_viewport = number;
                // The host's state is kept in step because the scan line request picks its
                // viewport from there, not from the driver.
                state.current_viewport = static_cast<std::int16_t>(number);
                v->set_current(-1);
            }
            graphics.update();
            return true;
        case 104:
        case -104:
            graphics.update();
            return true;
        default:
            return true;
    }
}

// Request 24: flag bit 0 discards the long-term lists, else bit 1 shows them again; viewport 0
// stands for slots 1 to 63.
bool regen_viewport(DL_Driver& driver, OrbelPacket& packet) {
    using F = OrbelRegenViewportFields;
    const int number = packet.get(F::kViewport);
    if (driver.viewport(number) == nullptr) return false;
    const int flags = packet.get(F::kFlags);
    const auto act = [flags](DL_Viewport& v) {
        // Bit 0 wins when both are set: flags of 3 discard the lists and do not show them again.
        if ((flags & 1) != 0) {
            v.discard_long_term();
        } else if ((flags & 2) != 0) {
            v.reset_current_list();
        }
    };
    if (number != 0) {
        act(*driver.viewport(number));
    } else {
        const DL_Viewport* placeholder = driver.graphics->null_viewport();
        for (int n = 1; n < kOrbelViewportCount; ++n) {
            // Slots without a viewport of their own all point to the one placeholder, which must
            // not be acted on as if it were theirs.
            if (driver.viewports[n] != placeholder) act(*driver.viewports[n]);
        }
    }
    packet.set(kOrbelReply, 1);
    return true;
}

// Requests 39 and 102: the slot's own viewport goes, the placeholder or a new one takes it.
void free_slot(DL_Driver& driver, int number) {
    // A reference into the table, so the assignment below changes the slot itself.
    DL_Viewport*& slot = driver.viewports[static_cast<std::size_t>(number)];
    DL_Viewport* placeholder = driver.graphics->null_viewport();
    // The slot owns its viewport, but the placeholder belongs to no single slot: deleting it would
    // leave the other empty slots dangling.
    if (slot != placeholder) delete slot;
    slot = placeholder;
    // The current viewport is remembered by number. Without this reset, a new viewport put in the
    // same slot would look current already and its set_current(-1) would be skipped.
    if (driver.current_viewport == number) driver.current_viewport = -1;
}

// Requests 96 and 97: vectors of int points, each in its viewport; an exclusive-or first
// vector is shown at once.
template <class F>
bool wide_vectors(DL_Driver& driver, const OrbelPacket& packet, int count) {
    // All viewport numbers are checked before the first vector is added, so a batch with a bad
    // number in its last record draws nothing. The caller has already made sure that count records
    // fit in the packet.
    for (int i = 0; i < count; ++i) {
        if (driver.viewport(packet.get(F::kViewport[i])) == nullptr) return false;
    }
    for (int i = 0; i < count; ++i) {
        driver.viewport(packet.get(F::kViewport[i]))
            ->add_vector(packet.get(F::kColour[i]), packet.get(F::kFlags[i]),
                         packet.get(F::kX1[i]), packet.get(F::kY1[i]), packet.get(F::kX2[i]),
                         packet.get(F::kY2[i]));
    }
    // Only the first record's colour decides, and one update serves the whole batch. The count is
    // tested first so that an empty batch reads no record.
    if (count > 0 && packet.get(F::kColour[0]) == -1) driver.graphics->update();
    return true;
}

// Sub-codes 0 to 4 drive the viewport's overlay. Showing it also writes a new sub-code into the
// packet, 1 after a plain show and 2 after a shifted one; an unknown sub-code is taken without
// effect.
bool overlay(DL_Driver& driver, OrbelPacket& packet) {
    using F = DL_Overlay_Fields;
    DL_Viewport* v = driver.viewport(packet.get(F::kViewport));
    if (v == nullptr) return false;
    switch (packet.get(F::kSubCode)) {
        case 0:
            v->overlay_add_vector(packet.get(F::kX1), packet.get(F::kY1), packet.get(F::kX2),
                                  packet.get(F::kY2));
            return true;
        case 1:
            // An overlay that may still be up is suspended before a new one is begun.
            v->overlay_suspend();
            v->overlay_begin();
            return true;
        case 2:
            v->overlay_begin_at_window();
            return true;
        case 3:
            v->overlay_show();
            packet.set(F::kSubCode, 1);
            return true;
        case 4:
            // The first point's fields carry the shift here; the second point is not read.
            v->overlay_show_shifted(packet.get(F::kX1), packet.get(F::kY1));
            packet.set(F::kSubCode, 2);
            return true;
        default:
            return true;
    }
}

bool polyline(DL_Driver& driver, const OrbelPacket& packet) {
    using F = OrbelPolylineFields;
    DL_Viewport* v = driver.viewport(packet.get(kDL_Polyline_Viewport));
    const int count = packet.get(F::kCount);
    // The sign is tested before the cast, because a negative count would turn into a huge unsigned
    // one.
    if (v == nullptr || count < 0 || !OrbelPacket::fits(F::kPoints, static_cast<std::size_t>(count)))
        return false;
    const int colour = packet.get(F::kColour);
    const int flags = packet.get(F::kFlags);
    // Each point is joined to the next, so 4 points give the 3 vectors 0-1, 1-2 and 2-3. With 0 or
    // 1 points the loop does not run, and the request still counts as taken.
    for (int i = 0; i + 1 < count; ++i) {
        v->add_vector(colour, flags, packet.get(F::kX[i]), packet.get(F::kY[i]),
                      packet.get(F::kX[i + 1]), packet.get(F::kY[i + 1]));
    }
    // An exclusive-or line is shown once, after all its vectors are in, not vector by vector.
    if (colour == -1) driver.graphics->update();
    return true;
}

// The requests that reach the viewports; only while the graphics object is up.
bool drawing_request(DL_Driver& driver, OrbelDisplayState& state, OrbelPacket& packet) {
    switch (packet.code()) {
        case OREQ_CLEAR_VIEWPORT: {
            DL_Viewport* v = driver.viewport(packet.get(OrbelClearViewportFields::kViewport));
            if (v == nullptr) return false;
            v->clear_screen_area();
            packet.set(kOrbelReply, kDL_Clear_Reply);
            return true;
        }
        case OREQ_DOT: {
            using F = OrbelDotFields;
            const int x = packet.get(F::kX), y = packet.get(F::kY);
            // A dot is a vector whose two ends are the same point. The request names no viewport,
            // so it goes to slot 0 with the exclusive-or colour, and it is not shown until some
            // later update.
            driver.viewports[0]->add_vector(-1, 2, x, y, x, y);
            return true;
        }
        case OREQ_VIEWPORT_EVENT:
            return viewport_event(driver, state, packet);
        case OREQ_REGEN_VIEWPORT:
            return regen_viewport(driver, packet);
        case OREQ_VIEWPORT_VECTOR: {
            using F = OrbelVectorFields;
            DL_Viewport* v = driver.viewport(packet.get(kDL_Vector_Viewport));
            if (v == nullptr) return false;
            v->add_vector(packet.get(F::kColour), packet.get(F::kFlags), packet.get(F::kX1),
                          packet.get(F::kY1), packet.get(F::kX2), packet.get(F::kY2));
            return true;
        }
        case OREQ_FREE_VIEWPORT: {
            const int number = packet.get(OrbelViewportFields::kViewport);
            if (driver.viewport(number) == nullptr) return false;
            free_slot(driver, number);
            return true;
        }
        case OREQ_MOVE_VIEWPORT: {
            DL_Viewport* v = driver.viewport(packet.get(OrbelViewportFields::kViewport));
            if (v == nullptr) return false;
            v->set_screen_rect(short_rect(packet));
            return true;
        }
        case OREQ_WIDE_VECTOR:
            return wide_vectors<OrbelWideVectorFields>(driver, packet, 1);
        case OREQ_VECTOR_BATCH: {
            using F = OrbelVectorBatchFields;
            const int count = packet.get(F::kCount);
            // An empty or negative batch is taken with nothing drawn. Testing this first also
            // keeps the cast in the next check from seeing a negative value.
            if (count <= 0) return true;
            if (!OrbelPacket::fits(F::kRecords, static_cast<std::size_t>(count))) return false;
            return wide_vectors<F>(driver, packet, count);
        }
        case OREQ_VIEWPORT_OVERLAY:
            return overlay(driver, packet);
        case OREQ_CREATE_VIEWPORT: {
            const int number = packet.get(OrbelViewportFields::kViewport);
            if (driver.viewport(number) == nullptr) return false;
            // Creating over an occupied slot deletes the viewport that was there, and the slot
            // stops being the current one even if it was before. The new viewport becomes current
            // only through a viewport event with sub-code 0.
            free_slot(driver, number);
            DL_Viewport* v = driver.graphics->new_viewport();
            driver.viewports[static_cast<std::size_t>(number)] = v;
            // Only the place on the screen is set here; the window rectangle comes with its own
            // request.
            v->set_screen_rect(short_rect(packet));
            return true;
        }
        case OREQ_VIEWPORT_WINDOW: {
            using F = OrbelViewportWindowFields;
            DL_Viewport* v = driver.viewport(packet.get(F::kViewport));
            if (v == nullptr) return false;
            v->set_window_rect(
                {packet.get(F::kX0), packet.get(F::kY0), packet.get(F::kX1), packet.get(F::kY1)});
            return true;
        }
        case OREQ_POLYLINE:
            return polyline(driver, packet);
        case OREQ_FILL_POLYGON:
        case OREQ_WIDE_FILL_POLYGON:
        case OREQ_TEXT:
        case OREQ_GRID:
        case OREQ_TEXT_CHAR:
        case OREQ_TEXT_FLUSH:
        case OREQ_TEXT_STRING_INVERSE:
        case OREQ_TEXT_STRING:
        case OREQ_TEXT_LINE:
            return DL_Shape_Request(driver, state, packet);
        case OREQ_PALETTE_SAVE:
        case OREQ_RENDER_OPEN:
        case OREQ_RENDER_QUERY:
        case OREQ_RENDER_END_VIEWPORT:
        case OREQ_RENDER_BEGIN_PALETTE:
        case OREQ_RENDER_SET_PALETTE_ENTRY:
        case OREQ_RENDER_REALIZE_PALETTE:
        case OREQ_RENDER_FILL_POLYGON:
        case OREQ_RENDER_FILL_POLYGON_RGB:
        case OREQ_RENDER_WRITE_SCANLINE:
        case OREQ_RENDER_READ_SCANLINE:
        case OREQ_RENDER_GET_PALETTE_ENTRY:
        case OREQ_RENDER_CAPABILITIES:
            return DL_Screen_Transfer(driver, state, packet);
        default:
            return false;
    }
}

}  // namespace

// Returns whether the driver takes the request. The cases listed here do not depend on
// driver.drawing(); repaint checks the graphics object itself, and everything else is refused
// until drawing is possible.
bool DL_Handle_Request(DL_Driver& driver, OrbelDisplayState& state, OrbelPacket& packet) {
    switch (packet.code()) {
        case OREQ_INITIALIZE:
        case OREQ_REINITIALIZE:
            DL_Initialize(driver, state, packet);
            return true;
        case OREQ_TERMINATE:
            driver.close();
            // Only this flag is cleared; the host's other state flags stay as they are.
            state.flags &= ~kOrbelInitialised;
            return true;
        case OREQ_QUERY_7:
        case OREQ_QUERY_8:
        case OREQ_QUERY_46:
        case OREQ_QUERY_98:
        case OREQ_QUERY_99:
            packet.set(kOrbelReply, 0);
            return true;
        case OREQ_VIEWPORT_WINDOW_SHORTS:
            // The bit is added to what the host sent, so the other bits of the byte survive.
            packet.set(kDL_Capability_Byte,
                       static_cast<std::uint8_t>(packet.get(kDL_Capability_Byte) | 0x2));
            return true;
        case OREQ_SETTINGS: {
            using F = DL_Settings_Fields;
            DL_Settings& s = driver.settings;
            // A block of another length leaves the present settings as they are. DL_Read_Settings
            // runs in both cases, and after the copy, so it works on the values just received.
            if (packet.get(F::kSubCode) == F::kBlockLength) {
                s.valid = packet.get(F::kValid);
                s.threshold = packet.get(F::kThreshold);
                s.erase_repair = packet.get(F::kEraseRepair);
                s.reserved = packet.get(F::kReserved);
            }
            DL_Read_Settings(s, driver.ini_path);
            return true;
        }
        case OREQ_VIEWPORT_LIMIT:
            packet.set(kOrbelReply, kOrbelViewportCount);
            return true;
        case OREQ_DEVICE_INFO:
            DL_Device_Info(driver, state, packet);
            return true;
        case OREQ_REPAINT: {
            if (driver.graphics == nullptr || !driver.graphics->initialised()) return false;
            const auto dc =
                drivers::device_context_from_token(packet.get(OrbelRepaintFields::kDeviceContext));
            if (!dc) return false;
            // The palette notice comes before the repaint, so that whatever is repaired is drawn
            // after it.
            driver.graphics->palette_changed();
            driver.graphics->repaint(*dc);
            return true;
        }
        default:
            // The test on the left guards the right: the drawing requests use driver.graphics and
            // the viewport table without checking them again.
            return driver.drawing() && drawing_request(driver, state, packet);
    }
}
