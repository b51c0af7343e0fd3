// The dimensioning command DIM (and DIM1) with the subcommands that save, restore and set
// dimension styles and variables, and RENAME of a dimension style.
#include <cstdlib>

#include "standins/host/model/dimension_variables.h"
#include "standins/host/model/host_model.h"

namespace quillhost::model {
namespace {

// The value a DIM subcommand word gives a dimension variable: "." empties a text; a number
// given as text converts. Nothing when the word does not fit the variable's kind.
std::optional<GroupValue> dimension_value(const DimensionVariable& variable,
                                          const CommandWord& word) {
    const auto* text = std::get_if<std::string>(&word.value);
    // A text variable accepts nothing but text, so the std::get<std::string> that
    // dimension_subcommand applies to a DIMTXSTY value finds a string.
    if (variable.kind == VariableKind::kString) {
        if (!text) return std::nullopt;
        return GroupValue{*text == "." ? std::string() : *text};
    }
    if (!text) return word.value;
    char* end = nullptr;
    const double number = std::strtod(text->c_str(), &end);
    // strtod leaves `end` at the first character it could not use, so "2.5" passes and "2.5x"
    // fails. An empty text needs its own test: there `end` already stands on the terminating zero.
    if (text->empty() || *end != '\0') return std::nullopt;
    return GroupValue{number};
}

}  // namespace

// Keeps CMDNAMES and CMDACTIVE in step with the mode: kOn gives "DIM" and 1, kOff an empty text
// and 0.
void HostModel::set_dimensioning(Dimensioning mode) {
    dimensioning_ = mode;
    const char* names = mode == Dimensioning::kOn    ? "DIM"
                        : mode == Dimensioning::kOne ? "DIM1"
                                                     : "";
    variables_.update("CMDNAMES", std::string(names));
    variables_.update("CMDACTIVE", std::int32_t{mode == Dimensioning::kOff ? 0 : 1});
}

// With dimensioning off, the first word is the command itself and picks the mode; once it is on,
// the first word is already a subcommand. `words` must hold at least one word.
bool HostModel::dimension_command(const std::vector<CommandWord>& words) {
    std::size_t first = 0;  // the subcommand's first word
    const std::string name = keyword(words.front());
    if (dimensioning_ == Dimensioning::kOff) {
        set_dimensioning(name == "DIM" ? Dimensioning::kOn : Dimensioning::kOne);
        // The command word alone opens the mode, which stays set for the next call.
        if (words.size() == 1) return true;
        first = 1;
    } else if (dimensioning_ == Dimensioning::kOn && (name == "EXIT" || name == "E")) {
        set_dimensioning(Dimensioning::kOff);
        return true;
    }
    const bool done = dimension_subcommand(words, first);
    // DIM1 ends after one subcommand even when that subcommand failed; hence the result is kept in
    // `done` first.
    if (dimensioning_ == Dimensioning::kOne) set_dimensioning(Dimensioning::kOff);
    return done;
}

// `first` must index a word: it is 1 when the subcommand follows DIM in the same call and 0 when
// the mode was already on. SAVE and RESTORE are tried before the variable names.
bool HostModel::dimension_subcommand(const std::vector<CommandWord>& words, std::size_t first) {
    const std::string name = keyword(words[first]);
    const std::string argument = first + 1 < words.size() ? text_of(words[first + 1]) : "";
    if (name == "SAVE" || name == "SA") {
        const std::string style = upper_name(argument);
        if (!valid_table_name(style)) return false;
        const bool replace = first + 2 < words.size() && (keyword(words[first + 2]) == "YES" ||
                                                          keyword(words[first + 2]) == "Y");
        // Without YES or Y after the name, an existing style is left as it was and the command
        // fails.
        if (tables_.find("DIMSTYLE", style) && !replace) return false;
        tables_.put("DIMSTYLE", dimension_style_record(style, variables_, tables_));
        // The variables already hold the saved values, so only the current style's name has to
        // change.
        variables_.update("DIMSTYLE", style);
        return true;
    }
    if (name == "RESTORE" || name == "RE") {
        const TableRecord* style = tables_.find("DIMSTYLE", argument);
        if (!style) return false;
        restore_dimension_style(style->data, variables_, tables_);
        return true;
    }
    const DimensionVariable* variable = find_dimension_variable(name);
    if (!variable || first + 1 >= words.size()) return false;
    auto value = dimension_value(*variable, words[first + 1]);
    if (!value) return false;
    if (variable->group == kDimTextStyleGroup) {
        // A text style of the drawing, under the name its record has.
        const TableRecord* style = tables_.find("STYLE", std::get<std::string>(*value));
        if (!style) return false;
        value = style->record_name();
    }
    return variables_.update(variable->name, *value);
}

bool HostModel::rename_command(const std::vector<CommandWord>& words) {
    if (words.size() < 4) return false;
    const std::string kind = keyword(words[1]);
    if (kind != "D" && kind != "DIMSTYLE") return false;
    const std::string old_name = text_of(words[2]);
    const std::string new_name = upper_name(text_of(words[3]));
    const TableRecord* style = tables_.find("DIMSTYLE", old_name);
    if (!style) return false;
    // Must be settled before the rename, because afterwards the record may carry the new name and
    // no longer match DIMSTYLE.
    const bool current = style->record_name() == variables_.text("DIMSTYLE");
    if (!tables_.rename("DIMSTYLE", old_name, new_name)) return false;
    if (current) variables_.update("DIMSTYLE", new_name);
    return true;
}

}  // namespace quillhost::model
