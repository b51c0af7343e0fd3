// Construction layers, the construction linetype and the registered application.
#include "programs/linewick/cnl_layers.h"

#include "programs/linewick/cnl_state.h"

#include "hostlink/apu.h"
#include "hostlink/apu_support.h"
#include "hostlink/qel.h"
#include "programs/linewick/cnl_echo.h"
#include "programs/linewick/cnl_entities.h"
#include "programs/linewick/cnl_messages.h"

namespace {

// A table record's data list, released at the end of its scope.
apu::OwnedList table_record(const char* table, const std::string& name) {
    // Answers questions about layers, linetypes and the registered application from the host's
    // tables, and changes them through host commands. What a layer holds is worked out from its
    // entities: cnl_select_layer gathers them, cnl_collect_construction keeps those with the
    // application's extended data, and the use check, the emptiness test and the scan build on
    // that. A new layer is created before it is styled, because the colour and linetype options
    // need a layer that exists.
    return apu::OwnedList(qel_tablefind(table, name.c_str(), 0));
}

// On failure value is left alone, so a caller can tell an unreadable variable from handles that
// are off.
bool handles_value(int& value) {
    QelItem handles{};
    if (qel_getvar("HANDLES", &handles) != RTNORM) return false;
    value = handles.value.int16;
    return true;
}

// On and thawed: a positive colour, and no flags but the referenced one (64).
bool record_visible(const QelItem* record) {
    const auto colour = apu::group_int(record, 62);
    const int flags = apu::group_int(record, 70).value_or(0);
    // A layer that is off has its colour number negated: 7 is on, -7 is off. Flags of 64 pass,
    // while 65, which adds the frozen bit, does not.
    return colour && *colour > 0 && (flags == 0 || flags == 64);
}

// Whether a layer of the scan qualifies by the mode's condition.
bool scan_condition(const QelItem* record, const std::string& name, int mode) {
    // Empty and holding look only at construction entities, so a layer full of ordinary lines
    // counts as empty.
    switch (mode) {
        case kCnlScanVisible:
            return record_visible(record);
        case kCnlScanEmpty:
            return cnl_layer_is_empty(name) == 1;
        case kCnlScanHolding:
            return cnl_layer_is_empty(name) == 0;
        default:
            return false;
    }
}

bool linetype_loaded_or_loadable(const std::string& linetype) {
    if (cnl_linetype_exists(linetype)) return true;
    // The second place is tried only when the first gives no linetype.
    return cnl_load_linetype("qmrk.lin", linetype) ||
           cnl_load_linetype("support/qmrk.lin", linetype);
}

}  // namespace

int cnl_register_app(const std::string& application) {
    // An application already in the table is not registered again, so repeated calls change
    // nothing here.
    if (!cnl_app_registered(application) && qel_registerapp(application.c_str()) != RTNORM) {
        cnl_print(kCnlModuleEntities, 4, application.c_str());
        return 0;
    }
    int handles = 0;
    if (!handles_value(handles)) {
        cnl_print(kCnlModuleEntities, 5);
        return 0;
    }
    if (handles != 0) return 1;
    cnl_echo_off();
    qel_command(RV_STRING, "_.HANDLES", RV_STRING, "_on", 0);
    cnl_echo_restore();
    // The command's own status is not used; reading the variable again shows whether handles
    // really came on.
    if (!handles_value(handles)) {
        cnl_print(kCnlModuleEntities, 6);
        return 0;
    }
    if (handles == 0) {
        cnl_print(kCnlModuleEntities, 7);
        return 0;
    }
    return 1;
}

// Compares the number of all entities with the number of construction entities. Of 5 entities, 5
// with extended data give kCnlLayerConstruction, 2 give kCnlLayerMixed and none gives
// kCnlLayerForeign.
int cnl_check_layer_use(const std::string& layer, const std::string& application) {
    if (!cnl_layer_exists(layer)) return kCnlLayerMissing;
    std::int32_t count = 0;
    std::int32_t set[2] = {0, 0};
    // A selection that fails leaves the count at 0, which is reported as an empty layer.
    if (cnl_select_layer(layer, set)) {
        if (qel_sscount(set, &count) != RTNORM) count = 0;
        apu_release_selection(set);
    }
    std::vector<CnlEntityName> construction;
    cnl_collect_construction(layer, application, construction);
    // Has to come before the next test, since a layer without entities has no construction
    // entities either and would be reported as foreign.
    if (count == 0) return kCnlLayerEmpty;
    if (construction.empty()) return kCnlLayerForeign;
    if (static_cast<std::int32_t>(construction.size()) == count) return kCnlLayerConstruction;
    return kCnlLayerMixed;
}

// Adds to the vector without clearing it, so a caller wanting one layer's entities starts with an
// empty one.
int cnl_collect_construction(const std::string& layer, const std::string& application,
                             std::vector<CnlEntityName>& entities) {
    std::int32_t set[2] = {0, 0};
    if (!cnl_select_layer(layer, set)) return 0;
    std::int32_t count = 0;
    if (qel_sscount(set, &count) != RTNORM) count = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        CnlEntityName entity{};
        // An entity whose name cannot be read is passed over and the rest are still collected.
        if (qel_ssentity(set, i, entity.data()) != RTNORM) continue;
        if (cnl_has_app_data(entity.data(), application)) entities.push_back(entity);
    }
    apu_release_selection(set);
    return 1;
}

bool cnl_select_layer(const std::string& layer, std::int32_t* set) {
    apu::OwnedList filter(qel_buildlist(8, layer.c_str(), 0));
    // "_X" searches the whole drawing without asking the user and also finds entities on layers
    // that are off or frozen, so hidden construction layers are counted properly.
    return filter && apu_ask_selection("_X", nullptr, nullptr, filter.get(), set) == RTNORM;
}

