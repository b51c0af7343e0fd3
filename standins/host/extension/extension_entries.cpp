// The entries of the host function table as the host stand-in answers them, from the host model
// of the loaded extension's ExtensionHost. Slots the extension must not use are traps.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/case_blind.h"
#include "platform/endian.h"
#include "platform/message_box.h"
#include "standins/host/extension/extension_host.h"
#include "standins/host/extension/extension_lists.h"
#include "standins/host/link/host_char_table.h"
#include "standins/host/model/geometry_cache.h"
#include "standins/host/model/selection.h"
#include "standins/host/model/units.h"

namespace quillhost {

namespace {

// Formats in two passes, one to measure and one to write. A va_list is used up by a pass, so the
// measuring pass gets its own copy. After the call the caller's `arguments` are spent and must not
// be read again.
std::string formatted(const char* format, va_list arguments) {
    va_list measure;
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A negative length is an encoding or format error; it gives an empty text.
    if (length < 0) {
        return {};
    }
    // vsnprintf needs room for a closing zero, which is dropped again below. "%d" with 42 measures
    // 2, writes into 3 bytes and leaves 2.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, arguments);
    text.pop_back();
    return text;
}

// Copies `text` into the caller's buffer of `size` bytes, cut to fit.
void copy_out(const std::string& text, char* buffer, int size) {
    // snprintf puts a closing zero even when it cuts: "hello" into 4 bytes gives "hel". A null
    // buffer or a size of 0 or less is left alone.
    if (buffer != nullptr && size > 0) {
        std::snprintf(buffer, static_cast<std::size_t>(size), "%s", text.c_str());
    }
}

// RTNORM says that a value was given, not that it has the type asked for, so askpoint, askint and
// pickentity test the type before they rely on this.
int status_of(const model::PromptAnswer& answer) {
    using Kind = model::PromptAnswer::Kind;
    switch (answer.kind) {
        case Kind::kValue:
            return RTNORM;
        case Kind::kEmpty:
            return RTEMPTY;
        case Kind::kCancel:
            return RTCANCEL;
        case Kind::kKeyword:
            return RTKWORD;
    }
    return RTFAULT;
}

// The id sits in the first of the name's two words; the second is not read. A null name gives id
// 0.
model::EntityRef entity_of(const HostName* name) {
    return {static_cast<std::uint32_t>(name != nullptr ? name[0] : 0)};
}

// Selection sets are named through this too, so both kinds of name have their second word cleared.
void set_name(HostName* out, std::int32_t value) {
    out[0] = value;
    out[1] = 0;
}

model::Point point_of(const double* p) {
    return {p[0], p[1], p[2]};
}

// One function is made for each entry number, because a slot's plain function pointer has no
// argument that could tell which slot was called.
template <int Entry>
void trap() {
    std::fprintf(stderr,
                 "quillhost: the extension called host table entry %d, which it must "
                 "not use\n",
                 Entry);
    std::abort();
}

// Expands the sequence 0, 1, 2 into {trap<0>, trap<1>, trap<2>}, so the trap at a position reports
// that same position.
template <std::size_t... Entries>
std::array<HostUnusedEntry, sizeof...(Entries)> traps(std::index_sequence<Entries...>) {
    return {trap<static_cast<int>(Entries)>...};
}

}  // namespace

// The entries, as static members so they reach the host's private state.
struct ExtensionEntries {
    // An ExtensionHost has to be current while an entry runs: the pointer is used without a test,
    // here and in everything built on it.
    static ExtensionHost& host() { return *ExtensionHost::current(); }
    static model::HostModel& model() { return host().model_; }
    static ExtensionHeap& heap() { return host().heap_; }

    // Evaluates a LISP call of the host's own functions: the value, or nil after an error.
    static model::LispValue lisp(const char* function, std::vector<model::LispValue> arguments) {
        // The arguments are values already, so each is wrapped in QUOTE to keep the evaluator from
        // evaluating it again; a list of groups would otherwise be taken for a function call. A
        // table name "LAYER" gives (TBLNEXT (QUOTE "LAYER")).
        std::vector<model::LispValue> form{model::LispValue::symbol(function)};
        for (auto& argument : arguments) {
            form.push_back(
                model::LispValue::list({model::LispValue::symbol("QUOTE"), std::move(argument)}));
        }
        // A LISP error stops here and does not unwind through the extension's code. Callers cannot
        // tell it from a plain nil; both become RTFAULT or a null list.
        try {
            return host().lisp_.evaluate(model::LispValue::list(std::move(form)));
        } catch (const model::LispError&) {
            return model::LispValue::nil();
        }
    }

    // Gives null when the value does not convert to groups. Otherwise the list is built in the
    // extension's heap.
    static QelItem* data_list(const model::LispValue& value) {
        auto groups = model::lisp_to_groups(value);
        return groups ? list_of_groups(heap(), *groups) : nullptr;
    }

    static int entity_answer(const model::LispValue& value, HostName* out) {
        // Nil, which stands for no such entity as well as for an error, is not an entity value, so
        // both end here with `out` untouched.
        if (value.kind != model::LispValue::Kind::kEntity) {
            return RTFAULT;
        }
        set_name(out, static_cast<std::int32_t>(value.entity.id));
        return RTNORM;
    }

