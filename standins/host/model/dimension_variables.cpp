// The dimension variables and the DIMSTYLE records made of them.
#include "standins/host/model/dimension_variables.h"

#include "platform/case_blind.h"
#include "standins/host/model/tables.h"

namespace quillhost::model {
namespace {

// The three helpers tie each kind to the variant alternative its default holds: double for kReal,
// std::int32_t for kShort and std::string for kString.
DimensionVariable dim_real(const char* name, int group, double value) {
    return {name, VariableKind::kReal, group, value};
}
DimensionVariable dim_short(const char* name, int group, int value) {
    return {name, VariableKind::kShort, group, std::int32_t{value}};
}
DimensionVariable dim_text(const char* name, int group, const char* value) {
    return {name, VariableKind::kString, group, std::string(value)};
}

}  // namespace

// Drives both directions, saving and restoring, so a variable added here takes part in each. Its
// group code must be used once only and must not be 0, 2 or 70, which dimension_style_record
// writes itself; restoring finds a value by its code alone.
const std::vector<DimensionVariable>& dimension_variables() {
    // Built on the first call and kept for the life of the program, so the pointers that
    // find_dimension_variable returns stay valid.
    static const std::vector<DimensionVariable> kVariables = {
        dim_real("DIMSCALE", 40, 1.0),
        dim_real("DIMASZ", 41, 0.18),
        dim_real("DIMEXO", 42, 0.0625),
        dim_real("DIMDLI", 43, 0.38),
        dim_real("DIMEXE", 44, 0.18),
        dim_real("DIMRND", 45, 0.0),
        dim_real("DIMDLE", 46, 0.0),
        dim_real("DIMTP", 47, 0.0),
        dim_real("DIMTM", 48, 0.0),
        dim_real("DIMTXT", 140, 0.18),
        dim_real("DIMCEN", 141, 0.09),
        dim_real("DIMTSZ", 142, 0.0),
        dim_real("DIMALTF", 143, 25.4),
        dim_real("DIMLFAC", 144, 1.0),
        dim_real("DIMTVP", 145, 0.0),
        dim_real("DIMTFAC", 146, 1.0),
        dim_real("DIMGAP", 147, 0.09),
        dim_short("DIMCLRD", 176, 0),
        dim_short("DIMCLRE", 177, 0),
        dim_short("DIMCLRT", 178, 0),
        dim_short("DIMTOL", 71, 0),
        dim_short("DIMTOLJ", 283, 1),
        dim_short("DIMFIT", 287, 3),
        dim_short("DIMJUST", 280, 0),
        dim_short("DIMLIM", 72, 0),
        dim_short("DIMTIH", 73, 1),
        dim_short("DIMTOH", 74, 1),
        dim_short("DIMSE1", 75, 0),
        dim_short("DIMSE2", 76, 0),
        dim_short("DIMSD1", 281, 0),
        dim_short("DIMSD2", 282, 0),
        dim_short("DIMTAD", 77, 0),
        dim_short("DIMZIN", 78, 0),
        dim_short("DIMTZIN", 284, 0),
        dim_short("DIMALTZ", 285, 0),
        dim_short("DIMALT", 170, 0),
        dim_short("DIMALTD", 171, 2),
        dim_short("DIMALTTD", 274, 2),
        dim_short("DIMALTTZ", 286, 0),
        dim_short("DIMALTU", 273, 2),
        dim_short("DIMUNIT", 270, 2),
        dim_short("DIMAUNIT", 275, 0),
        dim_short("DIMUPT", 288, 0),
        dim_short("DIMDEC", 271, 4),
        dim_short("DIMTDEC", 272, 4),
        dim_short("DIMTOFL", 172, 0),
        dim_short("DIMSAH", 173, 0),
        dim_short("DIMTIX", 174, 0),
        dim_short("DIMSOXD", 175, 0),
        dim_text("DIMPOST", 3, ""),
        dim_text("DIMAPOST", 4, ""),
        dim_text("DIMBLK", 5, ""),
        dim_text("DIMBLK1", 6, ""),
        dim_text("DIMBLK2", 7, ""),
        dim_text("DIMTXSTY", kDimTextStyleGroup, "STANDARD"),
    };
    return kVariables;
}

// A linear search that ignores case, so "dimscale" finds DIMSCALE; null when the name is not a
// dimension variable.
const DimensionVariable* find_dimension_variable(const std::string& name) {
    for (const DimensionVariable& variable : dimension_variables()) {
        if (platform::equal_case_blind(variable.name, name)) return &variable;
    }
    return nullptr;
}

GroupList dimension_style_record(const std::string& name, const SystemVariables& variables,
                                 const Tables& tables) {
    // The fixed head of the record; the variables' groups follow in table order.
    GroupList record{{0, std::string("DIMSTYLE")}, {2, name}, {70, std::int32_t{0}}};
    for (const DimensionVariable& variable : dimension_variables()) {
        // Dereferenced without a test: `variables` must know every name in the table.
        const GroupValue value = *variables.value(variable.name);
        if (variable.group != kDimTextStyleGroup) {
            record.push_back({variable.group, value});
        } else if (const TableRecord* style = tables.find("STYLE", std::get<std::string>(value))) {
            // The variable holds the style's name as text, but the record gets the entity name,
            // which restore_dimension_style turns back into text. When no such text style exists,
            // the record has no 340 group.
            record.push_back({variable.group, style->name});
        }
    }
    return record;
}

void restore_dimension_style(const GroupList& record, SystemVariables& variables,
                             const Tables& tables) {
    for (const DimensionVariable& variable : dimension_variables()) {
        const Group* group = find_group(record, variable.group);
        // A variable whose group the record lacks keeps its current value, so a partial record
        // changes only what it holds.
        if (!group) continue;
        if (variable.group != kDimTextStyleGroup) {
            variables.update(variable.name, group->value);
        } else if (const auto* ref = std::get_if<EntityRef>(&group->value)) {
            const TableRecord* style = tables.find(*ref);
            if (style) variables.update(variable.name, style->record_name());
        }
    }
    // Done after the values, with the name from the record's own group 2 and not from the word the
    // user typed.
    variables.update("DIMSTYLE", group_text(record, 2));
}

}  // namespace quillhost::model
