// The host's small LISP: values, a reader, a printer and an evaluator with the functions that
// scripts and the programs need (arithmetic and lists, system variables, entities, selection
// sets, tables, host commands, coordinate conversion, loading programs), `quote`, `setq`, and calls
// of functions that other programs registered with the host.
//
//   (setq p '(1 2 0))           (entmake '((0 . "LINE") (10 0 0 0) (11 3 4 0)))
//   (getvar "CLAYER")  => "0"   (sslength (ssget "X" '((0 . "LINE"))))  => 1
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "standins/host/model/host_model.h"

namespace quillhost::model {

struct LispValue {
    enum class Kind { kNil, kTrue, kInteger, kReal, kString, kSymbol, kList, kEntity, kSet };
    Kind kind = Kind::kNil;
    std::int32_t integer = 0;      // kInteger; kSet: the set's name
    double real = 0.0;             // kReal
    std::string text;              // kString; kSymbol (upper case)
    std::vector<LispValue> items;  // kList
    bool dotted = false;           // kList: the last item is the cdr of a dotted pair
    EntityRef entity;              // kEntity

    static LispValue nil() { return {}; }
    static LispValue truth() { return make(Kind::kTrue); }
    static LispValue of_integer(std::int32_t value);
    static LispValue of_real(double value);
    static LispValue of_string(std::string value);
    static LispValue symbol(std::string name);
    static LispValue list(std::vector<LispValue> items, bool dotted = false);
    static LispValue of_entity(EntityRef name);
    static LispValue of_set(std::int32_t name);
    static LispValue of_point(const Point& p);

    bool is_nil() const { return kind == Kind::kNil || (kind == Kind::kList && items.empty()); }
    bool is_number() const { return kind == Kind::kInteger || kind == Kind::kReal; }
    double number() const { return kind == Kind::kInteger ? integer : real; }
    // A list of two or three numbers.
    std::optional<Point> as_point() const;

    friend bool operator==(const LispValue&, const LispValue&) = default;

  private:
    static LispValue make(Kind kind) {
        LispValue value;
        value.kind = kind;
        return value;
    }
};

struct LispError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How deeply lists may nest in what is read (so evaluating and printing stay shallow).
inline constexpr int kMaxLispDepth = 200;

// Reads every form of `text`; throws LispError for unbalanced or malformed text.
std::vector<LispValue> read_lisp(std::string_view text);

// The printed form: reals with a decimal point, strings quoted, dotted pairs with " . ".
std::string print_lisp(const LispValue& value);

// A group's or variable's value: strings, numbers, entity names, points as lists of three
// reals; nil for none.
LispValue lisp_of_value(const GroupValue& value);
// The other way: a string, integer, real, entity name, or a list of two or three numbers as a
// point; nothing for other values.
std::optional<GroupValue> value_of_lisp(const LispValue& value);

// Data lists as LISP: (code . value), points as (code x y z), extended data as
// (-3 ("APP" (1000 . "text") ...)).
LispValue groups_to_lisp(const GroupList& groups);
// Nothing for a list that is not a data list.
std::optional<GroupList> lisp_to_groups(const LispValue& list);

class LispEvaluator {
  public:
    // Calls a function registered by a program (the name as registered, e.g. "C:ZOOMX"); nothing
    // when no program defines it.
    using External = std::function<std::optional<LispValue>(
        const std::string& name, const std::vector<LispValue>& arguments)>;

    explicit LispEvaluator(HostModel& model) : model_(model) {}

    void set_external(External external) { external_ = std::move(external); }

    // Calls the function a loaded program registered under `name`; nothing when none did.
    std::optional<LispValue> call_external(const std::string& name,
                                           const std::vector<LispValue>& arguments);

    // Evaluates one form; throws LispError ("; error: ..." texts) for errors.
    LispValue evaluate(const LispValue& form);

    std::optional<LispValue> symbol(const std::string& name) const;
    void set_symbol(const std::string& name, LispValue value);

  private:
    using Builtin = LispValue (LispEvaluator::*)(const std::vector<LispValue>& arguments);
    static const std::map<std::string, Builtin>& builtins();

    LispValue call(const std::string& name, const std::vector<LispValue>& arguments);
    LispValue arithmetic(char op, const std::vector<LispValue>& arguments);

    LispValue plus(const std::vector<LispValue>& a) { return arithmetic('+', a); }
    LispValue minus(const std::vector<LispValue>& a) { return arithmetic('-', a); }
    LispValue times(const std::vector<LispValue>& a) { return arithmetic('*', a); }
    LispValue divide(const std::vector<LispValue>& a) { return arithmetic('/', a); }
    LispValue list(const std::vector<LispValue>& a);
    LispValue car(const std::vector<LispValue>& a);
    LispValue cdr(const std::vector<LispValue>& a);
    LispValue cons(const std::vector<LispValue>& a);
    LispValue assoc(const std::vector<LispValue>& a);
    LispValue getvar(const std::vector<LispValue>& a);
    LispValue setvar(const std::vector<LispValue>& a);
    LispValue entlast(const std::vector<LispValue>& a);
    LispValue entnext(const std::vector<LispValue>& a);
    LispValue entget(const std::vector<LispValue>& a);
    LispValue entmake(const std::vector<LispValue>& a);
    LispValue entmod(const std::vector<LispValue>& a);
    LispValue entdel(const std::vector<LispValue>& a);
    LispValue handent(const std::vector<LispValue>& a);
    LispValue regapp(const std::vector<LispValue>& a);
    LispValue ssget(const std::vector<LispValue>& a);
    LispValue sslength(const std::vector<LispValue>& a);
    LispValue ssname(const std::vector<LispValue>& a);
    LispValue tblnext(const std::vector<LispValue>& a);
    LispValue tblsearch(const std::vector<LispValue>& a);
    LispValue command(const std::vector<LispValue>& a);
    LispValue trans(const std::vector<LispValue>& a);
    LispValue appload(const std::vector<LispValue>& a);
    LispValue appunload(const std::vector<LispValue>& a);
    LispValue applist(const std::vector<LispValue>& a);

    HostModel& model_;
    External external_;
    std::map<std::string, LispValue> symbols_;
};

}  // namespace quillhost::model
