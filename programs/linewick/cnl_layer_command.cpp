// The construction-layer command, its chooser and its two prompts.
#include "programs/linewick/cnl_layer_command.h"

#include <cstring>
#include <vector>

#include "hostlink/apu.h"
#include "hostlink/qel.h"
#include "programs/linewick/cnl_entities.h"
#include "programs/linewick/cnl_layers.h"
#include "programs/linewick/cnl_messages.h"
#include "programs/linewick/cnl_state.h"

namespace {

constexpr const char* kConstructionPrefix = "CN_";

void highlight_all(const std::vector<CnlEntityName>& entities, int mode) {
    for (const CnlEntityName& entity : entities) qel_redraw(entity.data(), mode);
}

// Offers one layer: the user's answer of cnl_ask_yes_no; the layer hidden again unless it was
// visible before or was accepted.
int offer_layer(const std::string& layer, int mode) {
    std::vector<CnlEntityName> entities;
    cnl_collect_construction(layer, cnl_state().application, entities);
    const bool was_visible = cnl_layer_visible(layer) == 1;
    if (!was_visible) cnl_layer_switch(layer, kCnlLayerShow);
    highlight_all(entities, kCnlHighlight);
    const bool holding = mode == kCnlScanHolding;
    cnl_print(kCnlModuleLayers, holding ? 3 : 1, layer.c_str());
    cnl_print(kCnlModuleLayers, holding ? 4 : 2);
    const int answer = cnl_ask_yes_no(true);
    highlight_all(entities, kCnlUnhighlight);
    if (answer != 1 && !was_visible) cnl_layer_switch(layer, kCnlLayerHide);
    return answer;
}

// The name branch: the named layer, else the chooser over the layers holding construction
// entities and then the empty ones.
void choose_by_name() {
    CnlState& state = cnl_state();
    std::string name;
    const int given = cnl_ask_layer_name(cnl_command_text(87), name);
    if (given == 1 && cnl_layer_exists(name)) {
        state.current_layer = name;
        if (!cnl_layer_visible(name)) cnl_layer_switch(name, kCnlLayerShow);
    } else if (given == 1) {
        cnl_print(kCnlModuleCommands, 88, name.c_str());
        qel_retquiet();
    } else if (!cnl_choose_layer(kCnlScanHolding) && !cnl_choose_layer(kCnlScanEmpty)) {
        cnl_say(89);
        qel_retquiet();
    }
}

// The current-layer branch: reports the current construction layer, or falls back to the
// default one when it is gone.
void report_current() {
    CnlState& state = cnl_state();
    if (cnl_layer_exists(state.current_layer)) {
        cnl_print(kCnlModuleCommands, 86, state.current_layer.c_str());
        qel_retquiet();
        return;
    }
    cnl_print(kCnlModuleCommands, 84, state.current_layer.c_str());
    cnl_print(kCnlModuleCommands, 85, state.default_layer.c_str());
    state.current_layer = state.default_layer;
    qel_retquiet();
    if (!cnl_layer_visible(state.current_layer)) {
        cnl_layer_switch(state.current_layer, kCnlLayerShow);
    }
}

// The new-layer branch: a layer of the construction colour and linetype, made current once
// the host has made it. A name the host does not take is refused by the host's own answer.
void make_new_layer() {
    CnlState& state = cnl_state();
    cnl_print(kCnlModuleCommands, 90, state.current_layer.c_str());
    std::string name;
    if (cnl_ask_layer_name(nullptr, name) == 1) {
        if (cnl_layer_exists(name)) {
            cnl_print(kCnlModuleCommands, 91, name.c_str());
        } else {
            cnl_make_layer(name, state.layer_colour, state.linetype);
            if (cnl_layer_exists(name)) state.current_layer = name;
        }
    }
    qel_retquiet();
}

}  // namespace

int cnl_choose_layer(int mode) {
    std::vector<std::string> names;
    cnl_scan_layers(kConstructionPrefix, mode, names);
    for (const std::string& layer : names) {
        if (layer == cnl_state().current_layer) continue;
        const int answer = offer_layer(layer, mode);
        if (answer == 1) cnl_state().current_layer = layer;
        if (answer != 0) return 1;
    }
    return 0;
}

int cnl_ask_yes_no(bool enter_means_yes) {
    apu_ask_options(0, cnl_text(kCnlModuleLayers, 9));
    char answer[133] = {};
    const int asked = apu_ask_keyword(nullptr, answer, sizeof answer);
    if (asked == RTCANCEL) {
        qel_retquiet();
        return -1;
    }
    if (asked == RTEMPTY) {
        qel_retquiet();
        return enter_means_yes ? 1 : 0;
    }
    if (asked != RTNORM) return -1;
    qel_retquiet();
    if (std::strcmp(answer, cnl_text(kCnlModuleLayers, 10)) == 0) return 1;
    if (std::strcmp(answer, cnl_text(kCnlModuleLayers, 11)) == 0) return 0;
    return -1;
}

int cnl_ask_layer_name(const char* prompt, std::string& name) {
    char input[133] = {};
    if (apu_ask_string(0, prompt, input, sizeof input) != RTNORM) return -1;
    apu_upcase(input);
    const bool prefixed = std::strncmp(input, kConstructionPrefix, 3) == 0;
    name = prefixed ? input : std::string(kConstructionPrefix) + input;
    return input[0] != '\0' ? 1 : 0;
}

int cnl_cnlayer() {
    apu_ask_options(0, cnl_command_text(79));
    char answer[133] = {};
    const int asked = apu_ask_keyword(cnl_command_text(80), answer, sizeof answer);
    if (asked == RTCANCEL) {
        qel_retquiet();
        return 1;
    }
    if (asked == RTEMPTY) {
        qel_retquiet();
        report_current();
        return 1;
    }
    if (asked != RTNORM) return 1;
    if (std::strcmp(answer, cnl_command_text(81)) == 0) {
        choose_by_name();
    } else if (std::strcmp(answer, cnl_command_text(82)) == 0) {
        make_new_layer();
    } else if (std::strcmp(answer, cnl_command_text(83)) == 0) {
        report_current();
    } else {
        qel_retquiet();
    }
    return 1;
}
