// Reading kuvsql transcripts.
#include "standins/host/kuvsql/tests/kuvsql_transcript.h"

#include <sstream>

namespace {

// The cells of a table line, their padding dropped, joined by "|".
std::string JoinedCells(const std::string& line) {
    // Walks the line cell by cell, so "A  |  12 | x" comes out as "A|12|x".
    std::string joined;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = line.find(" | ", start);
        // For the last cell bar is npos, which substr takes as "to the end of the line".
        std::string cell = line.substr(start, bar == std::string::npos ? bar : bar - start);
        // In a cell of blanks alone nothing is found, and npos + 1 wraps to 0, so the whole cell
        // is erased and joins as empty text.
        cell.erase(cell.find_last_not_of(' ') + 1);
        cell.erase(0, cell.find_first_not_of(' '));  // a right-aligned cell's padding
        joined += cell;
        if (bar == std::string::npos) return joined;
        joined += '|';
        start = bar + 3;
    }
}

}  // namespace

std::vector<KuvsqlBlock> KuvsqlBlocks(std::string_view transcript) {
    std::vector<KuvsqlBlock> blocks;
    std::istringstream in{std::string(transcript)};
    for (std::string line; std::getline(in, line);) {
        // Lines printed before the first statement belong to no block and are dropped.
        if (line.rfind("> ", 0) == 0) {
            blocks.push_back({line.substr(2), {}});
        } else if (!blocks.empty()) {
            blocks.back().lines.push_back(line);
        }
    }
    return blocks;
}

std::vector<std::string> KuvsqlTableRows(const std::vector<std::string>& lines) {
    std::vector<std::string> rows;
    // Rows begin after the header and the rule. Without a closing "(n rows)" line, as after a
    // fetch, they run to the last line.
    for (std::size_t i = 2; i < lines.size() && lines[i].rfind("(", 0) != 0; ++i) {
        rows.push_back(JoinedCells(lines[i]));
    }
    return rows;
}

std::optional<std::string> KuvsqlFetchedRow(const std::vector<std::string>& lines) {
    // A value rather than nullopt, so that silence can't pass for a fetch that found no row.
    if (lines.empty()) return "(nothing printed)";
    if (lines[0].rfind("SQLSTATE 02", 0) == 0) return std::nullopt;
    if (lines.size() < 3) return lines[0];  // another condition, or kuvsql's complaint
    return JoinedCells(lines[2]);
}