    // ---- Output and prompts
    static void fatal(const char* format, va_list arguments) {
        // Goes straight to the error output and not to the host's notes, as the process ends with
        // the next statement. The extension does not get control back.
        std::fprintf(stderr, "quillhost: extension fatal error: %s\n",
                     formatted(format, arguments).c_str());
        std::abort();
    }
    static int alertbox(const char* text) {
        host().note(std::string("[alert ") + text + "]");
        return RTNORM;
    }
    // The platform's box, which the user-interface script answers and the UI log records.
    static int messagebox(const char* caption, const char* text, std::uint32_t type) {
        return platform::message_box(0, text != nullptr ? text : "",
                                     caption != nullptr ? caption : "", type);
    }
    // The host's command line: a text printed there ends its line with its last newline.
    static void print_line(std::string text) {
        // One newline at most is taken off: "a\n" prints as "a", and "a\n\n" keeps one. The text
        // is taken by value so that it can be cut and then moved on.
        if (!text.empty() && text.back() == '\n') text.pop_back();
        model().print(std::move(text));
    }
    static int printf(const char* format, va_list arguments) {
        print_line(formatted(format, arguments));
        return RTNORM;
    }
    static int showtext(const char* text) {
        print_line(text);
        return RTNORM;
    }
    static int apperror(const char* text) {
        model().print(std::string("Application ERROR: ") + text);
        return RTNORM;
    }
    // The base point is ignored. `point` is written when the answer holds a point; otherwise it
    // keeps what the caller had put there, which lets a default survive an empty answer.
    static int askpoint(const double*, const char* prompt, double* point) {
        const auto answer = model().ask(prompt != nullptr ? prompt : "");
        const auto* value = std::get_if<model::Point>(&answer.value);
        // A value of another type, such as a string, would otherwise come out as RTNORM with no
        // point written.
        if (answer.kind == model::PromptAnswer::Kind::kValue && value == nullptr) {
            return RTFAULT;
        }
        if (value != nullptr) {
            std::memcpy(point, value->data(), sizeof(double) * 3);
        }
        return status_of(answer);
    }
    // The buffer is filled on every path, with an empty text when the answer holds no string. An
    // empty answer is a valid string here, so it gives RTNORM where askpoint gives RTEMPTY.
    static int askstring(int, const char* prompt, char* text, int size) {
        const auto answer = model().ask(prompt != nullptr ? prompt : "");
        if (const auto* value = std::get_if<std::string>(&answer.value)) {
            copy_out(*value, text, size);
        } else {
            copy_out("", text, size);
        }
        return answer.kind == model::PromptAnswer::Kind::kEmpty ? RTNORM : status_of(answer);
    }
    // `value` changes for a given integer alone, so a default stored there beforehand outlasts an
    // empty or cancelled answer.
    static int askint(const char* prompt, int* value) {
        const auto answer = model().ask(prompt != nullptr ? prompt : "");
        const auto integer = model::as_integer(answer.value);
        if (answer.kind == model::PromptAnswer::Kind::kValue) {
            if (!integer) {
                return RTFAULT;
            }
            *value = *integer;
        }
        return status_of(answer);
    }
    // A keyword is the expected answer here, so it gives RTNORM, not the RTKWORD that the other
    // prompts use for it. For other kinds of answer the buffer is emptied.
    static int askkeyword(const char* prompt, char* keyword, int size) {
        const auto answer = model().ask(prompt != nullptr ? prompt : "");
        copy_out(answer.kind == model::PromptAnswer::Kind::kKeyword ? answer.keyword : "", keyword,
                 size);
        return answer.kind == model::PromptAnswer::Kind::kKeyword ? RTNORM : status_of(answer);
    }
    static int askoptions(int bits, const char* keywords) {
        model().set_input_options(bits, keywords != nullptr ? keywords : "");
        return RTNORM;
    }
    static int pickentity(const char* prompt, HostName* entity, double* point) {
        const auto answer = model().ask(prompt != nullptr ? prompt : "");
        const auto* name = std::get_if<model::EntityRef>(&answer.value);
        // Sorts out two cases at once: a given value that is not an entity is RTFAULT, while an
        // empty, cancelled or keyword answer keeps its own code. Neither output is touched in
        // these cases.
        if (answer.kind != model::PromptAnswer::Kind::kValue || name == nullptr) {
            return answer.kind == model::PromptAnswer::Kind::kValue ? RTFAULT : status_of(answer);
        }
        set_name(entity, static_cast<std::int32_t>(name->id));
        std::memcpy(point, answer.pick.data(), sizeof(double) * 3);
        return RTNORM;
    }
    // The picked entity's placement in the world as four rows (the axes' images, then the
    // origin; the identity outside a block) and its containers, innermost first, as group -1
    // items (null outside a block).
    static int picknested(const char* prompt, HostName* entity, double* point, double (*matrix)[3],
                          QelItem** containers, int) {
        *containers = nullptr;
        const auto answer = model().ask(prompt != nullptr ? prompt : "");
        const auto* name = std::get_if<model::EntityRef>(&answer.value);
        if (answer.kind != model::PromptAnswer::Kind::kValue || name == nullptr) {
            return answer.kind == model::PromptAnswer::Kind::kValue ? RTFAULT : status_of(answer);
        }
        // The entity, point and matrix are written after the last test that can fail, so a caller
        // that gets an error still has its old values in them.
        const auto placement = model().nested_placement(*name, answer.containers);
        if (!placement) return RTFAULT;
        model::GroupList groups;
        for (model::EntityRef container : answer.containers) groups.push_back({-1, container});
        // An empty list is not built, so null together with RTNORM means that the entity lies
        // outside a block.
        if (!groups.empty()) {
            *containers = list_of_groups(heap(), groups);
            // There were containers to report, so null here is a failure to build the list and
            // must not pass for the case without a block.
            if (*containers == nullptr) return RTFAULT;
        }
        set_name(entity, static_cast<std::int32_t>(name->id));
        std::memcpy(point, answer.pick.data(), sizeof(double) * 3);
        // An unrotated, unscaled block inserted at (5, 0, 0) gives the rows (1, 0, 0), (0, 1, 0),
        // (0, 0, 1) and (5, 0, 0).
        const model::Point rows[4] = {placement->x, placement->y, placement->z, placement->origin};
        for (int row = 0; row < 4; ++row) {
            std::memcpy(matrix[row], rows[row].data(), sizeof(double) * 3);
        }
        return RTNORM;
    }

