// Collecting the case files' statement texts.
#include "sqldriver/tests/differential/case_seeds.h"

#include <set>

#include "sqldriver/tests/differential/case_file.h"

namespace kuv_differential {

std::vector<std::string> CaseStatementTexts(const std::string& directory) {
    std::vector<std::string> texts;
    std::set<std::string> seen;
    for (const CaseFile& file : ReadCaseDirectory(directory)) {
        for (const Case& c : file.cases) {
            // insert() reports in `second` whether the text is new, so a repeated text keeps its
            // first place; the set finds duplicates, and the vector holds the order.
            if (seen.insert(c.text).second) texts.push_back(c.text);
        }
    }
    return texts;
}

}  // namespace kuv_differential
