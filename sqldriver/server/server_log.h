// CKuvServerLog, the server window's text log: a ring of 25 lines of 80 characters, written by
// KuvLog when the configuration's "Debug" is "Yes", and painted into the window's client area
// in the system fixed font.
//
// Writing takes each character in turn:
//   backspace        steps back one column (not before column 0) and clears that cell
//   tab              ignored
//   line feed        column 0; the next line of the ring becomes current and is cleared
//   carriage return  column 0
//   other            stored at the column, which steps right; at column 80 further characters
//                    of the line are dropped
// Painting: row r of 25 shows ring line (current + 1 + r) mod 25, so row 0 holds the oldest
// line and row 24 the current one; below it one row of the client area stays empty. The
// client area is 80 by 26 character cells.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/draw/gdi_types.h"
#include "platform/messages.h"

class CKuvServerLog {
  public:
    static constexpr int kLines = 25;
    static constexpr int kColumns = 80;

    // Clears the lines; line 24 becomes current, column 0.
    void Clear();
    // Writes `text`, a piece at most 80 characters at a time followed by a line feed.
    void Write(std::string_view text);

    // The text of painted row `row` (0 the oldest).
    std::string_view Row(int row) const;
    int Column() const { return column_; }

    // Measures the cell (the system fixed font's widest character, its height plus external
    // leading) on `dc`, once.
    void MeasureCell(platform::DeviceContext dc);
    platform::Size Cell() const { return cell_; }
    // Paints the rows on `dc` from its top left.
    void Paint(platform::DeviceContext dc) const;

  private:
    void Put(char c);

    char lines_[kLines][kColumns + 1] = {};
    int current_ = kLines - 1;
    int column_ = 0;
    platform::Size cell_{};
    bool measured_ = false;
};

// The log of the server window: cleared and measured at the window's creation.
void KuvLogAttach(platform::WindowHandle window);

// printf-style output into the server window's log, painted at once; does nothing and returns
// 0 unless "Debug" is on. The text is cut at 4,095 bytes. Returns the bytes written.
int KuvLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The window's log, for painting and tests.
CKuvServerLog& KuvServerLogOf();
