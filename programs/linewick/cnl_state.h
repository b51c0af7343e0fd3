// The program's state: the registered application, the view box, the construction layers and
// linetype, and the command-echo bracket's saved values. One instance lives for the process;
// the set-up at every load resets it.
#pragma once

#include <string>
#include <vector>

#include "hostlink/qel.h"

// The world box of the area the user looks at: construction lines end on its border.
struct CnlViewBox {
    double max[3] = {0, 0, 0};
    double min[3] = {0, 0, 0};
};

struct CnlState {
    std::string application = "DAZ_ERE";
    CnlViewBox view_box;
    // Layer names are held whole: a name cut short would name another layer.
    std::string current_layer = "CN_0";
    std::string default_layer = "CN_0";
    int layer_colour = 1;
    std::string linetype = "CONTINUOUS";
    // The CMDECHO values saved by the open echo-off brackets, innermost last.
    std::vector<QelItem> saved_echo;
};

CnlState& cnl_state();
