// kuvsql's tables of rows. Aligned (the default): a header of column names, a rule, and the
// rows, each column as wide as its widest cell counted in characters of the native character
// set, cells separated by " | ", numeric columns right-aligned and the others left-aligned.
//   id  | name
//   ----+-----
//     1 | bolt
//   100 | x
// Unaligned: only the rows, their fields separated by "|".
//   1|bolt
//   100|x
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct KuvTableColumn {
    std::string name;
    bool numeric = false;  // right-aligned
};

enum class KuvTableStyle { kAligned, kUnaligned };

void KuvPrintTable(std::ostream& out, const std::vector<KuvTableColumn>& columns,
                   const std::vector<std::vector<std::string>>& rows,
                   KuvTableStyle style = KuvTableStyle::kAligned);

// The characters of `text` in the default native character set: a lead byte and the byte
// after it count once.
std::size_t KuvCharacterCount(const std::string& text);
