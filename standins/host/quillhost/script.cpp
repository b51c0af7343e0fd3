// Running quillhost scripts.
#include "standins/host/quillhost/script.h"

#include <charconv>
#include <cstdlib>
#include <sstream>

#include "platform/menus.h"
#include "platform/process.h"
#include "platform/ui_script.h"
#include "platform/window.h"

namespace quillhost {
namespace {

using model::GroupValue;
using model::Point;

std::string trim(const std::string& text) {
    // The carriage return is among the stripped characters so that scripts with CRLF line ends
    // read the same as those with LF, since getline leaves it on the line.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::optional<double> number_of(const std::string& word) {
    // strtod on an empty text stops at its terminator, which the test below would take for a
    // complete number, so "" would become 0 without this line.
    if (word.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    // The whole word must be consumed: "12" is a number, while "12abc" stops at 'a' and stays a
    // word.
    if (*end != '\0') return std::nullopt;
    return value;
}

// "x,y" or "x,y,z".
std::optional<Point> point_of(const std::string& word) {
    // Zeroed so that a point given as "x,y" has z = 0.
    Point point{};
    std::size_t start = 0;
    int count = 0;
    for (;;) {
        const std::size_t comma = word.find(',', start);
        // Tested before the store below, so a fourth part such as in "1,2,3,4" rejects the word
        // instead of being written past the third coordinate.
        if (count == 3) return std::nullopt;
        // Without a further comma the length is huge and substr cuts it at the word's end. An
        // empty part, as in "1,,2" or "1,", fails in number_of and rejects the whole word.
        const auto value = number_of(word.substr(start, comma - start));
        if (!value) return std::nullopt;
        point[count++] = *value;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // A lone number such as "5" leaves the loop with count 1 and is no point, so run_command goes
    // on to try it as a number.
    if (count < 2) return std::nullopt;
    return point;
}

// The words of a command line: blanks separate them, "..." keeps blanks (and "" is Enter).
std::vector<std::pair<std::string, bool>> split_words(const std::string& line) {
    std::vector<std::pair<std::string, bool>> words;  // text, quoted
    std::size_t at = 0;
    while (at < line.size()) {
        if (line[at] == ' ' || line[at] == '\t') {
            ++at;
            continue;
        }
        // A quote opens a quoted word only at the start of a word; inside an unquoted word it is
        // an ordinary character.
        if (line[at] == '"') {
            const std::size_t end = line.find('"', at + 1);
            // An unclosed quote takes the rest of the line. In that case at ends up one past the
            // size, which the loop condition allows for.
            const std::size_t stop = end == std::string::npos ? line.size() : end;
            // The flag lets run_command tell "5" in quotes, which stays text, from a bare 5, which
            // becomes a number.
            words.push_back({line.substr(at + 1, stop - at - 1), true});
            at = stop + 1;
            continue;
        }
        const std::size_t end = line.find_first_of(" \t", at);
        const std::size_t stop = end == std::string::npos ? line.size() : end;
        words.push_back({line.substr(at, stop - at), false});
        at = stop;
    }
    return words;
}

}  // namespace

// The evaluator gets the same model as the command words, so a set or entity held in a LISP symbol
// can be handed to a command with !name.
ScriptRunner::ScriptRunner(model::HostModel& model) : model_(model), lisp_(model) {}

// A failure is recorded and counted but does not stop the script; the next line still runs.
void ScriptRunner::fail(const std::string& text) {
    transcript_.push_back("*** " + text);
    ++failures_;
}

// Copies what the model printed since the last call. printed_seen_ is an index into the model's
// whole output, so calling this repeatedly adds no line twice, and it relies on that output only
// growing.
void ScriptRunner::note_output() {
    const auto& printed = model_.output();
    for (; printed_seen_ < printed.size(); ++printed_seen_) {
        transcript_.push_back(printed[printed_seen_]);
        statement_output_.push_back(printed[printed_seen_]);
    }
}

// UI log lines go to the transcript alone, not to statement_output_, so a '=' line cannot match
// them.
void ScriptRunner::note_ui() {
    const std::vector<std::string> log = platform::ui_log();
    for (; ui_logged_ < log.size(); ++ui_logged_)
        transcript_.push_back("[" + log[ui_logged_] + "]");
    for (const std::string& failure : platform::take_ui_failures()) fail("ui " + failure);
}

void ScriptRunner::run(const std::string& script) {
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) run_line(line);
    // Steps still waiting after the last line mean that the UI they were written for did not come
    // up, which counts as a failure each.
    for (const std::string& step : platform::ui_steps_left()) fail("ui step not taken: " + step);
    platform::remove_ui_script();  // the script's steps are this run's
}

void ScriptRunner::run_line(const std::string& raw) {
    const std::string line = trim(raw);
    if (line.empty() || line.front() == '#') return;
    // Checks return before the clearing below, so several '=' lines in a row test successive
    // output lines of the same statement.
    if (line.front() == '=') {
        check(trim(line.substr(1)));
        return;
    }
    // Each statement starts with no output and with the check position at its first line. Output
    // that was not checked by then is dropped without a failure.
    statement_output_.clear();
    checked_ = 0;
    // The keyword tests below need a blank after the word or the word alone, so "answering" is
    // still run as a command. The last branch takes whatever matched nothing else.
    if (line.front() == '(') {
        transcript_.push_back("Command: " + line);
        run_lisp(line);
    } else if (line.rfind("answer ", 0) == 0 || line == "answer") {
        transcript_.push_back("Answer: " + trim(line.substr(6)));
        run_answer(trim(line.substr(6)));
    } else if (line.rfind("dialog ", 0) == 0 || line == "dialog") {
        const std::string step = trim(line.substr(6));
        transcript_.push_back("Dialog: " + step);
        // An empty step is reported first, whether or not a dialog service is set; the step is
        // handed on only when both are there.
        const std::string error = step.empty() ? "a dialog line needs a step"
                                  : dialogs_   ? dialogs_->add_step(step)
                                               : "no dialog service";
        if (!error.empty()) fail(error);
    } else if (line.rfind("ui ", 0) == 0 || line == "ui") {
        const std::string step = trim(line.substr(2));
        transcript_.push_back("UI: " + step);
        if (platform::add_ui_step(step) != platform::Win32Error::kSuccess) {
            fail("ui: not a step: " + step);
        }
    } else if (line.rfind("menu ", 0) == 0 || line == "menu") {
        transcript_.push_back("Menu: " + trim(line.substr(4)));
        run_menu(trim(line.substr(4)));
    } else if (line.rfind("display ", 0) == 0 || line == "display") {
        transcript_.push_back("Display: " + trim(line.substr(7)));
        run_display(trim(line.substr(7)));
    } else if (line.rfind("extension ", 0) == 0 || line == "extension") {
        const std::string word = trim(line.substr(9));
        transcript_.push_back("Extension: " + word);
        const std::string error = extension_ ? extension_->send(word) : "no extension loaded";
        if (!error.empty()) fail(error);
    } else {
        transcript_.push_back("Command: " + line);
        run_command(line);
    }
    // Collected after the statement has run, so its output follows its echo in the transcript and
    // is ready for the '=' lines after it.
    note_output();
    note_ui();
    if (dialogs_) {
        for (const std::string& failure : dialogs_->take_failures()) fail("dialog " + failure);
    }
}

void ScriptRunner::run_lisp(const std::string& line) {
    try {
        // A line may hold several forms, and each value is printed as an output line of its own:
        // "(+ 1 2) (+ 3 4)" gives 3 and then 7.
        for (const model::LispValue& form : model::read_lisp(line)) {
            const model::LispValue value = lisp_.evaluate(form);
            note_output();
            model_.print(model::print_lisp(value));
        }
    } catch (const model::LispError& error) {
        // A LISP error is printed as output and not counted as a failure, so a script can expect
        // it with a '=' line. The remaining forms of the line are not evaluated.
        note_output();
        model_.print(error.what());
    }
}

void ScriptRunner::run_command(const std::string& line) {
    const auto words = split_words(line);
    // A command word that a loaded program defined as C:word runs that program's command.
    if (words.size() == 1 && !words[0].second) {
        try {
            const auto value = lisp_.call_external("C:" + model::upper_name(words[0].first), {});
            if (value) {
                note_output();
                model_.print(model::print_lisp(*value));
                return;
            }
        } catch (const model::LispError& error) {
            note_output();
            model_.print(error.what());
            return;
        }
    }
    for (const auto& [text, quoted] : words) {
        // Starts as text, which is what quoted words and words that are neither point nor number
        // remain; the branches below replace the value.
        model::CommandWord word = model::CommandWord::text(text);
        // A lone "!" is too short to name a symbol and is passed on as text.
        if (!quoted && text.size() > 1 && text.front() == '!') {
            const auto value = lisp_.symbol(text.substr(1));
            if (value && value->kind == model::LispValue::Kind::kSet) {
                word = model::CommandWord::set(value->integer);
            } else if (value && value->kind == model::LispValue::Kind::kEntity) {
                word.value = value->entity;
            } else if (const auto point = value ? value->as_point() : std::nullopt) {
                word.value = *point;
            } else if (value && value->is_number()) {
                word.value = value->number();
            } else {
                // Also reached when the symbol has a value of another kind, such as a string. Only
                // this word is left out; the words after it are still sent and the command is
                // still ended.
                fail("no value for " + text);
                continue;
            }
        } else if (!quoted) {
            if (const auto point = point_of(text)) {
                word.value = *point;
            } else if (const auto number = number_of(text)) {
                word.value = *number;
            }
        }
        model_.command_word(word);
    }
    // Sent once after all words, which marks the end of the command for the model.
    model_.end_command();
}

void ScriptRunner::run_answer(const std::string& rest) {
    // Splits at the first blank only, so the value keeps its inner blanks: "string two words"
    // queues the text "two words". Quotes are not removed here.
    const std::size_t blank = rest.find(' ');
    const std::string kind = rest.substr(0, blank);
    const std::string value = blank == std::string::npos ? std::string() : trim(rest.substr(blank));
    using model::PromptAnswer;
    if (kind == "empty") {
        model_.add_answer(PromptAnswer::empty());
    } else if (kind == "cancel") {
        model_.add_answer(PromptAnswer::cancel());
    } else if (kind == "keyword" && !value.empty()) {
        model_.add_answer(PromptAnswer::keyword_of(value));
    } else if (kind == "string") {
        // Unlike a keyword, a string may be empty; "answer string" queues an empty text.
        model_.add_answer(PromptAnswer::of(value));
    } else if (kind == "point" && point_of(value)) {
        // A value that does not parse fails its branch's condition and drops through to the "bad
        // answer" failure, so nothing is queued. The repeated parsing in these branches allows the
        // dereference.
        model_.add_answer(PromptAnswer::of(*point_of(value)));
    } else if (kind == "real" && number_of(value)) {
        model_.add_answer(PromptAnswer::of(*number_of(value)));
    } else if (kind == "int" && number_of(value) && model::as_integer(*number_of(value))) {
        model_.add_answer(PromptAnswer::of(*model::as_integer(*number_of(value))));
    } else if (kind == "event") {
        run_event(value);
    } else if (kind == "pick") {
        run_pick(value);
    } else {
        fail("bad answer: " + rest);
    }
}

// "TYPE VALUE": a raw input event of that type with a point, number or text.
void ScriptRunner::run_event(const std::string& value) {
    const std::size_t space = value.find(' ');
    const auto type = number_of(value.substr(0, space));
    const std::string rest = space == std::string::npos ? std::string() : trim(value.substr(space));
    // Type 0 is refused along with types that are no integer. The value is required too, so "5"
    // alone queues nothing.
    if (!type || !model::as_integer(*type) || *type == 0 || rest.empty()) {
        fail("an event needs a type and a value");
        return;
    }
    model::PromptAnswer answer;
    // The value's form decides its kind, tried from point to number to text: "3 10,20" queues
    // event 3 with a point, "3 7" with the real 7.
    if (const auto point = point_of(rest)) {
        answer = model::PromptAnswer::of(*point);
    } else if (const auto number = number_of(rest)) {
        answer = model::PromptAnswer::of(*number);
    } else {
        answer = model::PromptAnswer::of(rest);
    }
    answer.event = *model::as_integer(*type);
    model_.add_answer(answer);
}

// A display request: its reply lines are the statement's output.
// Prints the items of `menu` in order, a pop-up's text before its items: "ID TEXT" for a
// command, "-" for a separator.
void ScriptRunner::print_menu(platform::MenuHandle menu) {
    for (int at = 0; at < platform::menu_item_count(menu); ++at) {
        const auto position = static_cast<std::uint32_t>(at);
        const auto text =
            platform::menu_item_text(menu, position, platform::menu_flag::kByPosition);
        const std::string shown = text ? *text : std::string();
        // Items are addressed by position throughout, since a separator or a pop-up has no command
        // number to look it up by.
        const platform::MenuHandle inner = platform::sub_menu(menu, at);
        if (inner != 0) {
            model_.print(shown);
            // The pop-up's items follow its text without indentation or an end mark, so '=' lines
            // see one flat sequence, depth first.
            print_menu(inner);
        } else if ((platform::menu_item_state(menu, position, platform::menu_flag::kByPosition) &
                    platform::menu_flag::kSeparator) != 0) {
            model_.print("-");
        } else {
            model_.print(std::to_string(platform::menu_item_id(menu, at)) + " " + shown);
        }
    }
}

void ScriptRunner::run_menu(const std::string& step) {
    std::istringstream line(step);
    std::vector<std::string> words;
    for (std::string word; line >> word;) words.push_back(word);
    int command = -1;  // none: the menu is printed
    // One word prints the menu and leaves command at -1. With two words the second must be a whole
    // nonnegative int: "12x", "-1" and an overflowing number are refused. No words or more than
    // two are refused as well.
    bool valid = words.size() == 1;
    if (words.size() == 2) {
        const std::string& number = words[1];
        const char* end = number.data() + number.size();
        const auto [stop, error] = std::from_chars(number.data(), end, command);
        valid = error == std::errc{} && stop == end && command >= 0;
    }
    if (!valid) {
        fail("a menu line needs a window class and a command number, or the class alone");
        return;
    }
    const std::string& class_name = words[0];
    // The search is limited to this process, so a window of the same class in another program is
    // not found.
    const auto window = platform::find_window(class_name, platform::current_process_id());
    if (!window) {
        fail("menu: no window of the class " + class_name);
        return;
    }
    if (command < 0) {
        print_menu(platform::window_menu(*window));
        return;
    }
    if (platform::choose_menu_command(*window, static_cast<std::uint32_t>(command)) !=
        platform::Win32Error::kSuccess) {
        fail("menu: the window's menu has no enabled command " + std::to_string(command));
    }
}

void ScriptRunner::run_display(const std::string& step) {
    if (step.empty()) {
        fail("a display line needs a request");
        return;
    }
    if (display_ == nullptr) {
        fail("no display driver (--display)");
        return;
    }
    std::vector<std::string> replies;
    const std::string error = display_->send(step, replies);
    // On an error the replies collected so far are dropped and only the failure is recorded.
    if (!error.empty()) {
        fail(error);
        return;
    }
    // Replies do not pass through the model's output, so they are added here to both lists that
    // note_output would otherwise fill.
    transcript_.insert(transcript_.end(), replies.begin(), replies.end());
    statement_output_.insert(statement_output_.end(), replies.begin(), replies.end());
}

// "HANDLE x,y[,z] [in HANDLE ...]": the entity, the pick point and the block references
// holding the entity, innermost first.
void ScriptRunner::run_pick(const std::string& value) {
    std::istringstream words(value);
    std::string handle, point, in;
    words >> handle >> point;
    const auto name = model_.entity_of_handle(handle);
    const auto pick = point_of(point);
    if (!name || !pick) {
        fail("a pick needs an entity's handle and a point");
        return;
    }
    model::PromptAnswer answer = model::PromptAnswer::of(*name);
    answer.pick = *pick;
    if (words >> in) {
        std::string container;
        // A single "in" introduces all the handles: "2A 1,2 in 3B 4C" gives the containers 3B and
        // 4C in that order. A second "in" would be looked up as a handle and fail.
        while (in == "in" && words >> container) {
            const auto reference = model_.entity_of_handle(container);
            if (!reference) {
                fail("no entity has handle " + container);
                return;
            }
            answer.containers.push_back(*reference);
        }
        // Catches another word in place of "in", and an "in" with no handle after it. The answer
        // is queued only below, so a malformed pick leaves none behind.
        if (in != "in" || answer.containers.empty()) {
            fail("a nested pick reads: pick HANDLE x,y in HANDLE ...");
            return;
        }
    }
    model_.add_answer(answer);
}

void ScriptRunner::check(const std::string& expected) {
    if (checked_ >= statement_output_.size()) {
        fail("expected " + expected + ", got nothing");
        return;
    }
    // The position moves on even when the texts differ, so one mismatch does not shift the checks
    // that follow. The comparison is exact, against the expected text as trimmed by run_line.
    const std::string& got = statement_output_[checked_++];
    if (got != expected) fail("expected " + expected + ", got " + got);
}

}  // namespace quillhost
