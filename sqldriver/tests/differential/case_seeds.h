// The statement texts of the case files, as seeds of the parser's fuzz loop.
#pragma once

#include <string>
#include <vector>

namespace kuv_differential {

// Every statement and query text of the "*.test" files of `directory`, each once, in the order
// of the files and their cases; CaseFileError for a malformed file.
std::vector<std::string> CaseStatementTexts(const std::string& directory);

}  // namespace kuv_differential
