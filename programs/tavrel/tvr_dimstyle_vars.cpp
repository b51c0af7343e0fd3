// The dimension variables: reading them from the host, from DIMSTYLE records, and setting them.
#include "programs/tavrel/tvr_dimstyle_vars.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "programs/tavrel/tvr_items.h"
#include "programs/tavrel/tvr_strings.h"
#include "programs/tavrel/tvr_support.h"

namespace {

// Moves the dimension variables between the host, DIMSTYLE data lists and a DimStyleVars owned by
// the caller. One table, kDimVariables, ties each variable's host name to its slot in the record
// and its group code, and both directions of transfer work from it. Reading goes by name through
// qel_getvar or by group through a data list, and either way ends by limiting DIMALTD. Writing
// goes through qel_setvar for numbers and the dimensioning command for texts, or builds a data
// list for a record. Nothing is kept between calls.
enum class DimKind { kReal, kInteger, kText };

// The index means nothing without the kind: 0 is DIMSCALE among the reals, DIMCLRD among the
// integers and DIMPOST among the texts. A row with the wrong kind would read or write another
// variable's slot.
struct DimVariable {
    const char* name;
    DimKind kind;
    int index;  // into the record's array of its kind
    int group;  // in DIMSTYLE data lists
};

// The one text whose group holds an entity name instead of a string, so reading and building lists
// both treat it apart from the table's other texts.
constexpr int kTextStyleGroup = 340;
constexpr int kUnknownGroup = 11;  // message 2:11

// Groups must be unique, as variable_of_group returns the first match. A new variable needs its
// enumerator, a row here and, to reach data lists, a place in kDataListGroups; those ranges cover
// 54 rows and group 340 is the 55th.
constexpr DimVariable kDimVariables[] = {
    {"DIMSCALE", DimKind::kReal, kDimScale, 40},
    {"DIMASZ", DimKind::kReal, kDimAsz, 41},
    {"DIMEXO", DimKind::kReal, kDimExo, 42},
    {"DIMDLI", DimKind::kReal, kDimDli, 43},
    {"DIMEXE", DimKind::kReal, kDimExe, 44},
    {"DIMRND", DimKind::kReal, kDimRnd, 45},
    {"DIMDLE", DimKind::kReal, kDimDle, 46},
    {"DIMTP", DimKind::kReal, kDimTp, 47},
    {"DIMTM", DimKind::kReal, kDimTm, 48},
    {"DIMTXT", DimKind::kReal, kDimTxt, 140},
    {"DIMCEN", DimKind::kReal, kDimCen, 141},
    {"DIMTSZ", DimKind::kReal, kDimTsz, 142},
    {"DIMALTF", DimKind::kReal, kDimAltf, 143},
    {"DIMLFAC", DimKind::kReal, kDimLfac, 144},
    {"DIMTVP", DimKind::kReal, kDimTvp, 145},
    {"DIMTFAC", DimKind::kReal, kDimTfac, 146},
    {"DIMGAP", DimKind::kReal, kDimGap, 147},
    {"DIMCLRD", DimKind::kInteger, kDimClrd, 176},
    {"DIMCLRE", DimKind::kInteger, kDimClre, 177},
    {"DIMCLRT", DimKind::kInteger, kDimClrt, 178},
    {"DIMTOL", DimKind::kInteger, kDimTol, 71},
    {"DIMTOLJ", DimKind::kInteger, kDimTolj, 283},
    {"DIMFIT", DimKind::kInteger, kDimFit, 287},
    {"DIMJUST", DimKind::kInteger, kDimJust, 280},
    {"DIMLIM", DimKind::kInteger, kDimLim, 72},
    {"DIMTIH", DimKind::kInteger, kDimTih, 73},
    {"DIMTOH", DimKind::kInteger, kDimToh, 74},
    {"DIMSE1", DimKind::kInteger, kDimSe1, 75},
    {"DIMSE2", DimKind::kInteger, kDimSe2, 76},
    {"DIMSD1", DimKind::kInteger, kDimSd1, 281},
    {"DIMSD2", DimKind::kInteger, kDimSd2, 282},
    {"DIMTAD", DimKind::kInteger, kDimTad, 77},
    {"DIMZIN", DimKind::kInteger, kDimZin, 78},
    {"DIMTZIN", DimKind::kInteger, kDimTzin, 284},
    {"DIMALTZ", DimKind::kInteger, kDimAltz, 285},
    {"DIMALT", DimKind::kInteger, kDimAlt, 170},
    {"DIMALTD", DimKind::kInteger, kDimAltd, 171},
    {"DIMALTTD", DimKind::kInteger, kDimAlttd, 274},
    {"DIMALTTZ", DimKind::kInteger, kDimAlttz, 286},
    {"DIMALTU", DimKind::kInteger, kDimAltu, 273},
    {"DIMUNIT", DimKind::kInteger, kDimUnit, 270},
    {"DIMAUNIT", DimKind::kInteger, kDimAunit, 275},
    {"DIMUPT", DimKind::kInteger, kDimUpt, 288},
    {"DIMDEC", DimKind::kInteger, kDimDec, 271},
    {"DIMTDEC", DimKind::kInteger, kDimTdec, 272},
    {"DIMTOFL", DimKind::kInteger, kDimTofl, 172},
    {"DIMSAH", DimKind::kInteger, kDimSah, 173},
    {"DIMTIX", DimKind::kInteger, kDimTix, 174},
    {"DIMSOXD", DimKind::kInteger, kDimSoxd, 175},
    {"DIMPOST", DimKind::kText, kDimPost, 3},
    {"DIMAPOST", DimKind::kText, kDimApost, 4},
    {"DIMBLK", DimKind::kText, kDimBlk, 5},
    {"DIMBLK1", DimKind::kText, kDimBlk1, 6},
    {"DIMBLK2", DimKind::kText, kDimBlk2, 7},
    {"DIMTXSTY", DimKind::kText, kDimTxsty, kTextStyleGroup},
};

// The variables of one kind in the alphabetical order of their names.
std::vector<const DimVariable*> alphabetical(DimKind kind) {
    // The pointers refer to the static table, so they stay valid after the vector is gone.
    std::vector<const DimVariable*> out;
    for (const DimVariable& variable : kDimVariables) {
        if (variable.kind == kind) out.push_back(&variable);
    }
    std::sort(out.begin(), out.end(), [](const DimVariable* a, const DimVariable* b) {
        return std::strcmp(a->name, b->name) < 0;
    });
    return out;
}

const DimVariable* variable_of_group(int group) {
    // Finds group 340 too, so a caller handling entity names must test for it separately.
    for (const DimVariable& variable : kDimVariables) {
        if (variable.group == group) return &variable;
    }
    return nullptr;
}

void limit_alternate_decimals(DimStyleVars* vars) {
    // Cuts only downwards: 12 becomes 8, while smaller values pass unchanged. Both loaders call it
    // last, when the final value is in place.
    vars->integers[kDimAltd] = std::min(vars->integers[kDimAltd], kDimAltdLimit);
}

// Stores one host value (a variable's or a data list item's) into the record.
void store_value(DimStyleVars* vars, const DimVariable& variable, const QelItem& item) {
    // The variable's kind, not the item, decides which member of the value is read, so the item
    // must really hold that kind.
    switch (variable.kind) {
        case DimKind::kReal:
            vars->reals[variable.index] = item.value.real;
            break;
        case DimKind::kInteger:
            // A host variable may come as a 32-bit RV_LONG; reading the wrong width could give a
            // wrong number. Data list items carry their group code as type and so take the 16-bit
            // member.
            vars->integers[variable.index] =
                item.type == RV_LONG ? item.value.int32 : item.value.int16;
            break;
        case DimKind::kText:
            // Copied into the record's own string, so the source list can be freed afterwards; a
            // null text becomes empty.
            vars->texts[variable.index] = item.value.string != nullptr ? item.value.string : "";
            break;
    }
}

// The name of the text style whose STYLE record `entity` names; empty when it has none.
std::string text_style_name(const std::int32_t* entity) {
    QelItem* data = qel_entget(entity);
    const QelItem* name = tvr_find_item(data, 2);
    // The name must be copied before the list that holds it is freed on the next line.
    std::string out = name != nullptr && name->value.string != nullptr ? name->value.string : "";
    qel_freelist(data);
    return out;
}

void set_variable(const DimVariable& variable, const DimStyleVars& vars) {
    QelItem item{};
    // Only for reals and integers: a text variable would fall into the else branch and use its
    // index on the integers array.
    if (variable.kind == DimKind::kReal) {
        item.type = RV_REAL;
        item.value.real = vars.reals[variable.index];
    } else {
        item.type = RV_SHORT;
        // The host takes these as 16-bit values, so anything outside -32768..32767 would not
        // survive the cast.
        item.value.int16 = static_cast<std::int16_t>(vars.integers[variable.index]);
    }
    qel_setvar(variable.name, &item);
}

// The group codes of the data list after 0, 2 and 70, in their order.
constexpr int kDataListGroups[][2] = {{3, 7},     {40, 48},   {140, 147}, {71, 78},
                                      {170, 178}, {270, 275}, {280, 288}};

}  // namespace

