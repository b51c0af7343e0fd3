// The tables of kuvsql.
#include "standins/host/kuvsql/table_printer.h"

#include <algorithm>

#include "sqldriver/runtime/charset.h"

namespace {

// Prints rows either as bare fields joined by bars or as a table with padded columns.
// KuvPrintTable measures every cell with KuvCharacterCount before it writes anything, then uses
// the same count for padding, so double-byte text lines up by characters, not bytes.
void PrintUnaligned(std::ostream& out, const std::vector<std::vector<std::string>>& rows) {
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) out << (i > 0 ? "|" : "") << row[i];
        out << '\n';
    }
}

}  // namespace

std::size_t KuvCharacterCount(const std::string& text) {
    const KuvCharSet* set = KuvDefaultCharSet();
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i, ++count) {
        // Steps over the second byte of a pair; a lead byte that ends the text has no partner and
        // counts as one.
        if (i + 1 < text.size() && KuvIsLeadByte(set, static_cast<unsigned char>(text[i]))) ++i;
    }
    return count;
}

void KuvPrintTable(std::ostream& out, const std::vector<KuvTableColumn>& columns,
                   const std::vector<std::vector<std::string>>& rows, KuvTableStyle style) {
    if (style == KuvTableStyle::kUnaligned) return PrintUnaligned(out, rows);
    std::vector<std::size_t> widths;
    for (const KuvTableColumn& column : columns) widths.push_back(KuvCharacterCount(column.name));
    for (const auto& row : rows) {
        // Cells beyond the last column are neither measured nor printed; a short row gets blank
        // cells.
        for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) {
            widths[i] = std::max(widths[i], KuvCharacterCount(row[i]));
        }
    }
    // A header cell is left-aligned whatever its column; the last column has no trailing pad
    // unless it is right-aligned.
    const auto line = [&](const std::vector<std::string>& cells, bool header) {
        for (std::size_t i = 0; i < widths.size(); ++i) {
            const std::string cell = i < cells.size() ? cells[i] : "";
            // Cannot go below zero, as the width is the maximum over the name and all cells of the
            // column. Width 3 and cell "1" give two spaces.
            const std::string pad(widths[i] - KuvCharacterCount(cell), ' ');
            const bool right = !header && columns[i].numeric;
            if (i > 0) out << " | ";
            if (right) out << pad;
            out << cell;
            if (!right && i + 1 < widths.size()) out << pad;
        }
        out << '\n';
    };
    std::vector<std::string> names;
    for (const KuvTableColumn& column : columns) names.push_back(column.name);
    line(names, true);
    for (std::size_t i = 0; i < widths.size(); ++i) {
        // As wide as the " | " between cells, so widths 3 and 4 give "----+-----", with the plus
        // under the bar.
        if (i > 0) out << "-+-";
        out << std::string(widths[i], '-');
    }
    out << '\n';
    for (const auto& row : rows) line(row, false);
}