    // ---- Selection sets
    static int ssget(const char* mode, const double* first, const double* second,
                     const QelItem* filter, HostName* set) {
        model::Selection selection;
        selection.mode = mode != nullptr ? mode : "";
        // Leading underscores are dropped, so "_X" and "X" select in the same way. A mode made of
        // underscores alone becomes an empty one.
        while (!selection.mode.empty() && selection.mode[0] == '_') {
            selection.mode.erase(0, 1);
        }
        if (first != nullptr) selection.points.push_back(point_of(first));
        if (second != nullptr) selection.points.push_back(point_of(second));
        // The filter is copied into groups, so the selection does not depend on the caller's list.
        // A filter that cannot be read fails the call; going on without it would select too much.
        if (filter != nullptr) {
            auto groups = groups_of_list(filter);
            if (!groups) return RTFAULT;
            selection.filter = std::move(*groups);
        }
        const auto name = model().select(selection);
        if (!name) return RTFAULT;
        set_name(set, *name);
        return RTNORM;
    }
    // The pointer leads into the model's own store of sets and is null for a null or unknown name.
    // Copy the entities before anything changes that store, as ssadd does.
    static const std::vector<model::EntityRef>* set_of(const HostName* set) {
        return set != nullptr ? model().selection_sets().find(set[0]) : nullptr;
    }
    static int ssentity(const HostName* set, std::int32_t index, HostName* entity) {
        const auto* entities = set_of(set);
        // The index counts from 0: in a set of three, 2 is the last and 3 gives RTFAULT. The sign
        // is tested before the cast to an unsigned type.
        if (entities == nullptr || index < 0 ||
            static_cast<std::size_t>(index) >= entities->size()) {
            return RTFAULT;
        }
        set_name(entity, static_cast<std::int32_t>((*entities)[index].id));
        return RTNORM;
    }
    static int ssrelease(const HostName* set) {
        return set != nullptr && model().selection_sets().release(set[0]) ? RTNORM : RTFAULT;
    }
    static int sscount(const HostName* set, std::int32_t* count) {
        const auto* entities = set_of(set);
        if (entities == nullptr) return RTFAULT;
        *count = static_cast<std::int32_t>(entities->size());
        return RTNORM;
    }
    // RTFAULT covers both a set that does not exist and an entity that is not in it.
    static int ssmember(const HostName* entity, const HostName* set) {
        const auto* entities = set_of(set);
        if (entities == nullptr) return RTFAULT;
        for (const auto& member : *entities) {
            if (member == entity_of(entity)) return RTNORM;
        }
        return RTFAULT;
    }
    static int ssremove(const HostName* entity, const HostName* set) {
        if (entity == nullptr || set == nullptr) return RTFAULT;
        return model().selection_sets().remove(set[0], entity_of(entity)) ? RTNORM : RTFAULT;
    }
    // Builds a new set from the old one's entities plus the given entity. Either may be null:
    // without a set a fresh one is opened, and without an entity the old contents are carried
    // over. The old name is released, so the caller must go on with `result`.
    static int ssadd(const HostName* entity, const HostName* set, HostName* result) {
        std::vector<model::EntityRef> entities;
        if (set != nullptr) {
            const auto* existing = set_of(set);
            if (existing == nullptr) return RTFAULT;
            // Copied before the release below, because `existing` points into the store that the
            // release changes.
            entities = *existing;
        }
        if (entity != nullptr) entities.push_back(entity_of(entity));
        if (set != nullptr) model().selection_sets().release(set[0]);
        const auto name = model().open_set(std::move(entities));
        if (!name) return RTFAULT;
        set_name(result, *name);
        return RTNORM;
    }

    // ---- Tables and entities
    static QelItem* tablenext(const char* table, int rewind) {
        std::vector<model::LispValue> arguments{model::LispValue::of_string(table)};
        // The optional argument is left out when the flag is 0, not passed as nil; the same goes
        // for the flag of tablefind.
        if (rewind) arguments.push_back(model::LispValue::truth());
        return data_list(lisp("TBLNEXT", std::move(arguments)));
    }
    static QelItem* tablefind(const char* table, const char* name, int flag) {
        std::vector<model::LispValue> arguments{model::LispValue::of_string(table),
                                                model::LispValue::of_string(name)};
        if (flag) arguments.push_back(model::LispValue::truth());
        return data_list(lisp("TBLSEARCH", std::move(arguments)));
    }
    static int entdel(const HostName* entity) {
        return lisp("ENTDEL", {model::LispValue::of_entity(entity_of(entity))}).is_nil() ? RTFAULT
                                                                                         : RTNORM;
    }
    static int lastentity(HostName* entity) { return entity_answer(lisp("ENTLAST", {}), entity); }
    static int nextentity(const HostName* entity, HostName* next) {
        std::vector<model::LispValue> arguments;
        // A null name and a zero name both call ENTNEXT without an argument, which starts at the
        // first entity. A caller can begin a walk with a zeroed name and feed each answer back in
        // until RTFAULT.
        if (entity != nullptr && entity[0] != 0) {
            arguments.push_back(model::LispValue::of_entity(entity_of(entity)));
        }
        return entity_answer(lisp("ENTNEXT", std::move(arguments)), next);
    }
    static QelItem* entgetx(const HostName* entity, const QelItem* applications) {
        std::vector<std::string> names;
        // Items without a string are passed over. A null list gives no names, which is how entget
        // asks for an entity.
        for (const QelItem* item = applications; item != nullptr; item = item->next) {
            if (item->value.string != nullptr) names.push_back(item->value.string);
        }
        const auto groups = model().entity_data(entity_of(entity), names);
        return groups ? list_of_groups(heap(), *groups) : nullptr;
    }
    static QelItem* entget(const HostName* entity) { return entgetx(entity, nullptr); }
    static int entmod(const QelItem* data) {
        // The caller's list is converted and left as it is; freeing it stays with the caller. A
        // list that does not convert is refused before the drawing is touched.
        const auto groups = groups_of_list(data);
        if (!groups) return RTFAULT;
        return lisp("ENTMOD", {model::groups_to_lisp(*groups)}).is_nil() ? RTFAULT : RTNORM;
    }
    static int entmake(const QelItem* data) {
        const auto groups = groups_of_list(data);
        if (!groups) return RTFAULT;
        // A pending part of a larger entity counts as success, so a caller can go on with the next
        // part. A finished block is told apart by RTKWORD, which here has nothing to do with a
        // prompt.
        switch (model().make_entity(*groups).outcome) {
            case model::Drawing::Made::kDone:
            case model::Drawing::Made::kPending:
                return RTNORM;
            case model::Drawing::Made::kBlockDone:
                return RTKWORD;
            case model::Drawing::Made::kRejected:
                break;
        }
        return RTFAULT;
    }
    static int handletoentity(const char* handle, HostName* entity) {
        const auto name = model().entity_of_handle(handle != nullptr ? handle : "");
        if (!name) return RTFAULT;
        set_name(entity, static_cast<std::int32_t>(name->id));
        return RTNORM;
    }
    static int registerapp(const char* application) {
        return model().register_application(application != nullptr ? application : "") ? RTNORM
                                                                                       : RTFAULT;
    }

