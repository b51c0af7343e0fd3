// The LISP evaluator and its built-in functions over the host model.
#include "standins/host/model/lisp.h"

namespace quillhost::model {
namespace {

// Evaluates LISP forms by recursion and carries out the built-in functions on the host model.
// evaluate() handles symbols, QUOTE and SETQ itself and evaluates the arguments of other calls
// from left to right; call() then looks for a built-in of that name and after it for a function
// registered by a program. Built-ins check their arguments with the helpers here, which throw
// LispError through fail(), and turn the model's answer into a LispValue. Symbol values last from
// form to form in the evaluator, while entities, variables and selection sets live in the model.
[[noreturn]] void fail(const std::string& what) {
    throw LispError("; error: " + what);
}

// Both bounds are inclusive: need(arguments, 1, 2) accepts one or two. Built-ins call it before
// they index the vector, which does no checking of its own.
void need(const std::vector<LispValue>& arguments, std::size_t least, std::size_t most) {
    if (arguments.size() < least) fail("too few arguments");
    if (arguments.size() > most) fail("too many arguments");
}

const std::string& string_argument(const LispValue& value) {
    if (value.kind != LispValue::Kind::kString)
        fail("bad argument type: stringp " + print_lisp(value));
    return value.text;
}

EntityRef entity_argument(const LispValue& value) {
    if (value.kind != LispValue::Kind::kEntity)
        fail("bad argument type: lentityp " + print_lisp(value));
    return value.entity;
}

std::int32_t set_argument(const LispValue& value) {
    if (value.kind != LispValue::Kind::kSet)
        fail("bad argument type: lselsetp " + print_lisp(value));
    return value.integer;
}

// Two numbers are enough: as_point() leaves the missing z at 0, so (1 2) becomes 1, 2, 0.
Point point_argument(const LispValue& value) {
    const auto point = value.as_point();
    if (!point) fail("bad argument type: pointp " + print_lisp(value));
    return *point;
}

LispValue data_or_nil(const std::optional<GroupList>& data) {
    return data ? groups_to_lisp(*data) : LispValue::nil();
}

// A coordinate system argument of trans: 0 world, 1 UCS, 2 display, an entity, an extrusion.
CoordinateSystem system_argument(const LispValue& value) {
    CoordinateSystem system;
    if (value.kind == LispValue::Kind::kInteger && value.integer >= 0 && value.integer <= 2) {
        // The integer is cast straight to the enum, so the order of CoordinateSystem::Kind must
        // keep matching the codes 0 to 2.
        system.kind = static_cast<CoordinateSystem::Kind>(value.integer);
    } else if (value.kind == LispValue::Kind::kEntity) {
        system.kind = CoordinateSystem::Kind::kEntity;
        system.entity = value.entity;
    } else if (const auto extrusion = value.as_point()) {
        system.kind = CoordinateSystem::Kind::kExtrusion;
        system.extrusion = *extrusion;
    } else {
        fail("bad argument type: coordinate system " + print_lisp(value));
    }
    return system;
}

}  // namespace

// The keys are upper case because the reader upper-cases symbols and the lookup in call() is
// exact. The map is built once, on first use, and shared by all evaluators.
const std::map<std::string, LispEvaluator::Builtin>& LispEvaluator::builtins() {
    static const std::map<std::string, Builtin> kBuiltins = {
        {"+", &LispEvaluator::plus},
        {"-", &LispEvaluator::minus},
        {"*", &LispEvaluator::times},
        {"/", &LispEvaluator::divide},
        {"LIST", &LispEvaluator::list},
        {"CAR", &LispEvaluator::car},
        {"CDR", &LispEvaluator::cdr},
        {"CONS", &LispEvaluator::cons},
        {"ASSOC", &LispEvaluator::assoc},
        {"GETVAR", &LispEvaluator::getvar},
        {"SETVAR", &LispEvaluator::setvar},
        {"ENTLAST", &LispEvaluator::entlast},
        {"ENTNEXT", &LispEvaluator::entnext},
        {"ENTGET", &LispEvaluator::entget},
        {"ENTMAKE", &LispEvaluator::entmake},
        {"ENTMOD", &LispEvaluator::entmod},
        {"ENTDEL", &LispEvaluator::entdel},
        {"HANDENT", &LispEvaluator::handent},
        {"REGAPP", &LispEvaluator::regapp},
        {"SSGET", &LispEvaluator::ssget},
        {"SSLENGTH", &LispEvaluator::sslength},
        {"SSNAME", &LispEvaluator::ssname},
        {"TBLNEXT", &LispEvaluator::tblnext},
        {"TBLSEARCH", &LispEvaluator::tblsearch},
        {"COMMAND", &LispEvaluator::command},
        {"TRANS", &LispEvaluator::trans},
        {"APPLOAD", &LispEvaluator::appload},
        {"APPUNLOAD", &LispEvaluator::appunload},
        {"APPLIST", &LispEvaluator::applist},
    };
    return kBuiltins;
}

std::optional<LispValue> LispEvaluator::symbol(const std::string& name) const {
    // find() rather than operator[] keeps a mere lookup from adding a symbol. evaluate() turns the
    // missing value into nil, so reading an unset symbol is no error.
    const auto found = symbols_.find(upper_name(name));
    if (found == symbols_.end()) return std::nullopt;
    return found->second;
}

void LispEvaluator::set_symbol(const std::string& name, LispValue value) {
    symbols_[upper_name(name)] = std::move(value);
}

// A value that is neither a symbol nor a list with items stands for itself. The head of a call
// must be a symbol and is used by its name alone: a value stored under that name with SETQ plays
// no part in the call.
LispValue LispEvaluator::evaluate(const LispValue& form) {
    if (form.kind == LispValue::Kind::kSymbol) return symbol(form.text).value_or(LispValue::nil());
    if (form.kind != LispValue::Kind::kList || form.items.empty()) return form;
    if (form.dotted) fail("bad function call");
    const LispValue& head = form.items.front();
    if (head.kind != LispValue::Kind::kSymbol) fail("bad function: " + print_lisp(head));
    if (head.text == "QUOTE") {
        if (form.items.size() != 2) fail("bad quote");
        return form.items[1];
    }
    if (head.text == "SETQ") {
        // The size includes the head, so complete pairs of name and value make it odd: (setq a 1 b
        // 2) has five items.
        if (form.items.size() < 3 || form.items.size() % 2 == 0) fail("too few arguments");
        LispValue value;
        for (std::size_t i = 1; i < form.items.size(); i += 2) {
            if (form.items[i].kind != LispValue::Kind::kSymbol) fail("bad argument type: symbolp");
            value = evaluate(form.items[i + 1]);
            // The symbol is set before the next value is evaluated, so (setq a 1 b (+ a 1)) gives
            // b the value 2. An error in a later pair leaves the earlier symbols set.
            set_symbol(form.items[i].text, value);
        }
        return value;
    }
    std::vector<LispValue> arguments;
    for (std::size_t i = 1; i < form.items.size(); ++i)
        arguments.push_back(evaluate(form.items[i]));
    return call(head.text, arguments);
}

std::optional<LispValue> LispEvaluator::call_external(const std::string& name,
                                                      const std::vector<LispValue>& arguments) {
    // An empty std::function throws when called, so having no handler must count as having no such
    // function.
    if (!external_) return std::nullopt;
    return external_(name, arguments);
}

// Built-ins win over program functions of the same name; those are reached through call_external()
// instead. The closing fail() does not return, which is why no value follows it.
LispValue LispEvaluator::call(const std::string& name, const std::vector<LispValue>& arguments) {
    const auto builtin = builtins().find(name);
    if (builtin != builtins().end()) return (this->*builtin->second)(arguments);
    if (auto result = call_external(name, arguments)) return *result;
    fail("no function definition: " + name);
}

// Works in double and goes back to an integer at the end when every argument was one. Doubles hold
// 32-bit integers exactly, so 2147483647 + 1 is noticed as out of range and comes back as the real
// 2147483648.
LispValue LispEvaluator::arithmetic(char op, const std::vector<LispValue>& arguments) {
    bool integral = true;
    for (const LispValue& value : arguments) {
        if (!value.is_number()) fail("bad argument type: numberp: " + print_lisp(value));
        integral = integral && value.kind == LispValue::Kind::kInteger;
    }
    // Without arguments a product is 1 and the other operations give 0; this has to come before
    // arguments[0] is read.
    if (arguments.empty()) return LispValue::of_integer(op == '*' ? 1 : 0);
    double result = arguments[0].number();
    // A lone argument to "-" is negated, so (- 5) gives -5; with more, the first is the start
    // value, so (- 5 2 1) gives 2.
    if (arguments.size() == 1 && op == '-') result = -result;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const double value = arguments[i].number();
        if (op == '/' && value == 0.0) fail("divide by zero");
        result = op == '+'   ? result + value
                 : op == '-' ? result - value
                 : op == '*' ? result * value
                             : result / value;
    }
    if (integral) {
        if (op == '/') {  // integer division truncates, as the host's LISP does
            // The quotient is worked out again from the integers: (/ 7 2) gives 3 and (/ -7 2)
            // gives -3. The loop above has already refused a zero divisor. With a real among the
            // arguments, as in (/ 7 2.0), this branch is skipped and the result is 3.5.
            std::int64_t quotient = arguments[0].integer;
            for (std::size_t i = 1; i < arguments.size(); ++i) quotient /= arguments[i].integer;
            return LispValue::of_integer(static_cast<std::int32_t>(quotient));
        }
        if (result >= INT32_MIN && result <= INT32_MAX) {
            return LispValue::of_integer(static_cast<std::int32_t>(result));
        }
    }
    return LispValue::of_real(result);
}

