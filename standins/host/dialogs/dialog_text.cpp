// Reading dialog files and scripts.
#include "standins/host/dialogs/dialog_text.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>

namespace quillhost::dialogs {
namespace {

// Turns the text of dialog files and run scripts into DialogSpec lists and Script maps. Both
// parsers give for_each_line a lambda that takes one line's words at a time; split_words has dealt
// with the quoting by then, so the lambdas compare plain words. A lambda refuses a line by setting
// the error and returning false, which stops the reading, and the parser then returns nothing
// rather than a partial result. The meaning of attribute values, script keys and tile values is
// not checked here.
const std::set<std::string> kKinds = {"button",   "toggle",       "radio_cluster", "radio_button",
                                      "edit_box", "popup_list",   "list_box",      "slider",
                                      "image",    "image_button", "text"};

// Each line's words with its number; comments and blank lines left out.
bool for_each_line(std::string_view text, std::string& error,
                   const std::function<bool(int, std::vector<std::string>&)>& take) {
    int number = 0;
    while (!text.empty()) {
        // A last line without a newline makes find give npos, which min turns into the rest of the
        // text; the clamp on remove_prefix then empties the view and ends the loop.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto words = split_words(line);
        if (!words) {
            error = "line " + std::to_string(number) + ": unterminated quote";
            return false;
        }
        if (words->empty() || words->front().front() == '#') continue;
        if (!take(number, *words)) return false;
    }
    return true;
}

// Splits at the first '=', so a value may hold more of them: a=b=c stores b=c under a. An empty
// value is accepted, an empty name is not, and a repeated name keeps its last value.
bool take_attributes(const std::vector<std::string>& words, std::size_t from,
                     std::map<std::string, std::string>& attributes) {
    for (std::size_t i = from; i < words.size(); ++i) {
        const std::size_t equals = words[i].find('=');
        if (equals == std::string::npos || equals == 0) return false;
        attributes[words[i].substr(0, equals)] = words[i].substr(equals + 1);
    }
    return true;
}

}  // namespace

std::optional<std::vector<std::string>> split_words(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        std::string word;
        // Quotes may open in mid-word and are dropped, so label="Test dialog" is the one word
        // label=Test dialog.
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '"') {
                quoted = !quoted;
            } else if (quoted && line[i] == '\\' && i + 1 < line.size()) {
                word += line[++i];
            } else {
                word += line[i];
            }
            ++i;
        }
        if (quoted) return std::nullopt;
        words.push_back(std::move(word));
    }
    return words;
}

std::optional<std::vector<DialogSpec>> parse_dialog_file(std::string_view text,
                                                         std::string& error) {
    std::vector<DialogSpec> dialogs;
    // True between a dialog line and its end. A dialog inside a dialog, or a tile outside one,
    // matches no branch and falls through to the "unexpected" error.
    bool open = false;
    const bool read = for_each_line(text, error, [&](int number, std::vector<std::string>& w) {
        const std::string where = "line " + std::to_string(number) + ": ";
        if (w[0] == "dialog" && !open && w.size() >= 2) {
            dialogs.push_back({w[1], {}, {}});
            open = take_attributes(w, 2, dialogs.back().attributes);
            if (!open) error = where + "bad attribute";
            return open;
        }
        if (w[0] == "tile" && open && w.size() >= 3 && kKinds.count(w[2]) != 0) {
            TileSpec tile{w[1], w[2], {}};
            if (!take_attributes(w, 3, tile.attributes)) {
                error = where + "bad attribute";
                return false;
            }
            dialogs.back().tiles.push_back(std::move(tile));
            return true;
        }
        if (w[0] == "end" && open && w.size() == 1) {
            open = false;
            return true;
        }
        error = where + "unexpected \"" + w[0] + "\"";
        return false;
    });
    // Set only when every line was accepted, so a line's own error is not overwritten.
    if (read && open) error = "the last dialog has no end";
    if (!read || open) return std::nullopt;
    return dialogs;
}

std::optional<Script> parse_script(std::string_view text, std::string& error) {
    Script script;
    std::map<std::string, int> occurrences;
    std::vector<ScriptStep>* steps = nullptr;
    const std::map<std::string, std::size_t> arity = {
        {"set", 2},          {"press", 1},       {"pick", 3},         {"dclick", 2},
        {"expect", 2},       {"expect_mode", 2}, {"expect_pixel", 4}, {"expect_item", 3},
        {"expect_items", 2}, {"expect_slide", 2}, {"done", 1}};
    const bool read = for_each_line(text, error, [&](int number, std::vector<std::string>& w) {
        const std::string where = "line " + std::to_string(number) + ": ";
        if (w[0] == "run" && (w.size() == 2 || w.size() == 3)) {
            // A written occurrence also moves the counter: after "run main 3", a plain "run main"
            // is occurrence 4.
            const int occurrence = w.size() == 3 ? std::atoi(w[2].c_str()) : ++occurrences[w[1]];
            occurrences[w[1]] = occurrence;
            // A repeated name and occurrence appends to the earlier steps. Adding later runs to
            // the map does not move this vector, so the pointer stays good.
            steps = &script[{w[1], occurrence}];
            return true;
        }
        const auto wanted = arity.find(w[0]);
        // Arity counts the words after the verb; "set" alone may have one more, its reason.
        const bool reason = w[0] == "set" && w.size() == 4;
        if (steps == nullptr || wanted == arity.end() ||
            (w.size() - 1 != wanted->second && !reason)) {
            error = where + "unexpected \"" + w[0] + "\"";
            return false;
        }
        steps->push_back({w[0], std::vector<std::string>(w.begin() + 1, w.end())});
        return true;
    });
    if (!read) return std::nullopt;
    return script;
}

}  // namespace quillhost::dialogs