    // ---- Variables, commands, geometry
    static int getvar(const char* name, QelItem* value) {
        // The stored ENTMODS is refreshed from the drawing's change count just before the lookup,
        // so the answer is current without each change having to update the variable. The name
        // matches in either letter case.
        if (platform::equal_case_blind(name, "ENTMODS")) {
            model().variables().update("ENTMODS",
                                       static_cast<std::int32_t>(model().drawing().changes()));
        }
        const auto found = model().variable(name);
        if (!found || !set_item_value(heap(), *value, *found)) return RTFAULT;
        return RTNORM;
    }
    static int setvar(const char* name, const QelItem* value) {
        using Result = model::SystemVariables::SetResult;
        // The variable has to be accepted first; a refused value returns before it can reach the
        // display.
        if (model().variables().set(name, value_of_item(*value)) != Result::kDone) return RTFAULT;
        // RE-INIT 8 asks the host to initialise its display again.
        if (host().options_.display != nullptr && platform::equal_case_blind(name, "RE-INIT") &&
            value->type == RV_SHORT && value->value.int16 == 8) {
            host().options_.display->reinitialize();
        }
        return RTNORM;
    }
    // Feeds the words to the model one by one, then closes the command, which is when the model
    // says whether it was cancelled. The words are kept in a heap list for the length of the call.
    static int command(int type, va_list arguments) {
        QelItem* words = list_of_arguments(heap(), type, arguments);
        std::string shown;
        for (const QelItem* word = words; word != nullptr; word = word->next) {
            // A selection set's name needs its own kind of word, so that the model takes it as a
            // set; the other types go through value_of_item.
            const model::CommandWord command_word =
                word->type == RV_PICKSET ? model::CommandWord::set(word->value.name[0])
                                         : model::CommandWord{value_of_item(*word), false, {}};
            // Each word brings its own leading blank, so words A and B give "[command A B]" and no
            // words give "[command]".
            shown += " " + command_word.shown();
            model().command_word(command_word);
        }
        host().note("[command" + shown + "]");
        const bool cancelled = model().end_command() == model::HostModel::CommandEnd::kCancelled;
        // The list was built for this call alone, so it is freed on both outcomes, after the last
        // use of its words.
        free_list(heap(), words);
        return cancelled ? RTCANCEL : RTNORM;
    }
    // The type decides first: an entity or a 3D point names its own system, and any other item is
    // read as a number. 1 is the UCS and 2 the display; another number, like a null item, leaves
    // the default system.
    static model::CoordinateSystem system_of(const QelItem* item) {
        model::CoordinateSystem system;
        if (item == nullptr) return system;
        if (item->type == RV_ENTITY) {
            system.kind = model::CoordinateSystem::Kind::kEntity;
            system.entity = {static_cast<std::uint32_t>(item->value.name[0])};
        } else if (item->type == RV_POINT3D) {
            system.kind = model::CoordinateSystem::Kind::kExtrusion;
            system.extrusion = point_of(item->value.point);
        } else if (item->value.int16 == 1) {
            system.kind = model::CoordinateSystem::Kind::kUcs;
        } else if (item->value.int16 == 2) {
            system.kind = model::CoordinateSystem::Kind::kDisplay;
        }
        return system;
    }
    static int transform(const double* point, const QelItem* from, const QelItem* to,
                         int displacement, double* result) {
        // The result is worked out in `moved` before anything is written, so `result` may be the
        // same array as `point`, and it is left unchanged on failure.
        const auto moved =
            model().transform(point_of(point), system_of(from), system_of(to), displacement != 0);
        if (!moved) return RTFAULT;
        std::memcpy(result, moved->data(), sizeof(double) * 3);
        return RTNORM;
    }
    // Measured in all three axes: (0, 0, 0) to (3, 4, 0) gives 5.
    static double distance(const double* a, const double* b) {
        return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                         (a[2] - b[2]) * (a[2] - b[2]));
    }
    // The angle is in radians and turns in the XY plane; Z is carried over. From (1, 2, 5), angle
    // 0 and length 3 give (4, 2, 5). Each coordinate depends on its own input alone, so `result`
    // may be `point` itself.
    static void polarpoint(const double* point, double angle, double length, double* result) {
        result[0] = point[0] + length * std::cos(angle);
        result[1] = point[1] + length * std::sin(angle);
        result[2] = point[2];
    }

