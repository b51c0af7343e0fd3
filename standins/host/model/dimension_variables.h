// The host's 55 dimension variables: their kinds, their group codes in "DIMSTYLE" records and
// their defaults. A dimension style is a named record of all of them; the current values are
// system variables of the same names.
#pragma once

#include <string>
#include <vector>

#include "standins/host/model/group.h"
#include "standins/host/model/system_variables.h"

namespace quillhost::model {

class Tables;

struct DimensionVariable {
    const char* name;
    VariableKind kind;  // kShort, kReal or kString
    int group;          // in a DIMSTYLE record; DIMTXSTY's 340 holds the STYLE record's name
    GroupValue default_value;
};

// The group of DIMTXSTY: the entity name of the text style's STYLE record.
inline constexpr int kDimTextStyleGroup = 340;

// All 55, reals first, then the integers and the six texts.
const std::vector<DimensionVariable>& dimension_variables();
const DimensionVariable* find_dimension_variable(const std::string& name);

// A DIMSTYLE record named `name` of the current values of `variables`.
GroupList dimension_style_record(const std::string& name, const SystemVariables& variables,
                                 const Tables& tables);
// Makes a DIMSTYLE record's values current: every variable it holds, and DIMSTYLE its name.
void restore_dimension_style(const GroupList& record, SystemVariables& variables,
                             const Tables& tables);

}  // namespace quillhost::model