void cnl_scan_layers(const std::string& prefix, int mode, std::vector<std::string>& names) {
    // The first record is always layer "0": it is not examined.
    qel_freelist(qel_tablenext("LAYER", 1));
    // The host keeps the place in the table, so nothing called inside this loop may step through
    // LAYER with qel_tablenext. Each record is freed when the next one replaces it.
    for (apu::OwnedList record(qel_tablenext("LAYER", 0)); record;
         record.reset(qel_tablenext("LAYER", 0))) {
        const char* text = apu::group_string(record.get(), 2);
        const std::string name = text != nullptr ? text : "";
        if (name.compare(0, prefix.size(), prefix) == 0 &&
            scan_condition(record.get(), name, mode)) {
            names.push_back(name);
        }
    }
}

// The result of the collecting is not looked at: a selection that finds nothing leaves the vector
// empty and gives 1.
int cnl_layer_is_empty(const std::string& layer) {
    std::vector<CnlEntityName> entities;
    cnl_collect_construction(layer, cnl_state().application, entities);
    return entities.empty() ? 1 : 0;
}

// A layer that is off or frozen still has its record and so exists.
int cnl_layer_exists(const std::string& layer) {
    return table_record("LAYER", layer) ? 1 : 0;
}

int cnl_app_registered(const std::string& application) {
    return table_record("APPID", application) ? 1 : 0;
}

int cnl_linetype_exists(const std::string& linetype) {
    return table_record("LTYPE", linetype) ? 1 : 0;
}

// A missing layer gives 0 just as a hidden one does; cnl_layer_exists tells them apart.
int cnl_layer_visible(const std::string& layer) {
    const apu::OwnedList record = table_record("LAYER", layer);
    return record && record_visible(record.get()) ? 1 : 0;
}

// The comparison is case-sensitive, and an unreadable CLAYER gives 0.
int cnl_is_current_layer(const std::string& layer) {
    QelItem current{};
    if (qel_getvar("CLAYER", &current) != RTNORM || current.type != RV_STRING) return 0;
    return layer == current.value.string ? 1 : 0;
}

// Any operation other than kCnlLayerHide shows the layer. A missing layer is left alone, with no
// command run.
void cnl_layer_switch(const std::string& layer, int operation) {
    if (!cnl_layer_exists(layer)) {
        qel_retquiet();
        return;
    }
    const char* name = layer.c_str();
    cnl_echo_off();
    if (operation == kCnlLayerHide && cnl_is_current_layer(layer)) {
        // The current layer can only be switched off, after the host asks to confirm.
        qel_command(RV_STRING, "_.LAYER", RV_STRING, "_OFF", RV_STRING, name, RV_STRING, "_Y",
                    RV_STRING, "", 0);
    } else if (operation == kCnlLayerHide) {
        qel_command(RV_STRING, "_.LAYER", RV_STRING, "_OFF", RV_STRING, name, RV_STRING, "_FREEZE",
                    RV_STRING, name, RV_STRING, "", 0);
    } else {
        // Both options are needed, because hiding a layer that is not current sets it off and
        // frozen together.
        qel_command(RV_STRING, "_.LAYER", RV_STRING, "_THAW", RV_STRING, name, RV_STRING, "_ON",
                    RV_STRING, name, RV_STRING, "", 0);
    }
    cnl_echo_restore();
    qel_retquiet();
}

// An existing layer keeps its colour and linetype. A result of 0 does not mean the layer is
// missing: it may have existed before, or been created without its linetype, so CNLAYER asks
// cnl_layer_exists afterwards.
int cnl_make_layer(const std::string& layer, int colour, const std::string& linetype) {
    cnl_echo_off();
    int made = 0;
    if (!cnl_layer_exists(layer)) {
        qel_command(RV_STRING, "_.LAYER", RV_STRING, "_NEW", RV_STRING, layer.c_str(), RV_STRING,
                    "", 0);
        made = cnl_style_layer(colour, linetype, layer);
    }
    cnl_echo_restore();
    return made;
}

// Opens no echo bracket of its own; cnl_make_layer calls it inside its bracket. The colour is set
// first and stays even when the linetype cannot be loaded.
int cnl_style_layer(int colour, const std::string& linetype, const std::string& layer) {
    qel_command(RV_STRING, "_.LAYER", RV_STRING, "_COLOR", RV_SHORT, colour, RV_STRING,
                layer.c_str(), RV_STRING, "", 0);
    // The linetype has to be in the drawing before a layer can be given it.
    if (!linetype_loaded_or_loadable(linetype)) {
        cnl_print(kCnlModuleLayers, 42, linetype.c_str());
        cnl_print(kCnlModuleLayers, 43);
        return 0;
    }
    qel_command(RV_STRING, "_.LAYER", RV_STRING, "_LTYPE", RV_STRING, linetype.c_str(), RV_STRING,
                layer.c_str(), RV_STRING, "", 0);
    return 1;
}

int cnl_load_linetype(const char* file, const std::string& linetype) {
    char path[512] = {};
    // The command is given the full path found here, and a file that is not found ends the attempt
    // before any command runs.
    if (qel_locatefile(file, path, sizeof path) != RTNORM) return 0;
    return qel_command(RV_STRING, "_.LINETYPE", RV_STRING, "_LOAD", RV_STRING, linetype.c_str(),
                       RV_STRING, path, RV_STRING, "", 0) == RTNORM
               ? 1
               : 0;
}
