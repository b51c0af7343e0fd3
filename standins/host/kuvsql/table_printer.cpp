// The aligned tables of kuvsql.
#include "standins/host/kuvsql/table_printer.h"

#include <algorithm>

void KuvPrintTable(std::ostream& out, const std::vector<std::string>& names,
                   const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const std::string& name : names) widths.push_back(name.size());
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) {
            widths[i] = std::max(widths[i], row[i].size());
        }
    }
    const auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < widths.size(); ++i) {
            const std::string cell = i < cells.size() ? cells[i] : "";
            if (i > 0) out << " | ";
            out << cell;
            if (i + 1 < widths.size()) out << std::string(widths[i] - cell.size(), ' ');
        }
        out << '\n';
    };
    line(names);
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (i > 0) out << "-+-";
        out << std::string(widths[i], '-');
    }
    out << '\n';
    for (const auto& row : rows) line(row);
}