QelItem* dstyle_data_list(const DimStyleVars& vars, const std::string& name, int flags) {
    TvrItemChain list;
    // Starts with the three groups that describe the record itself, which dstyle_load_list skips
    // when it reads such a list back.
    list.add(qel_buildlist(RV_GROUP0, "DIMSTYLE", 2, name.c_str(), 70, flags, 0));
    for (const auto& [first, final] : kDataListGroups) {
        for (int group = first; group <= final; ++group) {
            // Dereferenced unchecked, so every group inside the ranges must have a row in the
            // table; widening a range without adding rows would crash here.
            const DimVariable& variable = *variable_of_group(group);
            const int index = variable.index;
            switch (variable.kind) {
                case DimKind::kReal:
                    list.add(qel_buildlist(group, vars.reals[index], 0));
                    break;
                case DimKind::kInteger:
                    list.add(qel_buildlist(group, static_cast<int>(vars.integers[index]), 0));
                    break;
                case DimKind::kText:
                    list.add(qel_buildlist(group, vars.texts[index].c_str(), 0));
                    break;
            }
        }
    }
    std::int32_t style[2] = {};
    // The record holds the style's name but group 340 needs its entity, so the name is looked up
    // in the STYLE table.
    if (qel_tableobject("STYLE", vars.texts[kDimTxsty].c_str(), style) == RTNORM) {
        list.add(qel_buildlist(kTextStyleGroup, style, 0));
    }
    // One failed item spoils the whole result, so a caller never gets a partial list.
    return list.failed() ? nullptr : list.release();
}

