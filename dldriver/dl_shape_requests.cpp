// The requests of filled polygons (6, 101), graphics texts (31), grid rows (73) and the text
// screen (9 to 13). Packets are host input: a point count outside 0..12 or a text that does not
// fit the packet makes the request one the driver does not take.
#include <cstring>

#include "dldriver/dl_driver.h"
#include "dldriver/dl_fill_polygon.h"
#include "dldriver/dl_text_screen.h"
#include "dldriver/dl_viewport.h"
#include "drivers/common/orbel_fields.h"

namespace {

// Takes polygon, grid and text requests out of the host's packet and hands them to a viewport or
// to the text screen. DL_Shape_Request picks the helper by request code and answers false when the
// code is none of these or the helper refuses the packet. Polygon counts and text lengths are
// checked before the data they govern is read. Polygons and grids go to the viewport the packet
// names, graphics text goes to slot 0, and the text screen requests act on the row an earlier line
// request selected.
constexpr int kPixelCoordinatesFlag = 0x8;
// Kept apart from the field set because fill_polygon takes the viewport's field as an argument,
// which lets one template serve both packet layouts.
constexpr OrbelShortField kDL_Fill_Viewport{56};

template <class F>
bool fill_polygon(DL_Driver& driver, const OrbelPacket& packet, OrbelShortField viewport) {
    DL_Viewport* v = driver.viewport(packet.get(viewport));
    const int n = packet.get(F::kCount);
    // Must come before the loop, since the array has no room past kDL_Max_Fill_Points: with a
    // limit of 12, a count of 13 is refused, while 0 passes and reads no point.
    if (v == nullptr || n < 0 || n > kDL_Max_Fill_Points) return false;
    DL_Point points[kDL_Max_Fill_Points];
    for (int i = 0; i < n; ++i) points[i] = {packet.get(F::kX[i]), packet.get(F::kY[i])};
    DL_Fill_Polygon(*v, packet.get(F::kColour), packet.get(F::kFlags), n, points);
    return true;
}

bool text(DL_Driver& driver, const OrbelDisplayState& state, const OrbelPacket& packet) {
    using F = OrbelTextFields;
    const int length = packet.get(F::kLength);
    // The sign is tested first because a negative length would turn into a huge size_t in the
    // cast.
    if (length < 0 || !OrbelPacket::fits(F::kCharacters, static_cast<std::size_t>(length)))
        return false;
    const int flags = packet.get(F::kFlags);
    int x = packet.get(F::kX);
    int y = packet.get(F::kY);
    // Without the flag the position counts character cells: column 10 with cells 8 wide becomes x
    // = 80.
    if ((flags & kPixelCoordinatesFlag) == 0) {
        x *= state.cell_width;
        y *= state.cell_height;
    }
    const auto bytes = packet.bytes(F::kCharacters, static_cast<std::size_t>(length));
    const char* characters = reinterpret_cast<const char*>(bytes.data());
    // The text ends at its first zero.
    const auto measured = static_cast<int>(strnlen(characters, bytes.size()));
    DL_Graphics& graphics = *driver.graphics;
    graphics.update();
    // The packet's y runs down from the top and the viewport's runs up, so with top 479 a y of 32
    // becomes 447.
    driver.viewports[0]->add_text(flags, packet.get(F::kColour), packet.get(F::kBackground), x,
                                  driver.top - y, state.cell_width, state.cell_height, characters,
                                  measured);
    graphics.update();
    return true;
}

bool grid(DL_Driver& driver, const OrbelPacket& packet) {
    using F = OrbelGridFields;
    DL_Viewport* v = driver.viewport(packet.get(F::kViewport));
    if (v == nullptr) return false;
    v->add_grid(packet.get(F::kCount), packet.get(F::kX0), packet.get(F::kY0),
                packet.get(F::kXStep), packet.get(F::kYStep), packet.get(F::kFlags));
    return true;
}

bool text_screen(DL_Graphics& graphics, const OrbelPacket& packet) {
    DL_Text_Screen* screen = graphics.text_screen.get();
    // With no text screen the request still counts as taken and has no effect.
    if (screen == nullptr) return true;
    graphics.begin_drawing();
    switch (packet.code()) {
        case OREQ_TEXT_CHAR:
            screen->append_char(static_cast<char>(packet.get(OrbelTextCharFields::kCharacter)));
            break;
        case OREQ_TEXT_FLUSH:
            screen->flush_row();
            break;
        case OREQ_TEXT_STRING_INVERSE:
            screen->set_highlight(true);
            break;
        case OREQ_TEXT_STRING:
            screen->set_highlight(false);
            break;
        // Only OREQ_TEXT_LINE gets here, as DL_Shape_Request passes on no other code.
        default:
            screen->select_row(packet.get(OrbelTextLineFields::kRow));
            break;
    }
    graphics.end_drawing();
    return true;
}

}  // namespace

bool DL_Shape_Request(DL_Driver& driver, const OrbelDisplayState& state, OrbelPacket& packet) {
    switch (packet.code()) {
        case OREQ_FILL_POLYGON:
            return fill_polygon<OrbelFillPolygonFields>(driver, packet, kDL_Fill_Viewport);
        case OREQ_WIDE_FILL_POLYGON:
            return fill_polygon<OrbelWideFillPolygonFields>(
                driver, packet, OrbelWideFillPolygonFields::kViewport);
        case OREQ_TEXT:
            return text(driver, state, packet);
        case OREQ_GRID:
            return grid(driver, packet);
        case OREQ_TEXT_CHAR:
        case OREQ_TEXT_FLUSH:
        case OREQ_TEXT_STRING_INVERSE:
        case OREQ_TEXT_STRING:
        case OREQ_TEXT_LINE:
            return text_screen(*driver.graphics, packet);
        default:
            return false;
    }
}
