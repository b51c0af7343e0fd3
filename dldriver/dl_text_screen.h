// The text screen: the host's column of text rows at the right of the drawing window (its side
// menu), drawn by the driver when the host asks for one. Rows of one cell height from the top
// are filled character by character (request 9) and drawn when flushed (10), highlighted with
// the text colours swapped (11, 12), selected (13) and drawn again with a repaint.
#pragma once

#include <memory>
#include <vector>

#include "dldriver/dl_extent.h"
#include "graphics/zt.h"

class DL_Graphics;

class DL_Text_Screen {
  public:
    // A row keeps at most this many characters until it is flushed.
    static constexpr int kRowCharacters = 255;

    // `rows` empty rows of `row_height` in the rectangle (pixels, y up); nothing is drawn yet.
    DL_Text_Screen(DL_Graphics& graphics, int rows, int row_height, const DL_Extent& area);

    // The current row: row n when 0 <= n < rows, else none.
    void select_row(int n);
    // Appends to the current row (characters past its room are dropped).
    void append_char(char c);
    // Ends the current row's text without its trailing blanks and draws it; the next character
    // starts a new text in the row.
    void flush_row();
    // Highlights the current row (or not), drawing it when that changes.
    void set_highlight(bool on);
    // The whole area, or the rows that overlap `r`, drawn again.
    void redraw() { draw(area_); }
    void draw(const DL_Extent& r);

    const DL_Extent& area() const { return area_; }
    int row_count() const { return static_cast<int>(rows_.size()); }
    // The text of row n as last flushed or being filled, and whether it is highlighted.
    std::string_view row_text(int n) const;
    bool highlighted(int n) const { return rows_[static_cast<std::size_t>(n)].highlight; }
    int current_row() const { return current_; }

  private:
    struct Row {
        char text[kRowCharacters + 1] = {};
        int end = 0;  // where the next character goes
        bool highlight = false;
        DL_Extent rect;
    };
    void draw_row(const Row& row);

    DL_Graphics* graphics_;
    int row_height_;
    std::vector<Row> rows_;
    int current_ = -1;  // none
    DL_Extent area_;
    ZT_Point3D separator_[2];
};