    // ---- Recorded display and help
    static int record(const char* what) {
        host().note(what);
        return RTNORM;
    }
    static int screenrestore() { return record("[screen restored]"); }
    static int screenrefresh() { return record("[screen refreshed]"); }
    static int textscreen() { return record("[text screen]"); }
    // The end points, colour and mode are not recorded; the note shows just that a vector was
    // asked for.
    static int drawvector(const double*, const double*, int, int) { return record("[vector]"); }
    static int redraw(const HostName* entity, int mode) {
        // A null entity is noted as 0, so the notes do not tell it from a name whose first word is
        // 0.
        host().note("[redraw " + std::to_string(entity != nullptr ? entity[0] : 0) + " mode " +
                    std::to_string(mode) + "]");
        return RTNORM;
    }
    static int updateentity(const HostName* entity) {
        host().note("[update " + std::to_string(entity != nullptr ? entity[0] : 0) + "]");
        return RTNORM;
    }
    static int menucommand(const char* text) {
        host().note(std::string("[menu ") + (text != nullptr ? text : "") + "]");
        return RTNORM;
    }
    static int help(const char* file, const char* topic, int mode) {
        host().note(std::string("[help ") + (file != nullptr ? file : "-") + " " +
                    (topic != nullptr ? topic : "-") + " " + std::to_string(mode) + "]");
        return RTNORM;
    }
    // Unlike fatal, this returns after the note, so the extension runs on past its failed
    // assertion.
    static void assertfail(const char* expression, const char* source, int line) {
        host().note(std::string("[assert ") + expression + " " + source + ":" +
                    std::to_string(line) + "]");
    }

    // ---- Files, configuration, the user's break, characters
    static int getenv(const char* name, char* buffer, int size) {
        // Looks in the host's configured values, not in the environment of the process, so an
        // answer does not depend on the machine. The buffer is untouched when the name is not
        // found.
        const auto found = host().options_.config.find(name != nullptr ? name : "");
        if (found == host().options_.config.end()) return RTFAULT;
        copy_out(found->second, buffer, size);
        return RTNORM;
    }
    static int locatefile(const char* name, char* path, int size) {
        const auto found = model().locate_file(name != nullptr ? name : "");
        if (!found) return RTFAULT;
        copy_out(*found, path, size);
        return RTNORM;
    }
    // The model's next answer: a string is the file chosen, an integer says the user will type
    // the name; an empty or cancelled dialog gives RTCANCEL.
    static int filedialog(const char* title, const char* default_name, const char* extension,
                          int, QelItem* result) {
        const auto shown = [](const char* text) { return std::string(text != nullptr ? text : ""); };
        // The title, default name and extension become part of the prompt text, so they show up
        // wherever the model records its prompts.
        const model::PromptAnswer answer =
            model().ask("[file dialog \"" + shown(title) + "\" \"" + shown(default_name) + "\" " +
                        shown(extension) + "]");
        if (result == nullptr || answer.kind != model::PromptAnswer::Kind::kValue) return RTCANCEL;
        if (const auto* file = std::get_if<std::string>(&answer.value)) {
            return set_item_value(heap(), *result, *file) ? RTNORM : RTFAULT;
        }
        // The integer goes back as a short item, which is how the caller tells it from a string
        // with a file name. The value is cut to 16 bits.
        const auto typed = model::as_integer(answer.value);
        if (!typed) return RTFAULT;
        result->type = RV_SHORT;
        result->value.int16 = static_cast<std::int16_t>(*typed);
        return RTNORM;
    }
    // Distances in the LUNITS forms; a negative mode or precision takes LUNITS or LUPREC.
    static int realtostr(double value, int unit_mode, int precision, char* text, int size) {
        // The buffer is emptied first, so a value that cannot be formatted leaves an empty text
        // and not the caller's old one.
        copy_out("", text, size);
        const auto& variables = model().variables();
        // The two defaults are independent: unit mode -1 with precision 4 takes LUNITS from the
        // drawing and keeps the 4.
        const auto formatted =
            model::format_distance(value, unit_mode < 0 ? variables.integer("LUNITS") : unit_mode,
                                   precision < 0 ? variables.integer("LUPREC") : precision);
        if (!formatted) return RTFAULT;
        copy_out(*formatted, text, size);
        return RTNORM;
    }
    static int strtodist(const char* text, int unit_mode, double* value) {
        if (text == nullptr || value == nullptr) return RTFAULT;
        // A negative unit mode takes LUNITS, as in realtostr, so a text written with the default
        // can be read back with it. `value` is written on success alone.
        const auto parsed = model::parse_distance(
            text, unit_mode < 0 ? model().variables().integer("LUNITS") : unit_mode);
        if (!parsed) return RTFAULT;
        *value = *parsed;
        return RTNORM;
    }
    // Counting from zero with a limit of 3, the first three polls answer 0 and the fourth and
    // later ones 1. A limit of 0 breaks at once. A negative limit gives no break, and such polls
    // are not counted.
    static int userbreak() {
        const int limit = host().options_.break_after_polls;
        return limit >= 0 && host().break_polls_++ >= limit ? 1 : 0;
    }
    static int wildmatch(const char* text, const char* patterns) {
        return model::matches_wildcard(text, patterns) ? RTNORM : RTFAULT;
    }
    static const std::vector<HostCharEntry>& characters() {
        // Built at the first call and shared by the later ones, as islower and toupper look into
        // it for every character.
        static const std::vector<HostCharEntry> table = ascii_char_table();
        return table;
    }
    static int islower(int c) {
        // The range is tested before the table is indexed, so values such as -1 answer 0. Bit 2 of
        // the flags marks the characters that toupper maps.
        return c >= 0 && c < 256 && (characters()[static_cast<std::size_t>(c)].flags & 2) != 0;
    }
    // What islower does not accept comes back unchanged, values outside 0 to 255 included.
    static int toupper(int c) {
        return islower(c) ? characters()[static_cast<std::size_t>(c)].mapped : c;
    }
    static int strupper(char* text) {
        // Works in place, as the length does not change. The cast to unsigned char matters for
        // bytes above 127: where char is signed, 0xE1 would arrive as -31, miss the range and stay
        // unmapped.
        for (char* c = text; *c != '\0'; ++c) {
            *c = static_cast<char>(toupper(static_cast<unsigned char>(*c)));
        }
        return RTNORM;
    }