LispValue LispEvaluator::list(const std::vector<LispValue>& arguments) {
    return LispValue::list(arguments);
}

LispValue LispEvaluator::car(const std::vector<LispValue>& arguments) {
    need(arguments, 1, 1);
    // is_nil() also covers a list without items, so front() has an item to return by the time it
    // is reached.
    if (arguments[0].is_nil()) return LispValue::nil();
    if (arguments[0].kind != LispValue::Kind::kList) fail("bad argument type: consp");
    return arguments[0].items.front();
}

LispValue LispEvaluator::cdr(const std::vector<LispValue>& arguments) {
    need(arguments, 1, 1);
    const LispValue& list = arguments[0];
    if (list.is_nil()) return LispValue::nil();
    if (list.kind != LispValue::Kind::kList) fail("bad argument type: consp");
    // The tail of a pair is the item after the dot itself: (1 . 2) gives 2. Longer dotted lists
    // keep the flag, so (1 2 . 3) gives (2 . 3), and a one-item list gives an empty list, which
    // counts as nil.
    if (list.dotted && list.items.size() == 2) return list.items[1];
    return LispValue::list({list.items.begin() + 1, list.items.end()}, list.dotted);
}

LispValue LispEvaluator::cons(const std::vector<LispValue>& arguments) {
    need(arguments, 2, 2);
    // Onto a list the new item goes in front: 1 and (2 3) give (1 2 3). nil has no items, so it
    // gives (1). The dotted flag is carried over because the tail's last item keeps its role.
    if (arguments[1].kind == LispValue::Kind::kList || arguments[1].is_nil()) {
        std::vector<LispValue> items{arguments[0]};
        items.insert(items.end(), arguments[1].items.begin(), arguments[1].items.end());
        return LispValue::list(std::move(items), arguments[1].dotted);
    }
    return LispValue::list({arguments[0], arguments[1]}, true);
}

