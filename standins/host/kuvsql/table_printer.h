// An aligned text table: a header of column names, a rule, and the rows, each column as wide
// as its widest cell, cells separated by " | ".
//   a   | bcd
//   ----+----
//   1   | x
#pragma once

#include <ostream>
#include <string>
#include <vector>

void KuvPrintTable(std::ostream& out, const std::vector<std::string>& names,
                   const std::vector<std::vector<std::string>>& rows);