    // ---- The render state handshake and the display driver behind the shared buffer
    static int renderstate_query(unsigned char* block) {
        ExtensionHost& h = host();
        // Without a display these defaults go back as they are: capability -1 and a null buffer,
        // still with RTNORM.
        std::int32_t capability = -1;
        void* buffer = nullptr;
        if (h.options_.display != nullptr) {
            // The request and its reply share this array: the code 75 goes into the first short,
            // and the driver's answer is read from +20 after the call. Everything else is sent as
            // zeros.
            unsigned char query[118] = {};
            platform::store_le16(query, 75);
            h.options_.display->send_request(query, sizeof query);
            // Read as a signed short and widened, so 0xFFFF becomes -1 and not 65535.
            capability = static_cast<std::int16_t>(platform::load_le16(query + 20));
            buffer = h.display_buffer_.data();
        }
        // The block takes the capability as 32 bits at +0 and the buffer's address at +8. The
        // address is copied byte by byte, so the block needs no particular alignment.
        platform::store_le32(block, static_cast<std::uint32_t>(capability));
        std::memcpy(block + 8, &buffer, sizeof buffer);
        h.note("[render state query]");
        return RTNORM;
    }
    // Hands every queued packet to the driver in queue order; the host's caller empties the
    // queue afterwards.
    static int displayflush() {
        ExtensionHost& h = host();
        if (h.options_.display == nullptr) return RTNORM;
        unsigned char* queue = h.display_buffer_.data() + kDisplayQueueAt;
        // The count of queued bytes is a signed short kept 8 bytes before the queue. It comes from
        // shared memory, so it is held between 0 and the capacity to keep the walk inside the
        // buffer.
        const int queued = std::clamp<int>(
            static_cast<std::int16_t>(platform::load_le16(queue - 8)), 0,
            static_cast<int>(kDisplayQueueCapacity));
        // A record is a 16-bit size, which counts itself, followed by the packet. A size of 12 at
        // 0 sends the 10 bytes from 2 on, and the next record starts at 12.
        for (int at = 0; at + 2 <= queued;) {
            const int size = platform::load_le16(queue + at);
            // A size below 2 would give a negative packet length, and 0 would keep the loop in
            // place for good. A record that runs past the queued bytes ends the walk too; the
            // packets before it have been sent.
            if (size < 2 || at + size > queued) break;
            h.options_.display->send_request(queue + at + 2, static_cast<std::size_t>(size - 2));
            at += size;
        }
        return RTNORM;
    }
    static int renderstate(const char* what, unsigned char* record) {
        // The note has to name the request by `what`, since begin and set handle the record alike:
        // the short at +10 is shown and the one at +6 is cleared.
        host().note(std::string("[render state ") + what + " " +
                    std::to_string(platform::load_le16(record + 10)) + "]");
        platform::store_le16(record + 6, 0);
        return RTNORM;
    }
    static int renderstate_begin(unsigned char* record) { return renderstate("begin", record); }
    static int renderstate_set(unsigned char* record) { return renderstate("set", record); }

    // ---- The heap and result lists
    static void* malloc(std::size_t size) { return heap().allocate(size); }
    static void free(void* block) { heap().release(block, "free"); }
    static void* realloc(void* block, std::size_t size) { return heap().reallocate(block, size); }
    static void* calloc(std::size_t count, std::size_t size) {
        return heap().allocate_zeroed(count, size);
    }
    static std::size_t msize(void* block) { return heap().size_of(block); }
    static char* strdup(const char* text) { return heap().duplicate(text); }
    static char* stralloc(const char* text, int) { return heap().duplicate(text); }
    static void strfree(char* text) { heap().release(text, "strfree"); }
    static void* new_storage(std::size_t size) { return heap().allocate(size); }
    static void delete_storage(void* storage) { heap().release(storage, "delete"); }
    static int memstatus(unsigned char* block) {
        const std::size_t available = heap().available();
        // The field has 32 bits, so larger amounts are capped: 5 GiB free is stored as 0xFFFFFFFF,
        // where a plain cast would wrap to 1 GiB.
        platform::store_le32(
            block + 12, static_cast<std::uint32_t>(std::min<std::size_t>(available, 0xFFFFFFFFu)));
        platform::store_le32(block + 20, 0);
        return RTNORM;
    }
    static QelItem* newitem(int type) { return new_item(heap(), type); }
    static int freelist(QelItem* list) {
        free_list(heap(), list);
        return RTNORM;
    }
    static QelItem* buildlist(int type, va_list arguments) {
        return list_of_arguments(heap(), type, arguments);
    }