void dstyle_load_vars(DimStyleVars* vars) {
    for (DimKind kind : {DimKind::kReal, DimKind::kInteger}) {
        for (const DimVariable* variable : alphabetical(kind)) {
            QelItem value{};
            // A number the host does not return keeps what the record held before, whereas a text
            // that cannot be read is emptied below.
            if (qel_getvar(variable->name, &value) == RTNORM) store_value(vars, *variable, value);
        }
    }
    for (int text : {kDimTxsty, kDimPost, kDimApost, kDimBlk, kDimBlk1, kDimBlk2}) {
        for (const DimVariable& variable : kDimVariables) {
            // The outer list fixes the order of the texts; this scan finds the one row whose slot
            // matches, and the kind test is needed because indexes repeat across kinds.
            if (variable.kind != DimKind::kText || variable.index != text) continue;
            QelItem value{};
            // The type is checked before the string member is used, since any other type would
            // leave no valid pointer there.
            const bool read =
                qel_getvar(variable.name, &value) == RTNORM && value.type == RV_STRING;
            vars->texts[text] = read && value.value.string != nullptr ? value.value.string : "";
        }
    }
    limit_alternate_decimals(vars);
}

void dstyle_load_list(DimStyleVars* vars, const QelItem* list) {
    // Variables the list does not mention keep their earlier values, so the caller decides what
    // they start from.
    for (const QelItem* item = list; item != nullptr; item = item->next) {
        if (item->type == 0 || item->type == 2 || item->type == 70) continue;
        const DimVariable* variable = variable_of_group(item->type);
        // Tested before the general branch because 340 is in the table as a text, and store_value
        // would take the entity name for a string pointer.
        if (item->type == kTextStyleGroup) {
            vars->texts[kDimTxsty] = text_style_name(item->value.name);
        } else if (variable != nullptr) {
            store_value(vars, *variable, *item);
        } else if (item->type < 5000) {
            qel_apperror(tvr_text(kTvrDimStyleModule, kUnknownGroup));
        }
    }
    limit_alternate_decimals(vars);
}