LispValue LispEvaluator::assoc(const std::vector<LispValue>& arguments) {
    need(arguments, 2, 2);
    for (const LispValue& item : arguments[1].items) {
        // Equality compares the kind along with the other fields, so the integer key 10 does not
        // find an item that begins with the real 10.0.
        if (item.kind == LispValue::Kind::kList && !item.items.empty() &&
            item.items[0] == arguments[0]) {
            return item;
        }
    }
    return LispValue::nil();
}

LispValue LispEvaluator::getvar(const std::vector<LispValue>& arguments) {
    need(arguments, 1, 1);
    const auto value = model_.variable(string_argument(arguments[0]));
    return value ? lisp_of_value(*value) : LispValue::nil();
}

LispValue LispEvaluator::setvar(const std::vector<LispValue>& arguments) {
    need(arguments, 2, 2);
    const std::string& name = string_argument(arguments[0]);
    const LispValue& value = arguments[1];
    const auto setting = value_of_lisp(value);
    if (!setting) fail("bad argument type: " + print_lisp(value));
    switch (model_.variables().set(name, *setting)) {
        case SystemVariables::SetResult::kDone:
            return value;
        case SystemVariables::SetResult::kUnknown:
            fail("unknown variable name " + name);
        case SystemVariables::SetResult::kReadOnly:
            fail("variable " + upper_name(name) + " is read-only");
        case SystemVariables::SetResult::kBadValue:
            break;
    }
    fail("bad value for " + upper_name(name));
}

