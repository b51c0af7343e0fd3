// Reading case files: their lines into cases, loops unrolled.
#include "sqldriver/tests/differential/case_file.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace kuv_differential {

namespace {

// The number travels with the text when a loop body is copied and unrolled, so an error inside a
// loop still points at the line in the file.
struct SourceLine {
    int number;  // 1-based, in the file
    std::string text;
};

// Splits at runs of whitespace and knows nothing of quotes; a blank line gives an empty vector,
// which callers test before they look at words[0].
std::vector<std::string> words_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// An empty string counts as blank. The unsigned char parameter matters: isspace is undefined for
// the negative values that bytes above 127 can have as plain char.
bool is_blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

bool starts_with(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Reads the lines of one file (or of one loop body, its variables replaced) into cases.
class CaseReader {
  public:
    // Keeps references to both arguments, so they must outlive the reader; cases and fixtures are
    // appended to `file` as they are read.
    CaseReader(const std::string& path, CaseFile& file) : path_(path), file_(file) {}

    // Loop calls this again for an unrolled body, on the same object, so marks and their line
    // numbers are shared between the levels. `bindings` names the loop values in force and ends up
    // in a case's `where`.
    void Read(const std::vector<SourceLine>& lines, const std::string& bindings);

  private:
    // Throws, so the code after a failed check can rely on the condition it tested.
    [[noreturn]] void Fail(int line, const std::string& message) const {
        throw CaseFileError(path_ + ":" + std::to_string(line) + ": " + message);
    }
    // The statement lines from `at` up to a blank line or "----": joined; `at` left after them.
    std::string StatementText(const std::vector<SourceLine>& lines, std::size_t& at, int line);
    ResultRows ExpectedRows(const std::vector<SourceLine>& lines, std::size_t& at,
                            const std::string& types);
    // The loop whose "foreach" stands at `at`: its body read once a value; `at` left after
    // its endloop.
    void Loop(const std::vector<SourceLine>& lines, std::size_t& at, const std::string& bindings);
    void AddCase(Case c, int line);

    const std::string& path_;
    CaseFile& file_;
    std::vector<const KnownDifference*> deviations_;  // the marks waiting for the next case
    int deviation_line_ = 0;                          // of the first
    const PendingFamily* pending_ = nullptr;
    int pending_line_ = 0;
};

// Leaves `at` on the line that ended the text, so the caller can see whether that was a "----".
// Lines starting with '#' are kept here as part of the statement; they are comments only between
// directives.
std::string CaseReader::StatementText(const std::vector<SourceLine>& lines, std::size_t& at,
                                      int line) {
    std::string text;
    for (; at < lines.size() && !is_blank(lines[at].text) && lines[at].text != "----"; ++at) {
        if (!text.empty()) text += "\n";
        text += lines[at].text;
    }
    if (text.empty()) Fail(line, "the directive has no statement after it");
    return text;
}

// Expects `at` just past the "----" and stops at a blank line or the end. A blank line right there
// gives zero rows, which is how a case says that its query returns nothing.
ResultRows CaseReader::ExpectedRows(const std::vector<SourceLine>& lines, std::size_t& at,
                                    const std::string& types) {
    ResultRows rows;
    for (; at < lines.size() && !is_blank(lines[at].text); ++at) {
        ResultRow row;
        std::istringstream fields(lines[at].text);
        // getline yields no field after a final tab, so an empty last value has to be written
        // "(empty)". In the middle of a row two adjacent tabs do give an empty string.
        for (std::string field; std::getline(fields, field, '\t');) {
            if (field == "NULL")
                row.push_back(std::nullopt);
            else
                row.push_back(field == "(empty)" ? "" : field);
        }
        // `types` has one letter a column, so its length is the column count: "IRT" takes rows of
        // three values.
        if (row.size() != types.size()) {
            Fail(lines[at].number, "the row has " + std::to_string(row.size()) +
                                       " values, the query " + std::to_string(types.size()) +
                                       " columns");
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void CaseReader::Loop(const std::vector<SourceLine>& lines, std::size_t& at,
                      const std::string& bindings) {
    const SourceLine& head = lines[at];
    std::istringstream in(head.text.substr(std::string_view("foreach").size()));
    std::string name;
    in >> name;
    std::vector<std::string> values;
    for (std::string value; in >> value;) {
        // The stream has already split the value at its spaces, so the pieces are joined until one
        // ends in a quote: "a and b" in quotes arrives as three words. Runs of whitespace inside
        // the quotes become one space. The size test keeps a lone opening quote from passing as
        // its own closing one, while a pair of quotes with nothing between gives an empty value.
        if (value.front() == '"') {
            std::string rest;
            while (value.size() < 2 || value.back() != '"') {
                if (!(in >> rest)) Fail(head.number, "a quoted loop value has no closing quote");
                value += " " + rest;
            }
            value = value.substr(1, value.size() - 2);
        }
        values.push_back(value);
    }
    if (name.empty() || values.empty()) Fail(head.number, "foreach needs a name and values");
    const std::string variable = "${" + name + "}";
    std::vector<SourceLine> body;
    // Counts nesting so that an inner loop's endloop stays in the body: an inner foreach raises
    // depth to 2, its endloop brings it back to 1, and the next endloop reaches 0 and ends the
    // search. The inner lines are unrolled later, when Read meets them in the body.
    int depth = 1;
    for (++at; at < lines.size(); ++at) {
        const auto words = words_of(lines[at].text);
        if (!words.empty() && words[0] == "foreach") ++depth;
        if (!words.empty() && words[0] == "endloop" && --depth == 0) break;
        body.push_back(lines[at]);
    }
    if (at == lines.size()) Fail(head.number, "foreach without endloop");
    // Steps over the endloop, which Read would otherwise reject as one without its foreach.
    ++at;
    for (const std::string& value : values) {
        // Starts from the untouched body for each value. The replacement covers the inner foreach
        // lines too, so an inner loop's values may use the outer variable.
        std::vector<SourceLine> unrolled = body;
        for (SourceLine& line : unrolled) {
            for (std::size_t p; (p = line.text.find(variable)) != std::string::npos;)
                line.text.replace(p, variable.size(), value);
        }
        // Outer bindings come first: value 2 of b inside value 1 of a gives "[a=1][b=2]" after the
        // line number, which tells apart the cases unrolled from one line.
        Read(unrolled, bindings + "[" + name + "=" + value + "]");
    }
}

// Completes a case with the marks collected before it, after checking that each mark suits the
// case's kind. A mismatch is reported at the line of the first deviation mark, even if a later one
// caused it.
void CaseReader::AddCase(Case c, int line) {
    // Loop has replaced its variables by now, so a remaining "${" belongs to no enclosing loop.
    // Only the statement text is tested, not the expected rows.
    if (c.text.find("${") != std::string::npos) Fail(line, "a ${name} outside its loop");
    for (const KnownDifference* deviation : deviations_) {
        switch (deviation->kind) {
        case DifferenceKind::kRefusal:
            if (c.kind != CaseKind::kStatementError)
                Fail(deviation_line_, "a refusal marks a statement error");
            break;
        case DifferenceKind::kPostgresLacks:
            if (c.kind != CaseKind::kStatementOk)
                Fail(deviation_line_, "a statement PostgreSQL refuses marks a statement ok");
            break;
        case DifferenceKind::kResult:
            if (c.kind != CaseKind::kQuery)
                Fail(deviation_line_, "a result deviation marks a query");
            break;
        // Fits both statement kinds, ok and error.
        case DifferenceKind::kOutcome:
            if (c.kind == CaseKind::kQuery)
                Fail(deviation_line_, "an outcome deviation marks a statement");
            break;
        }
    }
    // Empties the member as it hands the marks over, so they do not also stick to the next case.
    c.deviations = std::exchange(deviations_, {});
    c.pending = pending_;
    pending_ = nullptr;
    file_.cases.push_back(std::move(c));
}

// Handles one directive a turn; each branch either moves `at` forward or throws, so the loop ends.
void CaseReader::Read(const std::vector<SourceLine>& lines, const std::string& bindings) {
    for (std::size_t at = 0; at < lines.size();) {
        const SourceLine& line = lines[at];
        const auto words = words_of(line.text);
        if (words.empty() || words[0].front() == '#') {
            ++at;
            continue;
        }
        const std::string& directive = words[0];
        Case c;
        c.where = path_ + ":" + std::to_string(line.number) + bindings;
        if (directive == "foreach") {
            // The marks are members that the first case of the unrolled body would take, leaving
            // the other values' cases unmarked.
            if (!deviations_.empty())
                Fail(deviation_line_, "a deviation marks one case, not a loop");
            if (pending_) Fail(pending_line_, "a pending mark marks one case, not a loop");
            Loop(lines, at, bindings);
            continue;
        }
        // From here `at` is on the line after the directive, where StatementText begins; `line`
        // still refers to the directive.
        ++at;
        if (directive == "fixture" && words.size() == 2) {
            // Inside a loop this adds the fixture once for each value.
            file_.fixtures.emplace_back(words[1], line.number);
        } else if (directive == "deviation" && words.size() == 2) {
            const KnownDifference* deviation = FindKnownDifference(words[1]);
            if (!deviation) Fail(line.number, "no known difference '" + words[1] + "'");
            // DeviationOf returns the first mark it finds for a check, so a second one for the
            // same check would go unnoticed.
            for (const KnownDifference* marked : deviations_) {
                if (marked->check == deviation->check)
                    Fail(line.number, "two deviations of one check for one case");
            }
            if (deviations_.empty()) deviation_line_ = line.number;
            deviations_.push_back(deviation);
        } else if (directive == "pending" && words.size() == 2) {
            if (pending_) Fail(line.number, "two pending marks for one case");
            pending_ = FindPendingFamily(words[1]);
            if (!pending_) Fail(line.number, "no pending family '" + words[1] + "'");
            pending_line_ = line.number;
        } else if (directive == "statement" && words.size() == 2 && words[1] == "ok") {
            c.kind = CaseKind::kStatementOk;
            c.text = StatementText(lines, at, line.number);
            // StatementText stops in front of a "----" without consuming it, so result rows
            // written under a statement are caught here.
            if (at < lines.size() && lines[at].text == "----")
                Fail(lines[at].number, "a statement has no result rows");
            AddCase(std::move(c), line.number);
        } else if (directive == "statement" && words.size() == 3 && words[1] == "error") {
            char* end = nullptr;
            const long code = std::strtol(words[2].c_str(), &end, 10);
            // strtol stops at the first character that is not part of a number, so "12x" leaves
            // `end` on the x and is refused, as are zero and negative codes.
            if (*end != '\0' || code <= 0) Fail(line.number, "'" + words[2] + "' is no error code");
            c.kind = CaseKind::kStatementError;
            c.error_code = static_cast<int>(code);
            c.text = StatementText(lines, at, line.number);
            if (at < lines.size() && lines[at].text == "----")
                Fail(lines[at].number, "a statement has no result rows");
            AddCase(std::move(c), line.number);
        } else if (directive == "query" && words.size() == 3) {
            c.types = words[1];
            if (c.types.find_first_not_of("IRT") != std::string::npos)
                Fail(line.number, "column types are letters I, R and T, not '" + c.types + "'");
            if (words[2] != "rowsort" && words[2] != "nosort")
                Fail(line.number, "the sort mode is rowsort or nosort, not '" + words[2] + "'");
            c.sort = words[2] == "nosort" ? SortMode::kNoSort : SortMode::kRowSort;
            // Without a "----" after the text, c.expected is left unset by this branch; with one,
            // `at` moves past it and the rows are read.
            c.text = StatementText(lines, at, line.number);
            if (at < lines.size() && lines[at].text == "----")
                c.expected = ExpectedRows(lines, ++at, c.types);
            AddCase(std::move(c), line.number);
        } else if (directive == "endloop") {
            Fail(line.number, "endloop without foreach");
        } else {
            Fail(line.number, "'" + line.text + "' is no directive");
        }
    }
    // Also runs at the end of each unrolled body, so a mark on a loop's last lines cannot drift to
    // the next value or to the case after the loop.
    if (!deviations_.empty()) Fail(deviation_line_, "a deviation without its case");
    if (pending_) Fail(pending_line_, "a pending mark without its case");
}

}  // namespace

CaseFile ParseCaseFile(const std::string& path, const std::string& text) {
    CaseFile file;
    file.path = path;
    std::vector<SourceLine> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Files with CRLF line ends would otherwise fail the exact comparison with "----" and
        // carry a carriage return into the last value of a row.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back({static_cast<int>(lines.size()) + 1, line});
    }
    // The header: the comment lines the file starts with hold "# group: <area>".
    for (const SourceLine& line : lines) {
        // A blank line ends the header as well. Should several group lines stand in it, the last
        // one counts.
        if (!starts_with(line.text, "#")) break;
        const auto words = words_of(line.text.substr(1));
        if (words.size() == 2 && words[0] == "group:") file.group = words[1];
    }
    if (file.group.empty()) throw CaseFileError(path + ":1: no '# group: <area>' header");
    CaseReader(path, file).Read(lines, "");
    return file;
}

// Throws CaseFileError if the file cannot be opened. An empty file reads as empty text and then
// fails for its missing group header.
CaseFile ReadCaseFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CaseFileError(path + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    return ParseCaseFile(path, text.str());
}

// Returns null when the case has no mark for `check`.
const KnownDifference* DeviationOf(const Case& c, std::string_view check) {
    for (const KnownDifference* deviation : c.deviations) {
        if (deviation->check == check) return deviation;
    }
    return nullptr;
}

// Looks at the directory itself, not at subdirectories, and returns names without the ".test"
// ending.
std::vector<std::string> CaseFileNames(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (entry.is_regular_file() && entry.path().extension() == ".test")
            names.push_back(entry.path().stem().string());
    }
    // Directory iteration has no specified order; sorting makes the order the same from run to
    // run.
    std::sort(names.begin(), names.end());
    return names;
}

// The first file that fails to parse throws, so the caller gets the whole directory or nothing.
std::vector<CaseFile> ReadCaseDirectory(const std::string& directory) {
    std::vector<CaseFile> files;
    for (const std::string& name : CaseFileNames(directory))
        files.push_back(ReadCaseFile(directory + "/" + name + ".test"));
    return files;
}

}  // namespace kuv_differential
