// Answers of the host model to the programs' requests: variables, output, prompts, commands,
// coordinates and host texts (model_answers_drawing.cpp: entities, selection sets, tables;
// model_answers_host.cpp: the display, help and files).
#include "standins/host/quillhost/model_answers.h"

#include "hostlink/qel.h"
#include "standins/host/link/slot_values.h"
#include "standins/host/model/geometry.h"
#include "standins/host/model/object_snap.h"
#include "standins/host/model/units.h"
#include "standins/host/quillhost/host_groups.h"
#include "standins/host/quillhost/request_slots.h"

namespace quillhost {
namespace {

using model::PromptAnswer;

// The request codes a prompt comes with, and the kind of value it asks.
enum class Asked { kPoint, kReal, kInteger, kKeyword, kString };

// Codes without a case of their own count as real, so a prompt code added to install needs a case
// here unless it asks for a real number.
Asked asked_by(int code) {
    switch (code) {
        case 8:
        case 53:
            return Asked::kPoint;
        case 13:
            return Asked::kInteger;
        case 52:
            return Asked::kKeyword;
        case 12:
            return Asked::kString;
        default:  // 9 distance, 10 real, 11 angle, 48 orientation
            return Asked::kReal;
    }
}

// The answer's value in the slot the prompt reads, or nothing when it is of another kind.
std::optional<HostValue> prompt_value(Asked asked, const model::GroupValue& value) {
    // An empty result tells prompt() that the answer is of the wrong kind, and it then prints the
    // refusal and asks again.
    switch (asked) {
        case Asked::kPoint:
            if (!std::holds_alternative<model::Point>(value)) return std::nullopt;
            return to_host_value(value);
        case Asked::kReal:
            if (const auto real = model::as_real(value)) return HostValue::make_real(*real);
            return std::nullopt;
        case Asked::kInteger: {
            const auto integer = model::as_integer(value);
            // The reply carries a 16-bit short: 32767 passes, while 40000 is turned down here
            // instead of being cut to another number.
            if (!integer || *integer < -32768 || *integer > 32767) return std::nullopt;
            return short_value(*integer);
        }
        case Asked::kKeyword:
        case Asked::kString:
            // Both kinds need text. A keyword answer does not come this way, because
            // reply_without_value has already replied to it.
            if (!std::holds_alternative<std::string>(value)) return std::nullopt;
            return to_host_value(value);
    }
    return std::nullopt;
}

// Keyword and string prompts share the general text of the default case.
const char* refusal(Asked asked) {
    switch (asked) {
        case Asked::kPoint:
            return "Invalid point.";
        case Asked::kInteger:
            return "Requires an integer value.";
        case Asked::kReal:
            return "Requires a numeric value.";
        default:
            return "Invalid input.";
    }
}

// A coordinate system of request 54: short 0-2, an entity name or an extrusion point.
std::optional<model::CoordinateSystem> system_of(const std::optional<HostValue>& value) {
    // An empty result, for a missing slot or an unfit type, makes transform refuse the whole
    // request.
    if (!value) return std::nullopt;
    model::CoordinateSystem system;
    // The range test comes before the cast, which relies on the first three kinds of the model
    // having the values 0 to 2 in the request's order. A short of 3 falls through to the final
    // refusal.
    if (value->type == RV_SHORT && value->integer >= 0 && value->integer <= 2) {
        system.kind = static_cast<model::CoordinateSystem::Kind>(value->integer);
    } else if (value->type == RV_ENTITY) {
        system.kind = model::CoordinateSystem::Kind::kEntity;
        // The entity is identified by the first element of the host name alone, narrowed to 32
        // bits.
        system.entity = model::EntityRef{static_cast<std::uint32_t>(value->name[0])};
    } else if (value->type == RV_POINT3D) {
        system.kind = model::CoordinateSystem::Kind::kExtrusion;
        system.extrusion = {value->point[0], value->point[1], value->point[2]};
    } else {
        return std::nullopt;
    }
    return system;
}

// The English selection-mode words by host message number (set 0, messages 31 to 50).
const char* selection_word(int number) {
    // The order is the message order, so entries cannot be moved: 31 gives index 0, ".", 33 gives
    // "A" and 50 gives index 19, ":N". Numbers outside that range give null.
    static const char* const kWords[] = {".", "#", "A",  "B", "C",  "CP", "F", "I",  "L",  "M",
                                         "P", "W", "WP", "X", ":?", ":D", "G", ":K", ":$", ":N"};
    return number >= 31 && number <= 50 ? kWords[number - 31] : nullptr;
}

// The reply to an answer that carries no value: a cancel, an empty answer or a keyword.
std::optional<HostReply> reply_without_value(const PromptAnswer& answer) {
    // Returns nothing for an answer with a value, which is the caller's sign to look at the value
    // itself. Prompts and picks both call this first.
    switch (answer.kind) {
        case PromptAnswer::Kind::kCancel:
            return cancelled();
        case PromptAnswer::Kind::kEmpty:
            return done({empty_value()});
        case PromptAnswer::Kind::kKeyword:
            // A keyword ends the request whatever it asked for, so a prompt for a point can get a
            // string back.
            return done({HostValue::make_string(answer.keyword)});
        case PromptAnswer::Kind::kValue:
            break;
    }
    return std::nullopt;
}

// A short setting of a request, or the system variable's value when the slot is empty (-1).
int setting(const std::optional<HostValue>& slot, int current) {
    // A slot of another type counts as not given: a short 3 is used as 3, but a real 3.0 gives way
    // to the current value.
    return slot && slot->type == RV_SHORT ? slot->integer : current;
}

}  // namespace

// Connects the request codes to the member functions. The session keeps callbacks that hold this
// object's address, so the object must stay in place for as long as the session may call them.
void ModelAnswers::install(HostSession& session) {
    const auto answer = [&](int code, HostReply (ModelAnswers::*member)(const HostRequest&),
                            bool takes_list = false) {
        // The stored lambda copies the member pointer, because the parameter it comes from is gone
        // when the session calls it. It captures this directly and not the session reference.
        session.set_answer(
            code, [this, member](const HostRequest& r) { return (this->*member)(r); }, takes_list);
    };
    answer(5, &ModelAnswers::set_variable);
    answer(6, &ModelAnswers::get_variable);
    answer(7, &ModelAnswers::print);
    answer(79, &ModelAnswers::print);
    // One function serves these nine codes and finds the kind of value from the code, through
    // asked_by.
    for (int code : {8, 9, 10, 11, 12, 13, 48, 52, 53}) answer(code, &ModelAnswers::prompt);
    answer(51, &ModelAnswers::input_options);
    answer(32, &ModelAnswers::pick);
    answer(42, &ModelAnswers::read_input);
    answer(65, &ModelAnswers::pick);
    // The words of a command arrive through 19, and -20 then ends the command and gives its
    // outcome.
    answer(19, &ModelAnswers::command_word);
    answer(-20, &ModelAnswers::command_end);
    answer(54, &ModelAnswers::transform);
    answer(47, &ModelAnswers::intersect);
    answer(91, &ModelAnswers::host_message);
    answer(23, &ModelAnswers::real_to_text);
    answer(71, &ModelAnswers::text_to_real);
    answer(72, &ModelAnswers::text_to_real);
    answer(62, &ModelAnswers::convert_unit);
    answer(21, &ModelAnswers::snap);
    answer(106, &ModelAnswers::list_applications);
    answer(107, &ModelAnswers::load_application);
    answer(108, &ModelAnswers::load_application);
    answer(109, &ModelAnswers::get_symbol);
    answer(110, &ModelAnswers::put_symbol);
    answer(104, &ModelAnswers::invoke);
    answer(114, &ModelAnswers::check_name);
    answer(121, &ModelAnswers::upper_case);
    answer(30, &ModelAnswers::next_entity);
    answer(39, &ModelAnswers::last_entity);
    answer(28, &ModelAnswers::entity_data, true);
    answer(36, &ModelAnswers::modify_entity, true);
    answer(60, &ModelAnswers::make_entity, true);
    answer(31, &ModelAnswers::erase_entity);
    answer(25, &ModelAnswers::select);
    answer(99, &ModelAnswers::go_on_selecting, true);
    answer(24, &ModelAnswers::release_set);
    answer(27, &ModelAnswers::count_set);
    answer(26, &ModelAnswers::set_entity);
    answer(33, &ModelAnswers::add_to_set);
    answer(49, &ModelAnswers::table_next);
    answer(50, &ModelAnswers::table_find);
    answer(228, &ModelAnswers::table_object, true);
    answer(55, &ModelAnswers::register_application, true);
    answer(-61, &ModelAnswers::text_screen);
    answer(17, &ModelAnswers::redraw);
    answer(87, &ModelAnswers::draw_vectors);
    answer(41, &ModelAnswers::draw_vector);
    answer(90, &ModelAnswers::help);
    answer(57, &ModelAnswers::locate_file);
    answer(200, &ModelAnswers::file_dialog);
}

HostReply ModelAnswers::get_variable(const HostRequest& request) {
    const auto name = slot_text(request, 0);
    // A missing name leaves the value empty as well, so one test covers an unreadable slot and an
    // unknown variable.
    const auto value = name ? model_.variable(*name) : std::nullopt;
    if (!value) return refused();
    return done({to_host_value(*value)});
}

HostReply ModelAnswers::set_variable(const HostRequest& request) {
    // The value comes first and may take more than one slot, so the name's place depends on it:
    // after a value of two slots the name is read from slot 2.
    const auto read = read_slot(request.area, 0, {});
    const auto value = read ? to_value(read->value) : std::nullopt;
    const auto name = read ? slot_text(request, read->slots) : std::nullopt;
    if (!value || !name) return refused();
    // Any result other than kDone, whatever its cause, becomes the same refusal.
    if (model_.variables().set(*name, *value) != model::SystemVariables::SetResult::kDone) {
        return refused();
    }
    return done({});
}

HostReply ModelAnswers::print(const HostRequest& request) {
    // Only the first value is printed, and it must be a string; an empty request is refused.
    if (request.values.empty() || request.values[0].type != RV_STRING) return refused();
    model_.print(request.values[0].text);
    return done({});
}

HostReply ModelAnswers::prompt(const HostRequest& request) {
    const Asked asked = asked_by(request.code);
    const std::string text = slot_text(request, kPromptSlot).value_or(std::string());
    // One request can use up several answers. An integer prompt answered with 40000 and then 12
    // prints "Requires an integer value." and returns 12. The loop ends with a cancel, an empty
    // answer, a keyword or a value that fits.
    for (;;) {
        const PromptAnswer answer = model_.ask(text);
        if (auto reply = reply_without_value(answer)) return *reply;
        if (const auto value = prompt_value(asked, answer.value)) return done({*value});
        model_.print(refusal(asked));
    }
}

HostReply ModelAnswers::input_options(const HostRequest& request) {
    const auto bits = slot_value(request, 0);
    if (!bits || bits->type != RV_SHORT) return refused();
    // The bits are required, but the text is not: without it the options are set with an empty
    // string.
    model_.set_input_options(bits->integer, slot_text(request, 1).value_or(std::string()));
    return done({});
}

HostReply ModelAnswers::pick(const HostRequest& request) {
    const std::string text = slot_text(request, 0).value_or(std::string());
    for (;;) {
        const PromptAnswer answer = model_.ask(text);
        if (auto reply = reply_without_value(answer)) return *reply;
        // Null when the value is not an entity name; the entity and the placement below are then
        // empty too, and the pick counts as having found nothing.
        const auto* name = std::get_if<model::EntityRef>(&answer.value);
        const model::Entity* entity = name ? model_.drawing().entity(*name) : nullptr;
        const bool nested = !answer.containers.empty();
        const auto placement =
            entity ? model_.nested_placement(*name, answer.containers) : std::nullopt;
        // An erased entity, containers that give no placement, or a pick inside blocks under
        // request 32, whose reply has no place for them, all lead to the message and another
        // question.
        if (entity && !entity->erased && placement && (request.code == 65 || !nested)) {
            HostList values{entity_value(*name), to_host_value(answer.pick)};
            if (request.code == 65 && nested) {
                // The matrix's rows (the axes' images, then the origin), then the containers.
                for (const model::Point& row :
                     {placement->x, placement->y, placement->z, placement->origin}) {
                    values.push_back(to_host_value(row));
                }
                for (model::EntityRef container : answer.containers) {
                    values.push_back(entity_value(container));
                }
            }
            // Request 65 closes its list with an empty value, nested or not. A pick inside two
            // blocks gives name, point, four rows, two containers and this end, nine values in
            // all; a plain pick gives three.
            if (request.code == 65) values.push_back(empty_value());
            return done(std::move(values));
        }
        model_.print("1 selected, 0 found.");
    }
}

HostReply ModelAnswers::read_input(const HostRequest&) {
    // An event of the script, or a point answer as a picked point (type 3); a cancel is the
    // break key (type -1).
    constexpr int kPickedPoint = 3;
    constexpr int kBreak = -1;
    const PromptAnswer answer = model_.ask({});
    if (answer.kind == PromptAnswer::Kind::kCancel)
        return done({short_value(kBreak), short_value(0)});
    const bool point = std::holds_alternative<model::Point>(answer.value);
    // The answer's own event type goes before the type made up for a point. A bare number has
    // neither, so its type is 0 and it is refused.
    const int type = answer.event != 0 ? answer.event : point ? kPickedPoint : 0;
    // Unlike prompt, this takes a single answer and does not ask again: an empty answer or a
    // keyword is refused.
    if (answer.kind != PromptAnswer::Kind::kValue || type == 0) return refused();
    return done({short_value(type), to_host_value(answer.value)});
}

HostReply ModelAnswers::command_word(const HostRequest& request) {
    const HostList& values = request.values;
    if (values.empty() || values[0].type == RTEMPTY) return {7, {}};  // no words: ends at -20
    const HostValue* value = &values[0];
    model::CommandWord word;
    if (value->type == RV_PICKSET) {
        // A selection set is handled before to_value and goes into the word by the first element
        // of its name.
        word = model::CommandWord::set(value->name[0]);
    } else if (const auto read = to_value(*value)) {
        word.value = *read;
        // A second value behind an entity is taken as the point it was picked at; an entity alone
        // has no pick.
        if (value->type == RV_ENTITY && values.size() > 1) {
            word.pick = {values[1].point[0], values[1].point[1], values[1].point[2]};
        }
    } else {
        return refused();
    }
    // The reply tells nothing about how the command fares; command_end reports that.
    model_.command_word(word);
    return {7, {}};
}

HostReply ModelAnswers::command_end(const HostRequest&) {
    constexpr int kCancelled = 13;
    // A cancelled command gets its own code, so the caller can tell it from a refused one. Other
    // outcomes count as done.
    switch (model_.end_command()) {
        case model::HostModel::CommandEnd::kCancelled:
            return {kCancelled, {}};
        case model::HostModel::CommandEnd::kRefused:
            return refused();
        default:
            return done({});
    }
}

// All four slots are needed: the point, the flag and the two systems. Any flag other than 0 is
// passed on as true.
HostReply ModelAnswers::transform(const HostRequest& request) {
    const auto point = slot_value(request, 0);
    const auto flag = slot_value(request, 1);
    const auto from = system_of(slot_value(request, 2));
    const auto to = system_of(slot_value(request, 3));
    if (!point || !flag || !from || !to) return refused();
    const auto result = model_.transform({point->point[0], point->point[1], point->point[2]}, *from,
                                         *to, flag->integer != 0);
    if (!result) return refused();
    return done({to_host_value(*result)});
}

HostReply ModelAnswers::intersect(const HostRequest& request) {
    model::Point points[4];
    // Points 0 and 1 give the first line, 2 and 3 the second. A single missing or unfit point
    // refuses the request.
    for (int i = 0; i < 4; ++i) {
        const auto point = slot_value(request, i);
        if (!point || (point->type != RV_POINT3D && point->type != RV_POINT2D)) return refused();
        points[i] = {point->point[0], point->point[1], point->point[2]};
    }
    const auto flag = slot_value(request, 4);
    // A missing flag counts as 0.
    const bool on_segments = flag && flag->integer != 0;
    const auto crossing =
        model::intersect_lines(points[0], points[1], points[2], points[3], on_segments);
    // Lines that do not cross are a valid result, answered with an empty value and not with a
    // refusal.
    if (!crossing) return done({empty_value()});
    return done({to_host_value(*crossing)});
}

HostReply ModelAnswers::host_message(const HostRequest& request) {
    // Here the slot's type field holds the message set and its value the number, so both are read
    // directly instead of through slot_value, which would take the set for a value type. Set 0
    // with number 33 gives "A".
    const int set = qlk::slot_type(request.area, 0);
    const int number = qlk::load_i16(request.area, qlk::value_offset(0));
    const char* word = set == 0 ? selection_word(number) : nullptr;
    // Another set or an unlisted number is still answered as done, with an empty value.
    if (!word) return done({empty_value()});
    return done({HostValue::make_string(word)});
}

HostReply ModelAnswers::real_to_text(const HostRequest& request) {
    const auto value = slot_value(request, 0);
    if (!value || value->type != RV_REAL) return refused();
    // Mode and precision fall back separately, so a request may give one and leave the other to
    // the drawing.
    const int mode = setting(slot_value(request, 1), model_.variables().integer("LUNITS"));
    const int precision = setting(slot_value(request, 2), model_.variables().integer("LUPREC"));
    const auto text = model::format_distance(value->real, mode, precision);
    if (!text) return refused();
    return done({HostValue::make_string(*text)});
}

HostReply ModelAnswers::text_to_real(const HostRequest& request) {
    // Both codes have the mode in slot 0 and the text in slot 1; the code picks the parser and the
    // variable that stands in for a missing mode. Text the parser cannot read is refused.
    const bool angle = request.code == 72;
    const int mode =
        setting(slot_value(request, 0), model_.variables().integer(angle ? "AUNITS" : "LUNITS"));
    const auto text = slot_text(request, 1);
    if (!text) return refused();
    const auto value = angle ? model::parse_angle(*text, mode) : model::parse_distance(*text, mode);
    if (!value) return refused();
    return done({HostValue::make_real(*value)});
}

HostReply ModelAnswers::convert_unit(const HostRequest& request) {
    const auto value = slot_value(request, 0);
    // read_slot is used for the first unit because its length is needed as well: if that name
    // takes two slots, the second unit is read from slot 3.
    const auto from = read_slot(request.area, 1, {});
    if (!value || value->type != RV_REAL || !from || from->value.type != RV_STRING)
        return refused();
    const auto to = slot_text(request, 1 + from->slots);
    if (!to) return refused();
    const auto converted = model::convert_unit(value->real, from->value.text, *to);
    if (!converted) return refused();
    return done({HostValue::make_real(*converted)});
}

HostReply ModelAnswers::snap(const HostRequest& request) {
    const auto point = slot_value(request, 0);
    const auto modes = slot_text(request, 1);
    if (!point || !modes) return refused();
    // APERTURE is multiplied by the size of a pixel to get a reach in drawing units: 10 pixels of
    // 0.5 units reach 5 units.
    const auto snapped =
        model::snap_point(model_.drawing(), point->point, *modes,
                          model_.variables().real("APERTURE") * model_.pixel_size(),
                          model_.variables().point("LASTPOINT"));
    // Finding nothing is not a refusal: the second value, 0 or 1, says whether the first is a
    // point.
    if (!snapped) return done({empty_value(), short_value(0)});
    return done({to_host_value(*snapped), short_value(1)});
}

HostReply ModelAnswers::list_applications(const HostRequest&) {
    // An empty list is refused rather than answered as done without values.
    if (model_.applications().empty()) return refused();
    HostList names;
    for (const std::string& name : model_.applications())
        names.push_back(HostValue::make_string(name));
    return done(std::move(names));
}

HostReply ModelAnswers::load_application(const HostRequest& request) {
    const auto name = slot_text(request, kPromptSlot);
    if (!name) return refused();
    const bool ok =
        request.code == 107 ? model_.load_application(*name) : model_.unload_application(*name);
    return ok ? done({}) : refused();
}

HostReply ModelAnswers::get_symbol(const HostRequest& request) {
    const auto name = slot_text(request, kPromptSlot);
    // An unreadable name and a symbol without a value are refused alike.
    const auto value = name ? lisp_.symbol(*name) : std::nullopt;
    if (!value) return refused();
    HostList values;
    append_lisp(*value, values);
    return done(std::move(values));
}

HostReply ModelAnswers::put_symbol(const HostRequest& request) {
    const auto name = slot_text(request, kPromptSlot);
    if (!name) return refused();
    std::size_t at = 0;
    const auto value = lisp_of(request.values, at);
    // lisp_of moves at past what it read. Values left over mean the request holds more than one
    // LISP value, so it is refused before the symbol is touched.
    if (!value || at != request.values.size()) return refused();
    lisp_.set_symbol(*name, *value);
    return done({});
}

HostReply ModelAnswers::invoke(const HostRequest& request) {
    // Slot 0 says a list follows; then the function's name and the arguments.
    const HostList& arguments = request.values;
    const std::size_t name = !arguments.empty() && arguments[0].type == kListFollows ? 1 : 0;
    if (arguments.size() <= name || arguments[name].type != RV_STRING) return refused();
    std::vector<model::LispValue> call{model::LispValue::symbol(arguments[name].text)};
    // The loop has no step of its own: lisp_of moves at past each argument, and a list argument
    // may cover several host values.
    for (std::size_t at = name + 1; at < arguments.size();) {
        const auto argument = lisp_of(arguments, at);
        if (!argument) return refused();
        // The arguments are finished values, and evaluate would evaluate them again. Without the
        // QUOTE a list (1 2) would be run as a call and a symbol replaced by its value.
        call.push_back(model::LispValue::list({model::LispValue::symbol("QUOTE"), *argument}));
    }
    // A LISP error ends here, so it does not pass up through the session: its text is printed and
    // the request is refused. The result list is local to the block, so a half-built one is
    // dropped.
    try {
        HostList result;
        append_lisp(lisp_.evaluate(model::LispValue::list(std::move(call))), result);
        return done(std::move(result));
    } catch (const model::LispError& error) {
        model_.print(error.what());
        return refused();
    }
}

HostReply ModelAnswers::check_name(const HostRequest& request) {
    const auto name = slot_text(request, 1);
    // Always answered as done: a missing name gives 0, the same as an invalid one.
    return done({short_value(name && model::valid_table_name(*name) ? 1 : 0)});
}

HostReply ModelAnswers::upper_case(const HostRequest& request) {
    // Works on the first value only, which must be a string, as in print.
    if (request.values.empty() || request.values[0].type != RV_STRING) return refused();
    return done({HostValue::make_string(model::upper_name(request.values[0].text))});
}

}  // namespace quillhost