    // ---- Functions, LISP arguments and results
    static int definefunc(const char* name, int code) {
        // The name goes through LispValue::symbol so that the key has the spelling of a LISP
        // symbol; undefinefunc has to do the same to find it. Defining a name again replaces its
        // code.
        host().functions_[model::LispValue::symbol(name).text] = code;
        return RTNORM;
    }
    static int undefinefunc(const char* name, int) {
        // The answer is 1 for a name that was removed and 0 for an unknown one, not an RT code.
        return host().functions_.erase(model::LispValue::symbol(name).text) != 0 ? 1 : 0;
    }
    static int funccode() { return host().call_code_; }
    // Hands out the host's own list, not a copy, so repeated calls give the same items.
    static QelItem* callargs() { return host().call_arguments_; }
    // The last result set during a call is the one that stays. Clearing the quiet mark lets a
    // value given after retquiet take effect.
    static int set_result(model::LispValue value) {
        host().result_ = std::move(value);
        host().result_quiet_ = false;
        return RTNORM;
    }
    static int retlist(const QelItem* list) { return set_result(lisp_of_list(list)); }
    static int retstring(const char* text) { return set_result(model::LispValue::of_string(text)); }
    static int rettrue(int) { return set_result(model::LispValue::truth()); }
    static int retnil() { return set_result(model::LispValue::nil()); }
    static int retquiet() {
        // Quiet needs both parts: the nil drops a value set earlier, and the mark tells this
        // result from that of retnil.
        host().result_ = model::LispValue::nil();
        host().result_quiet_ = true;
        return RTNORM;
    }
    static int putsym(const char* symbol, const QelItem* value) {
        host().lisp_.set_symbol(symbol, lisp_of_list(value));
        return RTNORM;
    }
    // Calls a function by name from a list whose first item is the name as a string and whose
    // other items are its arguments: ("FOO" 1 2) calls FOO with 1 and 2.
    static int invoke(const QelItem* arguments, QelItem** result) {
        model::LispValue call = lisp_of_list(arguments);
        // The tests run in this order because items[0] exists only in a list that is not empty.
        if (call.kind != model::LispValue::Kind::kList || call.items.empty() ||
            call.items[0].kind != model::LispValue::Kind::kString) {
            return RTFAULT;
        }
        // Copied out first, since the erase below removes the item that holds it and leaves the
        // arguments alone.
        const std::string name = call.items[0].text;
        call.items.erase(call.items.begin());
        try {
            const auto value = host().lisp_.call_external(name, call.items);
            if (!value) return RTFAULT;
            *result = list_of_lisp(heap(), {*value});
            return RTNORM;
        } catch (const model::LispError&) {
            // The error ends here as a status, so that no exception passes through the extension's
            // frames.
            return RTFAULT;
        }
    }

    // ---- Dialog files, found on the support path and loaded into the dialog service
    static int dlg_load(const char* file, int* id) {
        const auto found = model().locate_file(file != nullptr ? file : "");
        // The file is loaded only once it has been found on the support path. Both failures give
        // the same answer, id -1 and RTFAULT.
        if (!found || host().dialogs_.load(*found, id) != RTNORM) {
            *id = -1;
            return RTFAULT;
        }
        const std::string path = file;
        // The note keeps the part after the last slash or backslash, so it does not depend on the
        // folder. Without a separator find_last_of gives npos, and npos + 1 wraps to 0, which
        // keeps the whole name.
        host().note("[dialog file " + path.substr(path.find_last_of("/\\") + 1) + "]");
        return RTNORM;
    }
    static int dlg_unload(int id) {
        return host().dialogs_.service().unload(id) ? RTNORM : RTFAULT;
    }

    // ---- The object model
    static void* apphandle() { return host().runtime_.app_handle(); }
    static void* sysregistry() { return host().runtime_.registry(); }
    static void* workingdb() { return host().objects_.database(); }
    static void* objectservices() { return host().objects_.object_services(); }
    static int openobject(void** object, const HostName* id, int mode, int) {
        return host().objects_.open(object, id, mode);
    }
    static int objectid(HostName* id, const HostName* entity) {
        return host().objects_.object_id(id, entity);
    }
    static void* newtableobject() { return host().objects_.new_table_object(); }
    // The set's entities carried by the matrix (rows, the last column moving); sizes scale by
    // the cube root of its determinant.
    static int sstransform(const HostName* set, const double (*matrix)[4]) {
        const auto* entities = set_of(set);
        if (entities == nullptr || matrix == nullptr) return RTFAULT;
        model::EntityTransform change;
        // All sixteen values are copied, so the change does not refer to the caller's matrix.
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) change.matrix[row][column] = matrix[row][column];
        }
        // The determinant of the upper left 3 by 3 part, expanded along its first row. The moving
        // column takes no part in it, so a plain move gives 1.
        const double determinant =
            matrix[0][0] * (matrix[1][1] * matrix[2][2] - matrix[1][2] * matrix[2][1]) -
            matrix[0][1] * (matrix[1][0] * matrix[2][2] - matrix[1][2] * matrix[2][0]) +
            matrix[0][2] * (matrix[1][0] * matrix[2][1] - matrix[1][1] * matrix[2][0]);
        // Doubling in all three axes gives a determinant of 8 and a factor of 2. The absolute
        // value keeps a mirror, with determinant -1, at factor 1 and not -1.
        change.factor = std::cbrt(std::fabs(determinant));
        // Rounding can leave the factor of a rotation a hair off 1; within the tolerance the sizes
        // are not marked for scaling.
        change.sizes = std::fabs(change.factor - 1.0) > 1e-12;
        model().transform_entities(*entities, change);
        return RTNORM;
    }
    // The geometry cache of the set, written to a new file in the temporary folder.
    static int facetfile(const HostName* set, QelItem** name, int vertex_normals) {
        const auto* entities = set_of(set);
        if (entities == nullptr || name == nullptr) return RTFAULT;
        // An empty path means that no new file could be named, and it is tested before anything is
        // written.
        const std::string path = model::new_geometry_cache_path();
        if (path.empty() ||
            !model::write_geometry_cache(model().drawing(), *entities, vertex_normals != 0, path)) {
            return RTFAULT;
        }
        *name = list_of_lisp(heap(), {model::LispValue::of_string(path)});
        // The path goes back as a one-item list in the extension's heap. Null here means that the
        // list could not be built, although the file has been written.
        return *name != nullptr ? RTNORM : RTFAULT;
    }
    static int not_served() { return RTFAULT; }
};

