// Reading data-change case files.
#include "sqldriver/tests/differential/change_cases.h"

#include <sstream>

#include "sqldriver/tests/differential/case_file.h"

namespace kuv_differential {

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    // A line of blanks alone gives "", which the parser below takes as the end of a case.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The step of one statement text (its ";" taken off): a cursor directive or a statement.
ChangeStep step_of(const std::string& text) {
    // For "fetch c1 2" the kind is fetch, the cursor is "c1" and the text becomes "2"; for "close
    // c1" nothing follows the name and the text is empty. A text with another first word is kept
    // whole.
    std::istringstream words(text);
    std::string first, name;
    words >> first >> name;
    ChangeStep step;
    step.text = text;
    if (first == "cursor" || first == "fetch" || first == "close") {
        step.kind = first == "cursor"  ? ChangeStepKind::kCursor
                    : first == "fetch" ? ChangeStepKind::kFetch
                                       : ChangeStepKind::kClose;
        step.cursor = name;
        std::string rest;
        std::getline(words, rest);
        step.text = trimmed(rest);
    }
    return step;
}

}  // namespace

// Works line by line with two pieces of state: `open`, the case that takes steps, and `statement`,
// the lines gathered since the last ";".
ChangeCaseFile ParseChangeCaseFile(const std::string& path, const std::string& text) {
    ChangeCaseFile file;
    file.path = path;
    const auto fail = [&](int line, const std::string& message) {
        throw CaseFileError(path + ":" + std::to_string(line) + ": " + message);
    };
    std::istringstream in(text);
    ChangeCase* open = nullptr;
    std::string statement;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::string content = trimmed(line);
        // The header must be the very first line, and 9 is the length of "# group: ". Since the
        // line is trimmed, a header without an area loses its last space and is refused too.
        if (number == 1) {
            if (content.rfind("# group: ", 0) != 0) fail(1, "no '# group: <area>' header");
            file.group = content.substr(9);
            continue;
        }
        // A blank line closes the case, so it may not stand inside a statement, nor follow a case
        // that has no steps yet.
        if (content.empty()) {
            if (!statement.empty()) fail(number, "a statement without its ';'");
            if (open && open->steps.empty()) fail(number, "a case without steps");
            open = nullptr;
            continue;
        }
        // Comments and directives are recognised only outside a case; inside one, a line starting
        // with "#" is statement text.
        if (!open && content[0] == '#') continue;
        if (!open && content.rfind("fixture ", 0) == 0) {
            file.fixture = trimmed(content.substr(8));
            continue;
        }
        if (!open && content.rfind("case ", 0) == 0) {
            file.cases.push_back({trimmed(content.substr(5)), path + ":" + std::to_string(number), {}});
            // The pointer stays valid while the case is open, because no other case is added to
            // the vector until a blank line has reset it.
            open = &file.cases.back();
            continue;
        }
        if (!open) fail(number, "a line outside a case: " + content);
        statement += (statement.empty() ? "" : "\n") + content;
        // Only a ";" at the end of a line ends the statement; one in the middle stays part of the
        // text.
        if (content.back() != ';') continue;
        statement.pop_back();
        open->steps.push_back(step_of(statement));
        statement.clear();
    }
    // The last case may end with the file instead of a blank line, so an unfinished statement has
    // to be caught here as well.
    if (!statement.empty()) fail(number, "a statement without its ';'");
    if (file.fixture.empty()) fail(1, "no 'fixture <name>' line");
    return file;
}

}  // namespace kuv_differential