LispValue LispEvaluator::entlast(const std::vector<LispValue>& arguments) {
    need(arguments, 0, 0);
    const EntityRef last = model_.drawing().last();
    // An id of 0 is taken as no entity and becomes nil, here and in entnext().
    return last.id ? LispValue::of_entity(last) : LispValue::nil();
}

LispValue LispEvaluator::entnext(const std::vector<LispValue>& arguments) {
    need(arguments, 0, 1);
    const EntityRef after = arguments.empty() ? EntityRef{} : entity_argument(arguments[0]);
    const EntityRef next = model_.drawing().next(after);
    return next.id ? LispValue::of_entity(next) : LispValue::nil();
}

LispValue LispEvaluator::entget(const std::vector<LispValue>& arguments) {
    need(arguments, 1, 2);
    std::vector<std::string> applications;
    if (arguments.size() == 2) {
        for (const LispValue& name : arguments[1].items)
            applications.push_back(string_argument(name));
    }
    return data_or_nil(model_.entity_data(entity_argument(arguments[0]), applications));
}

LispValue LispEvaluator::entmake(const std::vector<LispValue>& arguments) {
    need(arguments, 0, 1);
    // Nothing or nil drops the pending definition instead of making an entity. This is settled
    // first because lisp_to_groups() refuses a plain nil.
    if (arguments.empty() || arguments[0].is_nil()) {
        model_.drawing().drop_pending();
        return LispValue::nil();
    }
    const auto groups = lisp_to_groups(arguments[0]);
    if (!groups) fail("bad entmake list value");
    const Drawing::MakeResult made = model_.make_entity(*groups);
    switch (made.outcome) {
        case Drawing::Made::kRejected:
            return LispValue::nil();
        // Finishing a block answers with its name, while kDone and kPending answer with the list
        // that was passed in.
        case Drawing::Made::kBlockDone:
            return LispValue::of_string(made.block_name);
        case Drawing::Made::kDone:
        case Drawing::Made::kPending:
            break;
    }
    return arguments[0];
}

LispValue LispEvaluator::entmod(const std::vector<LispValue>& arguments) {
    need(arguments, 1, 1);
    const auto groups = lisp_to_groups(arguments[0]);
    if (!groups) fail("bad entmod list value");
    return model_.drawing().modify(*groups) ? arguments[0] : LispValue::nil();
}

LispValue LispEvaluator::entdel(const std::vector<LispValue>& arguments) {
    need(arguments, 1, 1);
    const EntityRef name = entity_argument(arguments[0]);
    const Entity* entity = model_.drawing().entity(name);
    // The flag is inverted, so a call on an erased entity asks for it back.
    if (!entity || !model_.drawing().set_erased(name, !entity->erased)) return LispValue::nil();
    return arguments[0];
}

LispValue LispEvaluator::handent(const std::vector<LispValue>& arguments) {
    need(arguments, 1, 1);
    const auto name = model_.entity_of_handle(string_argument(arguments[0]));
    return name ? LispValue::of_entity(*name) : LispValue::nil();
}

LispValue LispEvaluator::regapp(const std::vector<LispValue>& arguments) {
    need(arguments, 1, 1);
    const std::string& name = string_argument(arguments[0]);
    return model_.register_application(name) ? LispValue::of_string(upper_name(name))
                                             : LispValue::nil();
}

LispValue LispEvaluator::ssget(const std::vector<LispValue>& arguments) {
    need(arguments, 0, 4);
    Selection selection;
    std::size_t at = 0;
    if (!arguments.empty() && arguments[0].kind == LispValue::Kind::kString) {
        // Only a string in first place is a mode; "_x" becomes "X". Moving `at` past it lets the
        // loop below start with the points and the filter.
        selection.mode = upper_name(arguments[at++].text);
        if (!selection.mode.empty() && selection.mode.front() == '_') selection.mode.erase(0, 1);
    }
    for (; at < arguments.size(); ++at) {
        const LispValue& argument = arguments[at];
        // The tests go from narrow to wide: a point, a list that starts with a point, a data list.
        // ((0 . "LINE")) becomes the filter because a dotted pair is no point, and ((10 0 0 0))
        // because four numbers are too many for one. A later filter replaces an earlier one.
        if (const auto point = argument.as_point()) {
            selection.points.push_back(*point);
        } else if (argument.kind == LispValue::Kind::kList && !argument.items.empty() &&
                   argument.items[0].as_point()) {
            for (const LispValue& item : argument.items)
                selection.points.push_back(point_argument(item));
        } else if (const auto filter = lisp_to_groups(argument)) {
            selection.filter = *filter;
        } else {
            fail("bad argument type: " + print_lisp(argument));
        }
    }
    // Without a mode the points decide: none selects with "X", one or more with ".". This must
    // follow the loop that gathers them.
    if (selection.mode.empty()) selection.mode = selection.points.empty() ? "X" : ".";
    const auto set = model_.select(selection);
    return set ? LispValue::of_set(*set) : LispValue::nil();
}

