// The tables of kuvsql.
#include "standins/host/kuvsql/table_printer.h"

#include <algorithm>

#include "sqldriver/runtime/charset.h"

namespace {

constexpr bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void PrintUnaligned(std::ostream& out, const std::vector<std::vector<std::string>>& rows) {
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) out << (i > 0 ? "|" : "") << row[i];
        out << '\n';
    }
}

}  // namespace

std::size_t KuvCharacterCount(const std::string& text) {
    const int size = static_cast<int>(text.size());
    std::vector<char16_t> units(text.size() + 1);
    const int length =
        KuvNativeToUcs(units.data(), static_cast<int>(units.size()), text.data(), size, nullptr);
    return static_cast<std::size_t>(
        std::count_if(units.begin(), units.begin() + length,
                       [](char16_t unit) { return !IsLowSurrogate(unit); }));
}

void KuvPrintTable(std::ostream& out, const std::vector<KuvTableColumn>& columns,
                   const std::vector<std::vector<std::string>>& rows, KuvTableStyle style) {
    if (style == KuvTableStyle::kUnaligned) return PrintUnaligned(out, rows);
    std::vector<std::size_t> widths;
    for (const KuvTableColumn& column : columns) widths.push_back(KuvCharacterCount(column.name));
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) {
            widths[i] = std::max(widths[i], KuvCharacterCount(row[i]));
        }
    }
    // A header cell is left-aligned whatever its column; the last column has no trailing pad
    // unless it is right-aligned.
    const auto line = [&](const std::vector<std::string>& cells, bool header) {
        for (std::size_t i = 0; i < widths.size(); ++i) {
            const std::string cell = i < cells.size() ? cells[i] : "";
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
        if (i > 0) out << "-+-";
        out << std::string(widths[i], '-');
    }
    out << '\n';
    for (const auto& row : rows) line(row, false);
}
