// The LAYER command's state options on a layer record: off and on (the sign of its colour),
// freeze and thaw (bit 1 of its flags).
#pragma once

#include <string>

#include "standins/host/model/tables.h"

namespace quillhost::model {

// Carries out option `option` ("OFF", "ON", "FREEZE", "THAW", upper-case, without "_") on the
// layer `name`. The current layer `current` cannot be frozen. False for another option, an
// unknown layer or a refused freeze.
bool switch_layer_state(Tables& tables, const std::string& option, const std::string& name,
                        const std::string& current);

}  // namespace quillhost::model