int dstyle_load_style(DimStyleVars* vars, const char* name) {
    QelItem* record = qel_tablefind("DIMSTYLE", name, 0);
    // With no such record the caller's values stay untouched.
    if (record == nullptr) return 0;
    dstyle_load_list(vars, record);
    qel_freelist(record);
    return 1;
}

void dstyle_store_vars(const DimStyleVars& vars, int in_dim_mode) {
    // Numbers go first, integers before reals, and need no command; only the texts below depend on
    // in_dim_mode.
    for (DimKind kind : {DimKind::kInteger, DimKind::kReal}) {
        for (const DimVariable* variable : alphabetical(kind)) set_variable(*variable, vars);
    }
    for (int text : {kDimBlk, kDimBlk1, kDimBlk2, kDimPost, kDimApost, kDimTxsty}) {
        for (const DimVariable& variable : kDimVariables) {
            if (variable.kind != DimKind::kText || variable.index != text) continue;
            const std::string word = std::string("_") + variable.name;
            const std::string& value = vars.texts[text];
            // DIM1 takes a single dimensioning command and then ends, so it is started anew for
            // each text; inside DIM the variable name can be given directly.
            if (!in_dim_mode) qel_command(RV_STRING, "._DIM1", 0);
            // The underscore makes the host accept the English name in any language version, and
            // "." clears a text where an empty answer would not.
            qel_command(RV_STRING, word.c_str(), RV_STRING, value.empty() ? "." : value.c_str(), 0);
        }
    }
}

int dstyle_vars_differ(const DimStyleVars& a, const DimStyleVars& b) {
    for (int i = 0; i < kDimIntegerCount; ++i) {
        if (a.integers[i] != b.integers[i]) return 1;
    }
    for (int i = 0; i < kDimRealCount; ++i) {
        // Reals are compared by tvr_reals_equal instead of ==, while integers and texts must match
        // exactly; texts that differ only in case count as different.
        if (!tvr_reals_equal(a.reals[i], b.reals[i])) return 1;
    }
    for (int i = 0; i < kDimTextCount; ++i) {
        if (a.texts[i] != b.texts[i]) return 1;
    }
    return 0;
}

int dstyle_dim_mode() {
    QelItem value{};
    // A CMDNAMES that cannot be read counts as no command running, the same as an empty one.
    if (qel_getvar("CMDNAMES", &value) != RTNORM || value.type != RV_STRING ||
        value.value.string == nullptr || value.value.string[0] == 0) {
        return 0;
    }
    std::string names = value.value.string;
    // CMDNAMES joins nested transparent commands with an apostrophe, so "DIM'ZOOM" is cut to "DIM"
    // and only the outermost command is judged. Without an apostrophe, find returns npos and the
    // whole text stays.
    names = names.substr(0, names.find('\''));
    // The whole name has to match, so "DIM1" is another command and gives -1.
    return tvr_compare_nocase(names.c_str(), "DIM") == 0 ? 1 : -1;
}