HostFunctionTable make_extension_table() {
    HostFunctionTable table;
    // Every slot starts as a trap that knows its own number, and the assignments below replace the
    // ones that are served. A slot without an assignment therefore stops with its number when
    // called and does not jump through an unset pointer.
    const auto all_traps = traps(std::make_index_sequence<kHostTableEntries>{});
    // The copy below treats the table as a plain row of function pointers. This holds the count in
    // kHostTableEntries to the struct: a slot added to one and not to the other fails the build.
    static_assert(sizeof all_traps == sizeof table);
    // Has to come before the assignments, as it overwrites the whole table.
    std::memcpy(static_cast<void*>(&table), all_traps.data(), sizeof table);

    using E = ExtensionEntries;
    table.qel_fatal = E::fatal;
    table.qel_alertbox = E::alertbox;
    table.qel_messagebox = E::messagebox;
    table.qel_askpoint = E::askpoint;
    table.qel_askstring = E::askstring;
    table.qel_askint = E::askint;
    table.qel_askkeyword = E::askkeyword;
    table.qel_printf = E::printf;
    table.qel_showtext = E::showtext;
    table.qel_apphandle = E::apphandle;
    table.qel_sysregistry = E::sysregistry;
    table.qel_askoptions = E::askoptions;
    table.qel_ssget = E::ssget;
    table.qel_pickentity = E::pickentity;
    table.qel_sstransform = E::sstransform;
    table.qel_ssentity = E::ssentity;
    table.qel_ssrelease = E::ssrelease;
    table.qel_sscount = E::sscount;
    table.qel_ssmember = E::ssmember;
    table.qel_ssremove = E::ssremove;
    table.qel_ssadd = E::ssadd;
    table.qel_tablenext = E::tablenext;
    table.qel_tablefind = E::tablefind;
    table.qel_entdel = E::entdel;
    table.qel_lastentity = E::lastentity;
    table.qel_nextentity = E::nextentity;
    table.qel_entget = E::entget;
    table.qel_entgetx = E::entgetx;
    table.qel_entmod = E::entmod;
    table.qel_entmake = E::entmake;
    table.qel_dlg_load = E::dlg_load;
    table.qel_dlg_unload = E::dlg_unload;
    // Fills the remaining dialog slots, so it too has to follow the copy of the traps. Loading and
    // unloading are assigned here because loading needs the model's file search and the host's
    // notes.
    add_dialog_entries(table);
    table.qel_realtostr = E::realtostr;
    table.qel_strtodist = E::strtodist;
    table.qel_transform = E::transform;
    table.qel_getvar = E::getvar;
    table.qel_setvar = E::setvar;
    table.qel_screenrestore = E::screenrestore;
    table.qel_screenrefresh = E::screenrefresh;
    table.qel_textscreen = E::textscreen;
    table.qel_handletoentity = E::handletoentity;
    table.qel_drawvector = E::drawvector;
    table.qel_buildlist = E::buildlist;
    table.qel_redraw = E::redraw;
    table.qel_distance = E::distance;
    table.qel_polarpoint = E::polarpoint;
    table.qel_getenv = E::getenv;
    table.qel_locatefile = E::locatefile;
    table.qel_filedialog = E::filedialog;
    table.qel_islower = E::islower;
    table.qel_toupper = E::toupper;
    table.qel_menucommand = E::menucommand;
    table.qel_apperror = E::apperror;
    table.qel_userbreak = E::userbreak;
    table.qel_wildmatch = E::wildmatch;
    table.qel_renderstate_query = E::renderstate_query;
    table.qel_displayflush = E::displayflush;
    table.qel_renderstate_begin = E::renderstate_begin;
    table.qel_renderstate_set = E::renderstate_set;
    table.qel_updateentity = E::updateentity;
    table.qel_picknested = E::picknested;
    table.qel_free = E::free;
    table.qel_realloc = E::realloc;
    table.qel_calloc = E::calloc;
    table.qel_definefunc = E::definefunc;
    table.qel_undefinefunc = E::undefinefunc;
    table.qel_invoke = E::invoke;
    table.qel_registerapp = E::registerapp;
    table.qel_putsym = E::putsym;
    table.qel_newitem = E::newitem;
    table.qel_freelist = E::freelist;
    table.qel_retlist = E::retlist;
    table.qel_retstring = E::retstring;
    table.qel_rettrue = E::rettrue;
    table.qel_retnil = E::retnil;
    table.qel_retquiet = E::retquiet;
    table.qel_funccode = E::funccode;
    table.qel_callargs = E::callargs;
    table.qel_workingdb = E::workingdb;
    table.qel_objectservices = E::objectservices;
    table.qel_openobject = E::openobject;
    // The members for these two slots bear longer names because `new` and `delete` are keywords in
    // C++.
    table.qel_new = E::new_storage;
    table.qel_delete = E::delete_storage;
    table.qel_command = E::command;
    table.qel_malloc = E::malloc;
    table.qel_facetfile = E::facetfile;
    table.qel_objectid = E::objectid;
    table.qel_help = E::help;
    table.qel_msize = E::msize;
    table.qel_assertfail = E::assertfail;
    table.qel_strfree = E::strfree;
    table.qel_strdup = E::strdup;
    table.qel_stralloc = E::stralloc;
    table.qel_strupper = E::strupper;
    table.qel_memstatus = E::memstatus;
    table.qel_newtableobject = E::newtableobject;
    // The table holds nothing of a particular host, since the entries look up the current one when
    // called. It can be returned by value and made before a host is current.
    return table;
}

}  // namespace quillhost