LispValue LispEvaluator::sslength(const std::vector<LispValue>& arguments) {
    need(arguments, 1, 1);
    const auto* set = model_.selection_sets().find(set_argument(arguments[0]));
    if (!set) fail("bad argument type: lselsetp");
    return LispValue::of_integer(static_cast<std::int32_t>(set->size()));
}

LispValue LispEvaluator::ssname(const std::vector<LispValue>& arguments) {
    need(arguments, 2, 2);
    const auto* set = model_.selection_sets().find(set_argument(arguments[0]));
    if (!set) fail("bad argument type: lselsetp");
    if (arguments[1].kind != LispValue::Kind::kInteger) fail("bad argument type: fixnump");
    const std::int32_t index = arguments[1].integer;
    // Indexes count from 0, and one outside the set gives nil, not an error. The negative test
    // comes first because the cast would turn -1 into a huge index.
    if (index < 0 || static_cast<std::size_t>(index) >= set->size()) return LispValue::nil();
    return LispValue::of_entity((*set)[static_cast<std::size_t>(index)]);
}

LispValue LispEvaluator::tblnext(const std::vector<LispValue>& arguments) {
    need(arguments, 1, 2);
    const bool rewind = arguments.size() == 2 && !arguments[1].is_nil();
    const TableRecord* record = model_.tables().next(string_argument(arguments[0]), rewind);
    return record ? groups_to_lisp(record->data) : LispValue::nil();
}

LispValue LispEvaluator::tblsearch(const std::vector<LispValue>& arguments) {
    need(arguments, 2, 3);
    const TableRecord* record =
        model_.tables().find(string_argument(arguments[0]), string_argument(arguments[1]));
    return record ? groups_to_lisp(record->data) : LispValue::nil();
}

LispValue LispEvaluator::command(const std::vector<LispValue>& arguments) {
    // Words go to the model one at a time in argument order, and end_command() follows the last
    // one, also when there are no arguments. A value of a kind not named here must be a point.
    for (const LispValue& argument : arguments) {
        CommandWord word;
        if (argument.kind == LispValue::Kind::kString) {
            word = CommandWord::text(argument.text);
        } else if (argument.kind == LispValue::Kind::kInteger) {
            word.value = argument.integer;
        } else if (argument.kind == LispValue::Kind::kReal) {
            word.value = argument.real;
        } else if (argument.kind == LispValue::Kind::kEntity) {
            word.value = argument.entity;
        } else if (argument.kind == LispValue::Kind::kSet) {
            word = CommandWord::set(argument.integer);
        } else {
            word.value = point_argument(argument);
        }
        model_.command_word(word);
    }
    model_.end_command();
    return LispValue::nil();
}

LispValue LispEvaluator::trans(const std::vector<LispValue>& arguments) {
    need(arguments, 3, 4);
    // A fourth argument that is not nil makes the first a displacement rather than a position.
    const bool displacement = arguments.size() == 4 && !arguments[3].is_nil();
    const auto point = model_.transform(point_argument(arguments[0]), system_argument(arguments[1]),
                                        system_argument(arguments[2]), displacement);
    return point ? LispValue::of_point(*point) : LispValue::nil();
}

// The name on success, nil when the program cannot be loaded (or unloaded).
LispValue LispEvaluator::appload(const std::vector<LispValue>& arguments) {
    need(arguments, 1, 1);
    const std::string name = string_argument(arguments[0]);
    return model_.load_application(name) ? arguments[0] : LispValue::nil();
}

LispValue LispEvaluator::appunload(const std::vector<LispValue>& arguments) {
    need(arguments, 1, 1);
    const std::string name = string_argument(arguments[0]);
    return model_.unload_application(name) ? arguments[0] : LispValue::nil();
}

LispValue LispEvaluator::applist(const std::vector<LispValue>& arguments) {
    need(arguments, 0, 0);
    std::vector<LispValue> names;
    for (const std::string& name : model_.applications())
        names.push_back(LispValue::of_string(name));
    return LispValue::list(std::move(names));
}

}  // namespace quillhost::model
