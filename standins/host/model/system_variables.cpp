// The table of system variables.
#include "standins/host/model/system_variables.h"

#include <algorithm>

#include "platform/case_blind.h"
#include "standins/host/model/dimension_variables.h"

namespace quillhost::model {
namespace {

// Holds a table of named, typed values and serves reads and two ways of writing over it. The
// constructor joins a literal list with the dimension variables, sorts the whole by name and has
// the view corners worked out. Reads and writes start from the same case-blind find. Both ways of
// writing pass the value through convert, so a stored value keeps the type its kind calls for, and
// the typed getters depend on that. They differ in that set stops at the read-only flag, while
// update ignores it and works the view corners out again when the name bears on them.
SystemVariable short_var(const char* name, int value, bool read_only = false) {
    return {name, VariableKind::kShort, std::int32_t{value}, read_only};
}
SystemVariable long_var(const char* name, std::int32_t value, bool read_only = false) {
    return {name, VariableKind::kLong, value, read_only};
}
SystemVariable real_var(const char* name, double value, bool read_only = false) {
    return {name, VariableKind::kReal, value, read_only};
}
SystemVariable text_var(const char* name, const char* value, bool read_only = false) {
    return {name, VariableKind::kString, std::string(value), read_only};
}
SystemVariable point_var(const char* name, Point value, bool read_only = false) {
    return {name, VariableKind::kPoint, value, read_only};
}

// Gives the trailing argument a readable name in the table below; an entry without it can be
// changed through set.
constexpr bool kReadOnly = true;

}  // namespace

// EXTMIN starts at 1e20 and EXTMAX at -1e20, so the minimum lies above the maximum and the pair
// encloses no point.
SystemVariables::SystemVariables()
    : variables_{
          short_var("ANGDIR", 0),
          real_var("ANGBASE", 0.0),
          real_var("APERTURE", 10.0),
          short_var("ATTREQ", 1),
          short_var("AUNITS", 0),
          short_var("AUPREC", 0),
          real_var("BACKZ", 0.0, kReadOnly),
          short_var("BLIPMODE", 1),
          real_var("CDATE", 19940101.0, kReadOnly),
          text_var("CELTYPE", "BYLAYER"),
          short_var("CECOLOR", 256),
          text_var("CLAYER", "0"),
          short_var("CMDACTIVE", 0, kReadOnly),
          short_var("CMDDIA", 1),
          short_var("CMDECHO", 1),
          text_var("CMDNAMES", "", kReadOnly),
          short_var("CVPORT", 2),
          real_var("DATE", 2449353.5, kReadOnly),
          text_var("DIMSTYLE", "STANDARD", kReadOnly),
          text_var("DWGNAME", "UNNAMED", kReadOnly),
          text_var("DWGPREFIX", "", kReadOnly),
          real_var("ELEVATION", 0.0),
          long_var("ENTMODS", 0, kReadOnly),
          short_var("ERRNO", 0),
          short_var("EXPERT", 0),
          point_var("EXTMAX", {-1e20, -1e20, -1e20}, kReadOnly),
          point_var("EXTMIN", {1e20, 1e20, 1e20}, kReadOnly),
          short_var("FILEDIA", 1),
          real_var("FRONTZ", 0.0, kReadOnly),
          short_var("HANDLES", 1, kReadOnly),
          text_var("HANDSEED", "20", kReadOnly),
          short_var("HIGHLIGHT", 1),
          short_var("HPBOUND", 1),
          point_var("LASTPOINT", {0, 0, 0}),
          real_var("LENSLENGTH", 50.0, kReadOnly),
          short_var("LIMCHECK", 0),
          point_var("LIMMAX", {12, 9, 0}),
          point_var("LIMMIN", {0, 0, 0}),
          short_var("LUNITS", 2),
          short_var("LUPREC", 4),
          short_var("MENUCTL", 1),
          short_var("ORTHOMODE", 0),
          short_var("OSMODE", 0),
          long_var("PHANDLE", 0),
          short_var("PICKBOX", 3),
          short_var("PICKFIRST", 0),
          short_var("PICKSTYLE", 1),
          short_var("PSQUALITY", 75),
          short_var("RE-INIT", 0),
          short_var("REGENMODE", 1),
          point_var("SCREENSIZE", {640, 480, 0}, kReadOnly),
          short_var("SNAPMODE", 0),
          text_var("SYSCODEPAGE", "ansi_1252", kReadOnly),
          point_var("TARGET", {0, 0, 0}, kReadOnly),
          real_var("TEXTSIZE", 0.2),
          text_var("TEXTSTYLE", "STANDARD"),
          real_var("THICKNESS", 0.0),
          short_var("TILEMODE", 1),
          text_var("UCSNAME", "", kReadOnly),
          point_var("UCSORG", {0, 0, 0}, kReadOnly),
          point_var("UCSXDIR", {1, 0, 0}, kReadOnly),
          point_var("UCSYDIR", {0, 1, 0}, kReadOnly),
          long_var("UNDOCTL", 5, kReadOnly),
          short_var("UNITMODE", 0),
          point_var("VIEWCTR", {6.25, 4.5, 0}, kReadOnly),
          point_var("VIEWDIR", {0, 0, 1}, kReadOnly),
          short_var("VIEWMODE", 0, kReadOnly),
          real_var("VIEWSIZE", 9.0, kReadOnly),
          real_var("VIEWTWIST", 0.0, kReadOnly),
          point_var("VSMAX", {0, 0, 0}, kReadOnly),
          point_var("VSMIN", {0, 0, 0}, kReadOnly),
          short_var("WORLDUCS", 1, kReadOnly),
      } {
    // The dimension variables are given no read-only flag, so the member's default of false
    // applies and set can change them.
    for (const DimensionVariable& dimension : dimension_variables()) {
        variables_.push_back({dimension.name, dimension.kind, dimension.default_value});
    }
    // The order is by plain character codes, so RE-INIT comes before REGENMODE ('-' is below 'G').
    // It shows in all(); find scans from the start and does not rely on it.
    std::sort(variables_.begin(), variables_.end(),
              [](const SystemVariable& a, const SystemVariable& b) { return a.name < b.name; });
    // VSMIN and VSMAX are only zeros in the list above. This has to come after the table is
    // filled, since the corners follow from other entries.
    derive_view_corners();
}

const SystemVariable* SystemVariables::find(const std::string& name) const {
    for (const SystemVariable& variable : variables_) {
        if (platform::equal_case_blind(variable.name, name)) return &variable;
    }
    return nullptr;
}

SystemVariable* SystemVariables::find(const std::string& name) {
    // The cast to const selects the other overload; without it this one would call itself without
    // end. Casting the result back is allowed because this object is not const.
    return const_cast<SystemVariable*>(static_cast<const SystemVariables*>(this)->find(name));
}

// For strings and points `converted` is assigned before the type is checked, so its content counts
// only when the result is true.
bool SystemVariables::convert(VariableKind kind, const GroupValue& value, GroupValue& converted) {
    switch (kind) {
        case VariableKind::kShort:
        case VariableKind::kLong: {
            const auto integer = as_integer(value);
            if (!integer) return false;
            // Short and long values share one 32-bit type, so the range is what tells them apart:
            // 32767 fits both, 32768 is refused for a short and taken for a long.
            if (kind == VariableKind::kShort && (*integer < -32768 || *integer > 32767)) {
                return false;
            }
            converted = *integer;
            return true;
        }
        case VariableKind::kReal:
            if (const auto real = as_real(value)) converted = *real;
            return as_real(value).has_value();
        case VariableKind::kString:
            converted = value;
            return std::holds_alternative<std::string>(value);
        case VariableKind::kPoint:
            converted = value;
            return std::holds_alternative<Point>(value);
    }
    // Reached only by a kind outside the enumerators.
    return false;
}

// The checks run in a fixed order, so a read-only variable given a value of the wrong type reports
// kReadOnly, not kBadValue.
SystemVariables::SetResult SystemVariables::set(const std::string& name, const GroupValue& value) {
    SystemVariable* variable = find(name);
    if (!variable) return SetResult::kUnknown;
    if (variable->read_only) return SetResult::kReadOnly;
    // Converting into a local keeps the old value when the new one is refused, as with 40000 for
    // CMDECHO.
    GroupValue converted;
    if (!convert(variable->kind, value, converted)) return SetResult::kBadValue;
    // No view corners are worked out here: VIEWCTR, VIEWSIZE and SCREENSIZE are read-only in the
    // table, so set never gets this far with them.
    variable->value = std::move(converted);
    return SetResult::kDone;
}

bool SystemVariables::update(const std::string& name, const GroupValue& value) {
    SystemVariable* variable = find(name);
    GroupValue converted;
    if (!variable || !convert(variable->kind, value, converted)) return false;
    variable->value = std::move(converted);
    // Has to follow the store, so that the corners come from the new value and not the old one.
    if (shapes_view_corners(name)) derive_view_corners();
    return true;
}

std::optional<GroupValue> SystemVariables::value(const std::string& name) const {
    const SystemVariable* variable = find(name);
    if (!variable) return std::nullopt;
    return variable->value;
}

// Zero also stands for a variable of another kind: integer("LENSLENGTH") gives 0, not 50. Use
// value() to tell an unknown name from a stored zero.
std::int32_t SystemVariables::integer(const std::string& name) const {
    const SystemVariable* variable = find(name);
    const auto* value = variable ? std::get_if<std::int32_t>(&variable->value) : nullptr;
    return value ? *value : 0;
}

// No conversion takes place: real("LUNITS") gives 0.0 although the variable holds the integer 2.
double SystemVariables::real(const std::string& name) const {
    const SystemVariable* variable = find(name);
    const auto* value = variable ? std::get_if<double>(&variable->value) : nullptr;
    return value ? *value : 0.0;
}

std::string SystemVariables::text(const std::string& name) const {
    const SystemVariable* variable = find(name);
    const auto* value = variable ? std::get_if<std::string>(&variable->value) : nullptr;
    return value ? *value : std::string();
}

Point SystemVariables::point(const std::string& name) const {
    const SystemVariable* variable = find(name);
    const auto* value = variable ? std::get_if<Point>(&variable->value) : nullptr;
    return value ? *value : Point{};
}

}  // namespace quillhost::model
