// Reading a kuvsql transcript back: its blocks, one a statement or directive, and the rows a
// query or a fetch printed in them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct KuvsqlBlock {
    std::string statement;           // the text after "> "
    std::vector<std::string> lines;  // what kuvsql printed for it
};

std::vector<KuvsqlBlock> KuvsqlBlocks(std::string_view transcript);

// The rows of an aligned table printed in `lines` (header, rule, rows, and "(n rows)" after a
// query), each row's cells without their padding joined by "|".
std::vector<std::string> KuvsqlTableRows(const std::vector<std::string>& lines);

// What a \fetch printed: its row (cells joined by "|"), nothing when it printed a no-row
// condition (SQLSTATE class 02), else the first line it printed (a failure).
std::optional<std::string> KuvsqlFetchedRow(const std::vector<std::string>& lines);
