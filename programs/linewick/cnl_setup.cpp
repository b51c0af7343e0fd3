// The load-time set-up and the commands' precondition.
#include "programs/linewick/cnl_setup.h"

#include "hostlink/qel.h"
#include "msgfile/xmf.h"
#include "programs/linewick/cnl_echo.h"
#include "programs/linewick/cnl_layers.h"
#include "programs/linewick/cnl_messages.h"
#include "programs/linewick/cnl_state.h"
#include "programs/linewick/cnl_view.h"

namespace {

// Prepares the drawing for construction work, in full at set-up and lightly before a command. The
// full pass resets the shared state, picks a linetype and creates or styles the default layer
// inside one undo group with the echo off. The light pass refuses a wrong UCS or view, then
// repairs what has gone missing. A layer fallback is kept in cnl_state(), so it holds for later
// calls.
const char* program_text(int number) {
    return cnl_text(kCnlModuleProgram, number);
}

// The construction linetype: already loaded, else loaded from "qmrk.lin" or
// "support/qmrk.lin"; "CONTINUOUS" with messages 29:9 and 29:10 when none is found.
std::string construction_linetype() {
    // Texts 3, 5 and 7 are searched for and the text after each is returned; a file is loaded only
    // when the linetype is not there yet.
    if (cnl_linetype_exists(program_text(3))) return program_text(4);
    if (cnl_load_linetype("qmrk.lin", program_text(5))) return program_text(6);
    if (cnl_load_linetype("support/qmrk.lin", program_text(7))) return program_text(8);
    cnl_print(kCnlModuleProgram, 9);
    cnl_print(kCnlModuleProgram, 10);
    return "CONTINUOUS";
}

}  // namespace

void cnl_setup() {
    CnlState& state = cnl_state();
    state.application = "DAZ_ERE";
    state.default_layer = "CN_0";
    state.current_layer = state.default_layer;
    state.linetype = "CONTINUOUS";
    state.layer_colour = 1;

    cnl_register_app(state.application);
    cnl_update_view_box();
    cnl_echo_off();
    state.linetype = construction_linetype();
    qel_command(RV_STRING, "_.UNDO", RV_STRING, "_GROUP", 0);
    // These pointers look into the state's strings, so they are taken after the linetype is
    // chosen, and neither string may be assigned while a command below still uses them.
    const char* layer = state.current_layer.c_str();
    const char* linetype = state.linetype.c_str();
    switch (cnl_check_layer_use(state.current_layer, state.application)) {
        case kCnlLayerMissing:
            qel_command(RV_STRING, "_.LAYER", RV_STRING, "_NEW", RV_STRING, layer, RV_STRING,
                        "_COLOR", RV_SHORT, state.layer_colour, RV_STRING, layer, RV_STRING,
                        "_LTYPE", RV_STRING, linetype, RV_STRING, layer, RV_STRING, "", 0);
            break;
        case kCnlLayerEmpty:
            qel_command(RV_STRING, "_.LAYER", RV_STRING, "_COLOR", RV_SHORT, state.layer_colour,
                        RV_STRING, layer, RV_STRING, "_LTYPE", RV_STRING, linetype, RV_STRING,
                        layer, RV_STRING, "", 0);
            break;
        case kCnlLayerForeign:
            cnl_print(kCnlModuleProgram, 11, state.default_layer.c_str());
            cnl_print(kCnlModuleProgram, 12);
            // The undo group and the echo are closed before the program leaves.
            qel_command(RV_STRING, "_.UNDO", RV_STRING, "_END", 0);
            cnl_echo_restore();
            xmf_close();
            qel_exit(1);
        default:
            break;
    }
    qel_command(RV_STRING, "_.UNDO", RV_STRING, "_END", 0);
    // Set after the group is closed, so that UNDO Back stops here and leaves the set-up's layer in
    // place.
    qel_command(RV_STRING, "_.UNDO", RV_STRING, "_MARK", 0);
    cnl_echo_restore();
}

int cnl_check_ready() {
    CnlState& state = cnl_state();
    // Both refusals come before any repair, so a command turned away leaves layers and state as
    // they were.
    if (!cnl_is_world_plane_ucs()) {
        cnl_print(kCnlModuleLayers, 21);
        qel_retquiet();
        return 0;
    }
    if (!cnl_is_plan_view()) {
        cnl_print(kCnlModuleLayers, 22);
        qel_retquiet();
        return 0;
    }
    if (!cnl_app_registered(state.application)) cnl_register_app(state.application);
    // Must precede the fallback below, which switches to this layer without looking for it again.
    if (!cnl_layer_exists(state.default_layer)) {
        cnl_make_layer(state.default_layer, 1, cnl_text(kCnlModuleLayers, 23));
    }
    if (cnl_layer_exists(state.current_layer)) {
        if (!cnl_layer_visible(state.current_layer)) {
            cnl_layer_switch(state.current_layer, kCnlLayerShow);
            cnl_print(kCnlModuleLayers, 26, state.current_layer.c_str());
        }
        return 1;
    }
    // Both messages go out before the assignment: with CN_5 gone and CN_0 as default, 24 must
    // still name CN_5.
    cnl_print(kCnlModuleLayers, 24, state.current_layer.c_str());
    cnl_print(kCnlModuleLayers, 25, state.default_layer.c_str());
    state.current_layer = state.default_layer;
    if (!cnl_layer_visible(state.current_layer)) {
        cnl_layer_switch(state.current_layer, kCnlLayerShow);
    }
    qel_retquiet();
    return 1;
}
