// Host commands: words recorded as they arrive, and the commands the programs rely on carried
// out on the model when they end.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "platform/case_blind.h"
#include "standins/host/model/host_model.h"
#include "standins/host/model/layer_states.h"

namespace quillhost::model {

// A word's text without its "_" or "." prefix, upper-cased; empty for other values.
std::string keyword(const CommandWord& word) {
    const auto* text = std::get_if<std::string>(&word.value);
    if (!text) return {};
    // Prefixes are stripped in a loop because they can be combined: "_.line" and "._LINE" both
    // become "LINE".
    std::string out = *text;
    while (!out.empty() && (out.front() == '_' || out.front() == '.')) out.erase(0, 1);
    return upper_name(out);
}

std::string text_of(const CommandWord& word) {
    const auto* text = std::get_if<std::string>(&word.value);
    // A point or a number also gives an empty string, so callers that must tell an Enter from
    // another kind of value check the variant as well.
    return text ? *text : std::string();
}

namespace {

std::string format_real(double value) {
    char text[32];
    // Six significant digits: 0.1234567 shows as 0.123457 and 1234567 as 1.23457e+06. The longest
    // such text fits well within the buffer.
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

bool is_option(const CommandWord& word, std::initializer_list<const char*> names) {
    // The names passed in must be upper-case and without prefix, since that is the form the word
    // is reduced to. A word that is not text reduces to "" and matches none of the options.
    const std::string key = keyword(word);
    for (const char* name : names) {
        if (key == name) return true;
    }
    return false;
}

// Whether a boundary command goes on asking after the words from `answered` on: it ends with
// its name alone or once an internal point has been given and confirmed with an Enter.
bool asks_on(const std::vector<CommandWord>& words, std::size_t answered) {
    const std::string name = keyword(words.front());
    // STYLE stays open from its second word until kStyleWords words have arrived; with its name
    // alone it ends at once.
    if (name == "STYLE") return words.size() > 1 && words.size() < kStyleWords;
    if (name != "-BHATCH" && name != "-BOUNDARY") return false;
    if (words.size() == 1) return false;
    // Counts the words added since the previous end. With "-BOUNDARY" and "A" ended at two words,
    // a point and an Enter bring the size to four, so last is 2 and the command closes. The test
    // for 2 also keeps both index accesses below in range.
    const std::size_t last = words.size() - answered;
    return !(last == 2 && std::holds_alternative<Point>(words[answered].value) &&
             text_of(words[answered + 1]).empty() &&
             std::holds_alternative<std::string>(words[answered + 1].value));
}

bool is_empty_word(const CommandWord& word) {
    const auto* text = std::get_if<std::string>(&word.value);
    return text != nullptr && text->empty();
}

}  // namespace

std::string CommandWord::shown() const {
    // This test comes first because a set's handle is a plain integer in the variant and would
    // otherwise be shown as a number. A word flagged as a selection set must hold an integer, or
    // std::get throws.
    if (selection_set)
        return "<selection set " + std::to_string(std::get<std::int32_t>(value)) + ">";
    if (const auto* text = std::get_if<std::string>(&value)) return "\"" + *text + "\"";
    if (const auto* real = std::get_if<double>(&value)) return format_real(*real);
    if (const auto* integer = std::get_if<std::int32_t>(&value)) return std::to_string(*integer);
    if (const auto* point = std::get_if<Point>(&value)) {
        return format_real((*point)[0]) + "," + format_real((*point)[1]) + "," +
               format_real((*point)[2]);
    }
    if (const auto* name = std::get_if<EntityRef>(&value)) {
        return "<entity " + std::to_string(name->id) + ">";
    }
    return "nil";
}

void HostModel::command_word(const CommandWord& word) {
    // Words only pile up here; nothing is checked or run until end_command.
    open_command_.push_back(word);
}

// Closes the words gathered so far. If the command still asks for more, they stay open and kDone
// is returned; otherwise pauses are filled in, the command is recorded, an undo step is noted and
// carry_out runs, in that order.
HostModel::CommandEnd HostModel::end_command() {
    if (open_command_.empty()) return CommandEnd::kDone;
    if (asks_on(open_command_, answered_words_)) {
        // Remembers how far the words have been seen, so that the next call to asks_on looks just
        // at what came after.
        answered_words_ = open_command_.size();
        if (keyword(open_command_.front()) == "STYLE") variables_.update("CMDACTIVE", std::int32_t{1});
        return CommandEnd::kDone;
    }
    if (keyword(open_command_.front()) == "STYLE") variables_.update("CMDACTIVE", std::int32_t{0});
    answered_words_ = 0;
    // The words are taken out before any prompt or command runs. A moved-from vector has no
    // guaranteed contents, so the clear makes sure the next command starts empty.
    std::vector<CommandWord> words = std::move(open_command_);
    open_command_.clear();
    bool cancelled = false;
    for (CommandWord& word : words) {
        // After a cancel the remaining pauses are not asked, so they stay as backslashes in the
        // recorded words.
        if (text_of(word) != "\\" || cancelled) continue;
        const PromptAnswer answer = ask({});  // a pause: the user's input from the script
        cancelled = answer.kind == PromptAnswer::Kind::kCancel;
        // An answer without a value, such as an Enter or a keyword, goes into the command as an
        // empty word.
        word.value =
            answer.kind == PromptAnswer::Kind::kValue ? answer.value : GroupValue{std::string()};
    }
    RecordedCommand recorded;
    for (const CommandWord& word : words) recorded.words.push_back(word.shown());
    const std::string name = keyword(words.front());
    // Outside an undo group each command is a step of its own that "U" takes back.
    if (undo_depth_ == 0 && name != "UNDO" && name != "U") {
        // The journal size must be taken before carry_out adds to the journal, because it is the
        // position "U" returns to.
        undo_steps_.push_back(drawing_.journal_size());
    }
    // A cancelled command stays in the record but changes nothing in the model.
    if (!cancelled) carry_out(recorded, words);
    // MOVE and SCALE are the two commands whose failure is reported to the caller; others not
    // carried out still end as kDone. This must be worked out before recorded is moved into the
    // list.
    const bool refused = !recorded.carried_out && (name == "MOVE" || name == "SCALE");
    commands_.push_back(std::move(recorded));
    if (cancelled) return CommandEnd::kCancelled;
    return refused ? CommandEnd::kRefused : CommandEnd::kDone;
}

void HostModel::carry_out(RecordedCommand& command, const std::vector<CommandWord>& words) {
    const std::string name = keyword(words.front());
    // This test stands first so that, while dimensioning is on, words such as "LINE" or "U" go to
    // dimension_command rather than to the commands of those names below.
    if (dimensioning_ != Dimensioning::kOff || name == "DIM" || name == "DIM1") {
        command.carried_out = dimension_command(words);
    } else if (name == "RENAME") {
        command.carried_out = rename_command(words);
    } else if (name == "UNDO" || name == "U") {
        command.carried_out = undo_command(words);
    } else if (name == "LAYER" || name == "LINETYPE") {
        command.carried_out = layer_command(words);
    } else if (name == "HANDLES") {
        command.carried_out = words.size() > 1 && is_option(words[1], {"ON"}) &&
                              variables_.update("HANDLES", std::int32_t{1});
    } else if (name == "UCS") {
        command.carried_out = ucs_command(words);
    } else if (name == "VIEW") {
        command.carried_out = view_command(words);
    } else if (name == "DVIEW") {
        command.carried_out = dview_command(words);
    } else if (name == "STYLE") {
        command.carried_out = style_command(words);
    } else if (name == "INSERT") {
        command.carried_out = insert_command(words);
    } else if (name == "ZOOM" || name == "PAN") {
        command.carried_out = zoom_command(name, words);
    } else if (name == "SELECT" || name == "ERASE" || name == "MOVE" || name == "SCALE" ||
               name == "LINE") {
        command.carried_out = edit_command(name, words);
    }
}

// Drops the bookkeeping that points past the position, then rolls the drawing back. Steps at keep
// itself go, but a mark at keep stays: with steps 0, 5, 9, a mark at 5 and keep 5, step 0 and the
// mark remain.
void HostModel::undo_back_to(std::size_t keep) {
    while (!undo_steps_.empty() && undo_steps_.back() >= keep) undo_steps_.pop_back();
    while (!undo_marks_.empty() && undo_marks_.back() > keep) undo_marks_.pop_back();
    drawing_.undo_to(keep);
}

bool HostModel::undo_command(const std::vector<CommandWord>& words) {
    if (keyword(words.front()) == "U") {
        if (undo_steps_.empty()) return false;
        // The position is passed by value, so removing that step inside undo_back_to does not
        // disturb it.
        undo_back_to(undo_steps_.back());
        return true;
    }
    if (words.size() < 2) return false;
    if (is_option(words[1], {"BEGIN", "GROUP", "BE", "G"})) {
        // Only the outermost BEGIN notes a step, and end_command adds none while the depth is
        // above zero. One "U" after the matching END therefore takes back the whole group, and
        // nested BEGINs need as many ENDs.
        if (undo_depth_++ == 0) undo_steps_.push_back(drawing_.journal_size());
    } else if (is_option(words[1], {"END", "E"})) {
        // An END without a BEGIN is accepted and ignored, so the depth cannot drop below zero.
        if (undo_depth_ > 0) --undo_depth_;
    } else if (is_option(words[1], {"MARK", "M"})) {
        undo_marks_.push_back(drawing_.journal_size());
    } else if (is_option(words[1], {"BACK", "B"})) {
        // Back to the last mark, which goes with it; without one, back to the start.
        const std::size_t keep = undo_marks_.empty() ? 0 : undo_marks_.back();
        // The mark is removed here because undo_back_to keeps a mark that lies exactly at the
        // position.
        if (!undo_marks_.empty()) undo_marks_.pop_back();
        undo_back_to(keep);
    } else {
        return false;
    }
    return true;
}

// Walks the words as options with their values. An accepted option steps over its value, while
// "continue" moves on by a single word, so the value of a refused option is itself read as an
// option next. "M", "WALL", "C", "3", "WALL" makes the layer at index 1 and colours it at index 3.
// The result is true once one option has worked.
bool HostModel::layer_command(const std::vector<CommandWord>& words) {
    const bool linetype = keyword(words.front()) == "LINETYPE";
    bool done = false;
    for (std::size_t i = 1; i + 1 < words.size(); ++i) {
        const std::string option = keyword(words[i]);
        const std::string value = text_of(words[i + 1]);
        if (linetype && (option == "LOAD" || option == "L")) {
            // The record is made from the name alone, with an empty group 3. A file name that
            // follows matches no option and is passed over.
            tables_.put("LTYPE", {{2, upper_name(value)}, {3, std::string()}});
        } else if (!linetype && (option == "SET" || option == "S")) {
            if (!tables_.find("LAYER", value)) continue;
            // The record's own spelling is used, not the one typed, since the lookup may accept a
            // different case.
            variables_.update("CLAYER", tables_.find("LAYER", value)->record_name());
        } else if (!linetype &&
                   (option == "MAKE" || option == "M" || option == "NEW" || option == "N")) {
            // The host answers a name it cannot take and asks again: nothing is cut short.
            if (!valid_table_name(value)) {
                print("\nInvalid layer name: " + value);
                continue;
            }
            // A layer that exists keeps its colour and linetype; MAKE then just makes it current.
            if (!tables_.find("LAYER", value)) {
                tables_.put("LAYER",
                            {{2, value}, {62, std::int32_t{7}}, {6, std::string("CONTINUOUS")}});
            }
            if (option == "MAKE" || option == "M") variables_.update("CLAYER", value);
        } else if (!linetype &&
                   (option == "OFF" || option == "ON" || option == "FREEZE" || option == "THAW")) {
            if (!switch_layer_state(tables_, option, value, variables_.text("CLAYER"))) continue;
            // Switching the current layer off is confirmed with a Yes.
            if (option == "OFF" && i + 2 < words.size() && is_option(words[i + 2], {"Y", "YES"})) {
                ++i;
            }
        } else if (!linetype &&
                   (option == "COLOR" || option == "C" || option == "LTYPE" || option == "L") &&
                   i + 2 < words.size()) {
            // These options take two values, the setting and then the layer, so the record is
            // looked up by the word after next.
            const TableRecord* layer = tables_.find("LAYER", text_of(words[i + 2]));
            if (!layer) continue;
            // The change is made on a copy and written back through put. MAKE and NEW give a layer
            // groups 62 and 6, and the lookups below rely on the record having them.
            GroupList data = layer->data;
            if (option == "COLOR" || option == "C") {
                const auto colour = as_integer(words[i + 1].value);
                // A colour given as text, such as "3", is not an integer to as_integer and is
                // parsed here instead.
                const int number = colour ? *colour : std::atoi(value.c_str());
                find_group(data, 62)->value = std::int32_t{number};
            } else {
                // The linetype must already be in the table, for example through LINETYPE LOAD;
                // otherwise the layer is left as it was.
                if (!tables_.find("LTYPE", value)) continue;
                find_group(data, 6)->value = upper_name(value);
            }
            tables_.put("LAYER", std::move(data));
            // Skips the layer name; together with the shared step below and the loop's own, the
            // option uses up three words.
            ++i;
        } else if (!linetype &&
                   (option == "LOCK" || option == "LO" || option == "UNLOCK" || option == "U")) {
            if (!lock_layers(value, option == "LOCK" || option == "LO")) continue;
        } else {
            continue;
        }
        done = true;
        ++i;
    }
    return done;
}

// Options that set a frame go through set_ucs, which keeps the UCS variables in step with ucs_. A
// missing or unsuitable argument returns false before anything has changed.
bool HostModel::ucs_command(const std::vector<CommandWord>& words) {
    if (words.size() < 2) return false;
    const CommandWord& option = words[1];
    const auto point_at = [&](std::size_t i) -> std::optional<Point> {
        if (i >= words.size()) return std::nullopt;
        const auto* point = std::get_if<Point>(&words[i].value);
        if (!point) return std::nullopt;
        // Points are typed in the current UCS, so they must be converted before set_ucs replaces
        // it. The false marks a position rather than a displacement.
        return ucs_.to_world(*point, false);
    };
    const std::string name = words.size() > 2 ? text_of(words[2]) : std::string();
    if (is_option(option, {"W", "WORLD"})) {
        set_ucs(Frame::world(), {});
    } else if (is_option(option, {"PREV", "P"})) {
        if (previous_ucs_.empty()) return false;
        // Copied before pop_back, which would leave a reference dangling.
        const Frame previous = previous_ucs_.back();
        previous_ucs_.pop_back();
        // The false keeps this return from being remembered itself, so repeating the option walks
        // further back instead of switching between two frames.
        set_ucs(previous, {}, false);
    } else if (is_option(option, {"SAVE", "S"})) {
        if (name.empty()) return false;
        // The z axis is not stored; RESTORE rebuilds it as the cross product of x and y.
        tables_.put("UCS", {{2, upper_name(name)}, {10, ucs_.origin}, {11, ucs_.x}, {12, ucs_.y}});
        variables_.update("UCSNAME", upper_name(name));
    } else if (is_option(option, {"RESTORE", "R"})) {
        const TableRecord* record = tables_.find("UCS", name);
        if (!record) return false;
        Frame frame;
        // Relies on the record holding points in groups 10, 11 and 12, as SAVE writes them.
        frame.origin = find_group(record->data, 10)->point();
        frame.x = find_group(record->data, 11)->point();
        frame.y = find_group(record->data, 12)->point();
        frame.z = cross(frame.x, frame.y);
        set_ucs(frame, record->record_name());
    } else if (is_option(option, {"DELETE", "D"})) {
        return tables_.remove("UCS", name);
    } else if (is_option(option, {"3", "3P"})) {
        const auto origin = point_at(2);
        const auto x = point_at(3);
        const auto plane = point_at(4);
        if (!origin || !x || !plane) return false;
        const auto frame = Frame::from_points(*origin, *x, *plane);
        if (!frame) return false;
        set_ucs(*frame, {});
    } else if (is_option(option, {"X", "Y", "Z"})) {
        const auto angle = words.size() > 2 ? as_real(words[2].value) : std::nullopt;
        if (!angle) return false;
        const int axis = is_option(option, {"X"}) ? 0 : is_option(option, {"Y"}) ? 1 : 2;
        // The angle is given in degrees: 90 becomes pi/2. The rotation starts from the current
        // frame, so successive ones add up.
        set_ucs(ucs_.rotated(axis, *angle * std::numbers::pi / 180.0), {});
    } else if (is_option(option, {"ORIGIN", "O"})) {
        const auto origin = point_at(2);
        if (!origin) return false;
        Frame frame = ucs_;
        // The axes are kept; just the origin moves.
        frame.origin = *origin;
        set_ucs(frame, {});
    } else {
        return false;
    }
    return true;
}

// The VIEW record's groups and the view variables they hold: centre, height, direction,
// target, lens, front and back offsets, twist and mode; its width (41) follows the screen.
namespace {
struct ViewField {
    int code;
    const char* variable;
};
// SAVE and RESTORE both run over this table, so an entry added here is stored and brought back
// without further code. Each variable named must have a value, because SAVE dereferences it
// unchecked.
constexpr ViewField kViewFields[] = {{10, "VIEWCTR"}, {40, "VIEWSIZE"},   {11, "VIEWDIR"},
                                     {12, "TARGET"},  {42, "LENSLENGTH"}, {43, "FRONTZ"},
                                     {44, "BACKZ"},   {50, "VIEWTWIST"},  {71, "VIEWMODE"}};
}  // namespace

bool HostModel::view_command(const std::vector<CommandWord>& words) {
    if (words.size() < 3) return false;
    const std::string name = text_of(words[2]);
    if (is_option(words[1], {"SAVE", "SA", "S"})) {
        const double height = variables_.real("VIEWSIZE");
        const Point screen = variables_.point("SCREENSIZE");
        // The width is derived from the screen's proportions: a height of 9 on an 800 by 600
        // screen gives 12. RESTORE does not read it back.
        GroupList record{{2, upper_name(name)}, {41, height * screen[0] / screen[1]}};
        for (const ViewField& field : kViewFields) {
            record.push_back({field.code, *variables_.value(field.variable)});
        }
        tables_.put("VIEW", std::move(record));
    } else if (is_option(words[1], {"RESTORE", "R"})) {
        const TableRecord* view = tables_.find("VIEW", name);
        if (!view) return false;
        for (const ViewField& field : kViewFields) {
            // A record without one of the groups leaves that variable at its present value.
            if (const Group* group = find_group(view->data, field.code)) {
                variables_.update(field.variable, group->value);
            }
        }
    } else if (is_option(words[1], {"DELETE", "D"})) {
        return tables_.remove("VIEW", name);
    } else {
        return false;
    }
    return true;
}

bool HostModel::zoom_command(const std::string& name, const std::vector<CommandWord>& words) {
    const auto point_at = [&](std::size_t i) -> const Point* {
        return i < words.size() ? std::get_if<Point>(&words[i].value) : nullptr;
    };
    // The branches work on these copies, and the variables are written at the end, so a refused
    // command leaves the view alone.
    Point centre = variables_.point("VIEWCTR");
    double height = variables_.real("VIEWSIZE");
    if (name == "PAN") {
        const Point* from = point_at(1);
        const Point* to = point_at(2);
        if (!from || !to) return false;
        // The drawing moves from the first point to the second: the view the other way.
        centre = subtract(centre, subtract(*to, *from));
    } else if (words.size() > 2 && is_option(words[1], {"C", "CENTER"})) {
        const Point* at = point_at(2);
        const auto size = words.size() > 3 ? as_real(words[3].value) : std::optional<double>();
        if (!at) return false;
        centre = *at;
        // Without a usable height the view is recentred at its present size.
        if (size) height = *size;
    } else if (words.size() > 3 && is_option(words[1], {"W", "WINDOW"})) {
        const Point* a = point_at(2);
        const Point* b = point_at(3);
        if (!a || !b) return false;
        const Point screen = variables_.point("SCREENSIZE");
        const double aspect = screen[1] > 0 ? screen[0] / screen[1] : 1.0;
        centre = scale(add(*a, *b), 0.5);
        // Takes the larger of the two heights so the whole window fits. On a screen twice as wide
        // as high, a window 20 wide and 5 high needs max(5, 20 / 2) = 10.
        height = std::max(std::fabs((*b)[1] - (*a)[1]), std::fabs((*b)[0] - (*a)[0]) / aspect);
    } else if (words.size() > 1) {
        // "nX": n times as large as now.
        const std::string factor = keyword(words[1]);
        if (factor.size() < 2 || factor.back() != 'X') return false;
        char* end = nullptr;
        const double times = std::strtod(factor.c_str(), &end);
        // The number must end exactly at the final X, which refuses text such as "2AX". With a
        // height of 10, "2X" gives 5 and "0.5X" gives 20.
        if (end != factor.c_str() + factor.size() - 1 || times <= 0.0) return false;
        height /= times;
    } else {
        return false;
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative heights.
    if (!(height > 0.0)) return false;
    variables_.update("VIEWCTR", centre);
    variables_.update("VIEWSIZE", height);
    return true;
}

bool HostModel::edit_command(const std::string& name, const std::vector<CommandWord>& words) {
    if (name == "LINE") {
        std::vector<Point> points;
        for (std::size_t i = 1; i < words.size(); ++i) {
            // Words that are not points, such as the closing Enter, are passed over.
            if (const auto* point = std::get_if<Point>(&words[i].value)) {
                points.push_back(ucs_.to_world(*point, false));
            }
        }
        if (points.empty()) return false;
        // A LINE ended at its first point draws nothing but leaves that point the last one.
        for (std::size_t i = 1; i < points.size(); ++i) {
            // Three points give two lines, each starting where the last one ended. No layer is
            // given here, so make_entity adds the current one.
            make_entity({{0, std::string("LINE")}, {10, points[i - 1]}, {11, points[i]}});
        }
        // Entities are stored in world coordinates, but this variable holds the point in the
        // current UCS.
        variables_.update("LASTPOINT", ucs_.from_world(points.back(), false));
        return true;
    }
    // The objects: a selection set or one entity; SELECT takes more of them (a pause answered
    // with a pick adds the entity), up to an empty word.
    std::vector<EntityRef> objects;
    const auto add_object = [&objects](EntityRef entity) {
        // An entity reached twice, by a pick and through a set for instance, is listed once, in
        // the place where it first came up.
        if (std::find(objects.begin(), objects.end(), entity) == objects.end()) {
            objects.push_back(entity);
        }
    };
    const auto add_objects = [&](const CommandWord& word) {
        if (word.selection_set) {
            const auto* set = selection_sets_.find(std::get<std::int32_t>(word.value));
            if (!set) return false;
            for (EntityRef member : *set) add_object(member);
            return true;
        }
        const auto* entity = std::get_if<EntityRef>(&word.value);
        if (!entity || !drawing_.get(*entity, {})) return false;
        add_object(*entity);
        return true;
    };
    if (words.size() < 2) return false;
    if (name == "SELECT") {
        for (std::size_t i = 1; i < words.size() && !is_empty_word(words[i]); ++i) {
            // Returning here, before set_previous, keeps the earlier previous selection when one
            // word is bad.
            if (!add_objects(words[i])) return false;
        }
    } else if (!add_objects(words[1])) {
        return false;
    }
    // This happens before the arguments of MOVE and SCALE are checked, so a command refused below
    // has still replaced the previous selection.
    selection_sets_.set_previous(objects);
    if (name == "SELECT") return true;
    if (name == "ERASE") {
        for (EntityRef object : objects) drawing_.set_erased(object, true);
        return true;
    }
    // MOVE and SCALE: objects, "", base point, then the second point, or the factor (or "_R",
    // the reference length and the new length).
    if (words.size() < 5) return false;
    const auto* base = std::get_if<Point>(&words[3].value);
    if (!base) return false;
    const Point origin = ucs_.to_world(*base, false);
    Point displacement{};
    double factor = 1.0;
    if (name == "MOVE") {
        const auto* second = std::get_if<Point>(&words[4].value);
        if (second) {
            // Both points are taken to world coordinates first, so the difference is a world
            // displacement even in a turned UCS.
            displacement = subtract(ucs_.to_world(*second, false), origin);
        } else if (text_of(words[4]).empty()) {
            displacement = ucs_.to_world(*base, true);  // the base point is the displacement
        } else {
            return false;
        }
    } else {
        const bool reference = is_option(words[4], {"R", "REFERENCE"});
        if (reference && words.size() < 7) return false;
        // The deciding value is the new length at word 6 in the reference form and the factor at
        // word 4 otherwise.
        const auto value = as_real(words[reference ? 6 : 4].value);
        // An Enter at the reference length takes its default, 1.
        const auto length =
            !reference ? std::optional<double>(1.0)
            : text_of(words[5]).empty() && std::holds_alternative<std::string>(words[5].value)
                ? std::optional<double>(1.0)
                : as_real(words[5].value);
        if (!value || !length || *value <= 0.0 || *length <= 0.0) return false;
        factor = *value / *length;
    }
    EntityTransform change;
    for (int axis = 0; axis < 3; ++axis) {
        if (name == "MOVE") {
            change.matrix[axis][3] = displacement[axis];
        } else {
            change.matrix[axis][axis] = factor;
            // This offset keeps the base point fixed. With the base at 10 and a factor of 2, x
            // becomes 2x - 10, so 10 stays at 10 and 12 goes to 14.
            change.matrix[axis][3] = origin[axis] * (1.0 - factor);
        }
    }
    change.factor = factor;
    change.sizes = name == "SCALE";
    transform_entities(objects, change);
    return true;
}

}  // namespace quillhost::model
