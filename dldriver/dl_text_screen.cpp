// The text screen: its rows, their drawing, and the graphics object's making of it.
#include "dldriver/dl_text_screen.h"

#include "dldriver/dl_graphics.h"
#include "dldriver/dl_strings.h"
#include "graphics/action_call.h"

// Holds the rows of the host's text column and draws them through the graphics object's device.
// Characters gather in the current row and show when it is flushed; highlight changes and repaints
// draw the stored text again. The constructor only lays out rectangles, taking a negative row
// count as 0, and create_text_screen does the first drawing. Nothing is drawn without a device and
// the rendition needed.
DL_Text_Screen::DL_Text_Screen(DL_Graphics& graphics, int rows, int row_height,
                               const DL_Extent& area)
    : graphics_(&graphics),
      row_height_(row_height),
      rows_(static_cast<std::size_t>(std::max(rows, 0))),
      area_{area.min_x, area.min_y - 1, area.max_x + 1, area.max_y} {
    // The separator stands one pixel left of the rows and reaches one pixel past the area at both
    // ends.
    const auto left = static_cast<float>(area_.min_x - 1);
    separator_[0] = ZT_Point3D(left, static_cast<float>(area_.min_y - 1), 0.0f);
    separator_[1] = ZT_Point3D(left, static_cast<float>(area_.max_y + 1), 0.0f);
    // The device's rectangles are inclusive: a row's lowest pixel row is one above the row
    // below's top, so rows filled in any order show the same.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // With max_y 479 and a height of 16, row 0 covers 464..479 and row 1 covers 448..463.
        const int top = area_.max_y - static_cast<int>(i) * row_height;
        rows_[i].rect = {area_.min_x, top - row_height + 1, area_.max_x, top};
    }
}

void DL_Text_Screen::select_row(int n) {
    // A number out of range leaves no current row, so characters, flushes and highlights are
    // ignored until a valid row is selected.
    current_ = n >= 0 && n < row_count() ? n : -1;
}

void DL_Text_Screen::append_char(char c) {
    if (current_ < 0) return;
    Row& row = rows_[static_cast<std::size_t>(current_)];
    // Stops at 255 characters, which leaves the last byte of the array for the zero that flush_row
    // writes.
    if (row.end < kRowCharacters) row.text[row.end++] = c;
}

void DL_Text_Screen::flush_row() {
    if (current_ < 0) return;
    Row& row = rows_[static_cast<std::size_t>(current_)];
    int end = row.end;
    while (end > 0 && row.text[end - 1] == ' ') --end;
    // "AB" and two blanks end at 2; a flush with no new characters ends at 0 and blanks the row.
    row.text[end] = '\0';
    // Only the write position goes back; the characters stay for later repaints and highlight
    // changes.
    row.end = 0;
    draw_row(row);
}

void DL_Text_Screen::set_highlight(bool on) {
    if (current_ < 0) return;
    Row& row = rows_[static_cast<std::size_t>(current_)];
    if (row.highlight == on) return;
    row.highlight = on;
    draw_row(row);
}

std::string_view DL_Text_Screen::row_text(int n) const {
    // The caller must keep n within 0..row_count() - 1; the view points into the row itself and is
    // not a copy.
    const Row& row = rows_[static_cast<std::size_t>(n)];
    return {row.text, static_cast<std::size_t>(DL_String_Length(row.text))};
}

void DL_Text_Screen::draw(const DL_Extent& r) {
    const ZT_Renderer* device = graphics_->device;
    if (device == nullptr || !graphics_->text) return;
    const ZT_Rendition& text = *graphics_->text;
    // The background goes first, as it would cover rows drawn before it. The action takes both x
    // limits and then both y limits, unlike DL_Extent's order.
    ZD_Draw<ZT_ACTION_DC_RECTANGLE>(device->actions[ZT_ACTION_DC_RECTANGLE], text, r.min_x,
                                    r.max_x, r.min_y, r.max_y);
    ZD_Draw<ZT_ACTION_DC_POLYLINE>(device->actions[ZT_ACTION_DC_POLYLINE], text, 2,
                                   static_cast<const ZT_Point3D*>(separator_));
    for (const Row& row : rows_) {
        if (DL_Extents_Overlap(row.rect, r)) draw_row(row);
    }
}

void DL_Text_Screen::draw_row(const Row& row) {
    const ZT_Renderer* device = graphics_->device;
    const std::optional<ZT_Rendition>& rendition =
        row.highlight ? graphics_->highlight : graphics_->text;
    if (device == nullptr || !rendition) return;
    // Filling the whole row first removes a longer earlier text, and for an empty row it is all
    // the drawing there is.
    ZD_Draw<ZT_ACTION_DC_RECTANGLE>(device->actions[ZT_ACTION_DC_RECTANGLE], *rendition,
                                    row.rect.min_x, row.rect.max_x, row.rect.min_y,
                                    row.rect.max_y);
    const int length = DL_String_Length(row.text);
    if (length == 0) return;
    const ZT_String text(row.text, length);
    // The text stands on the row's lower edge (the device draws it above the point).
    const ZT_Point3D at(static_cast<float>(row.rect.min_x),
                        static_cast<float>(row.rect.min_y - 1), 0.0f);
    ZD_Draw<ZT_ACTION_DC_TEXT>(device->actions[ZT_ACTION_DC_TEXT], *rendition, &at, &text);
}

void DL_Graphics::create_text_screen(int rows, int row_height, const DL_Extent& area) {
    // Replaces and frees an earlier text screen, with its rows and current row.
    text_screen = std::make_unique<DL_Text_Screen>(*this, rows, row_height, area);
    text_screen->redraw();
}
