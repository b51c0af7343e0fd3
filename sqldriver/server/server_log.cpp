// The server window's log: the ring of lines, its painting and KuvLog.
#include "sqldriver/server/server_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/draw/device_context.h"
#include "platform/draw/text.h"
#include "sqldriver/runtime/runtime_start.h"

namespace {

// Keeps the recent debug output in a ring of text lines and draws it into the server window.
// KuvLogAttach comes first: it remembers the window, empties the ring and measures the character
// cell that Paint multiplies its row numbers by. From then on KuvLog formats a text, Write feeds
// it through Put one character at a time, and the whole ring is drawn again. The log and the
// window handle are shared by the free functions here, and callers elsewhere reach the same log
// through KuvServerLogOf.
CKuvServerLog server_log;
platform::WindowHandle log_window = 0;

}  // namespace

void CKuvServerLog::Clear() {
    std::memset(lines_, 0, sizeof lines_);
    current_ = kLines - 1;
    column_ = 0;
}

void CKuvServerLog::Put(char c) {
    char* line = lines_[current_];
    switch (c) {
        case '\b':
            if (column_ > 0) line[--column_] = '\0';
            break;
        case '\t':
            break;
        case '\n':
            column_ = 0;
            current_ = (current_ + 1) % kLines;
            // The line entered was the oldest one. Clearing it makes the ring forget it and keeps
            // its old tail from showing behind shorter new text.
            std::memset(lines_[current_], 0, sizeof lines_[current_]);
            break;
        case '\r':
            column_ = 0;
            break;
        default:
            if (column_ < kColumns) line[column_++] = c;
    }
}

void CKuvServerLog::Write(std::string_view text) {
    while (text.size() > kColumns) {
        for (char c : text.substr(0, kColumns)) Put(c);
        // A line feed goes only between pieces, so 200 characters become 80, 80 and 40, and a
        // following Write continues at column 40.
        Put('\n');
        text.remove_prefix(kColumns);
    }
    for (char c : text) Put(c);
}

std::string_view CKuvServerLog::Row(int row) const {
    return lines_[(current_ + 1 + row) % kLines];
}

void CKuvServerLog::MeasureCell(platform::DeviceContext dc) {
    if (measured_) return;
    auto previous = platform::select_object(
        dc, platform::stock_object(platform::StockObject::kSystemFixedFont));
    if (auto metrics = platform::text_metrics(dc)) {
        cell_ = {metrics->max_char_width, metrics->height + metrics->external_leading};
        // Set only on success, so a failed measurement is tried again at the next call.
        measured_ = true;
    }
    if (previous) (void)platform::select_object(dc, *previous);
}

void CKuvServerLog::Paint(platform::DeviceContext dc) const {
    auto previous = platform::select_object(
        dc, platform::stock_object(platform::StockObject::kSystemFixedFont));
    (void)platform::set_background_mode(dc, 2);  // OPAQUE: each row clears its cells
    const std::string blank(kColumns, ' ');
    for (int row = 0; row < kLines; ++row) {
        std::string text(Row(row));
        text.resize(kColumns, ' ');
        for (char& c : text) {
            if (c == '\0') c = ' ';
        }
        (void)platform::text_out(dc, {0, row * cell_.height}, text);
    }
    (void)platform::text_out(dc, {0, kLines * cell_.height}, blank);
    if (previous) (void)platform::select_object(dc, *previous);
}

void KuvLogAttach(platform::WindowHandle window) {
    log_window = window;
    server_log.Clear();
    if (auto dc = platform::get_dc(window)) {
        server_log.MeasureCell(*dc);
        (void)platform::release_dc(window, *dc);
    }
    const platform::Size cell = server_log.Cell();
    if (cell.width > 0) {
        (void)platform::set_client_size(window, {CKuvServerLog::kColumns * cell.width,
                                                 (CKuvServerLog::kLines + 1) * cell.height});
    }
}

int KuvLog(const char* format, ...) {
    if (!KuvDebugEnabled()) return 0;
    char buffer[4096];
    va_list arguments;
    va_start(arguments, format);
    const int formatted = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (formatted < 0) return 0;
    // vsnprintf returns the length the whole text would have had, so after a cut the real length
    // has to be taken from the buffer.
    const std::string_view text(buffer, std::strlen(buffer));
    server_log.Write(text);
    if (log_window != 0) {
        if (auto dc = platform::get_dc(log_window)) {
            server_log.Paint(*dc);
            (void)platform::release_dc(log_window, *dc);
        }
    }
    return static_cast<int>(text.size());
}

CKuvServerLog& KuvServerLogOf() {
    return server_log;
}
