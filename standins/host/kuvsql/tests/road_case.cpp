// Reading the case files of the whole road.
#include "standins/host/kuvsql/tests/road_case.h"

#include <algorithm>
#include <sstream>

namespace {

// Turns a case file's text into a RoadCase and then answers which marks apply to a statement or
// table. Table marks go straight into the result as they are read, whereas marks about a statement
// wait in a list, because the script can be split only once it is complete. A second pass ties
// each waiting mark to a statement index. The lookups take that index, or a table name, with an
// environment.
constexpr std::string_view kMark = "--!";

std::string Trimmed(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// A mark read from one line, before the statement it applies to is known.
struct PendingMark {
    // Line number counted from 1; it places the mark among the statements and appears in the error
    // text.
    int line = 0;
    std::string psql;         // a "psql:" mark's text
    std::string environment;  // a "differs" mark's environment, "" for every one
    std::string reason;       // a "differs" mark's reason
};

// Reads the mark `text` (after "--!") of line `line` into `mark`, or a table's into `road_case`.
bool ReadMark(const std::string& text, int line, std::vector<PendingMark>& marks,
              RoadCase& road_case, std::string& error) {
    const std::size_t colon = text.find(':');
    const std::string head = Trimmed(text.substr(0, colon));
    const std::string rest = colon == std::string::npos ? "" : Trimmed(text.substr(colon + 1));
    std::istringstream words(head);
    std::vector<std::string> word;
    for (std::string w; words >> w;) word.push_back(w);
    // The prefix is written before the checks, so `error` is not empty after a success either; the
    // return value tells the two apart.
    error = "line " + std::to_string(line) + ": ";
    if (rest.empty()) {
        error += "a mark needs its text after \":\"";
        return false;
    }
    if (word.size() == 1 && word[0] == "psql") {
        marks.push_back({line, rest, "", ""});
    } else if (word.size() == 1 && word[0] == "differs") {
        marks.push_back({line, "", "", rest});
    } else if (word.size() == 3 && word[0] == "differs" && word[1] == "in") {
        marks.push_back({line, "", word[2], rest});
    } else if (word.size() == 3 && word[0] == "table" && word[2] == "differs") {
        // The key "" stands for every environment. "table t1 differs: x" is stored as
        // tables_differ["T1"][""] = "x", and a later mark with the same two keys replaces it.
        road_case.tables_differ[RoadUpperCase(word[1])][""] = rest;
    } else if (word.size() == 5 && word[0] == "table" && word[2] == "differs" &&
               word[3] == "in") {
        road_case.tables_differ[RoadUpperCase(word[1])][word[4]] = rest;
    } else {
        error += "no mark \"" + head + "\"";
        return false;
    }
    return true;
}

}  // namespace

bool ReadRoadCase(const std::string& text, RoadCase& road_case, std::string& error) {
    road_case = {};
    std::vector<PendingMark> marks;
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        // Only a line with the mark in its first column counts; an indented one stays part of the
        // script.
        if (line.rfind(kMark, 0) == 0) {
            if (!ReadMark(line.substr(kMark.size()), number, marks, road_case, error)) return false;
            // The line is emptied, not dropped, so that statement line numbers in the script still
            // match those of the case file and of the marks.
            line.clear();
        }
        road_case.script += line + '\n';
    }
    road_case.statements = KuvSplitStatements(road_case.script);
    for (const PendingMark& mark : marks) {
        // The statement whose text ends below the mark: the mark may stand after comments
        // that open the statement's text.
        const auto next = std::find_if(
            road_case.statements.begin(), road_case.statements.end(),
            [&](const KuvScriptStatement& statement) {
                return statement.line + std::count(statement.text.begin(), statement.text.end(),
                                                   '\n') >
                       mark.line;
            });
        if (next == road_case.statements.end()) {
            error = "line " + std::to_string(mark.line) + ": no statement follows the mark";
            return false;
        }
        const auto index = static_cast<std::size_t>(next - road_case.statements.begin());
        // ReadMark refuses an empty text, so an empty `psql` can only mean a "differs" mark.
        if (mark.psql.empty()) {
            road_case.differs[index][mark.environment] = mark.reason;
        } else {
            road_case.psql[index] = mark.psql;
        }
    }
    return true;
}

std::string RoadUpperCase(std::string name) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

namespace {

// The reason of `marks` (by environment, "" for every one) for `environment`.
std::string ReasonIn(const std::map<std::string, std::string>& marks,
                     const std::string& environment) {
    // The named environment is tried before "", so its own reason wins over the general one.
    for (const std::string& key : {environment, std::string()}) {
        if (const auto found = marks.find(key); found != marks.end()) return found->second;
    }
    return "";
}

}  // namespace

std::string RoadDifference(const RoadCase& road_case, std::size_t index,
                           const std::string& environment) {
    const auto marks = road_case.differs.find(index);
    return marks == road_case.differs.end() ? "" : ReasonIn(marks->second, environment);
}

std::string RoadTableDifference(const RoadCase& road_case, const std::string& name,
                                const std::string& environment) {
    // The name is looked up as given, so the caller must have passed it through RoadUpperCase.
    const auto marks = road_case.tables_differ.find(name);
    return marks == road_case.tables_differ.end() ? "" : ReasonIn(marks->second, environment);
}
