// Layer states: a layer that is off keeps its colour negated; a frozen one has flag bit 1.
#include "standins/host/model/layer_states.h"

#include <cstdlib>

#include "platform/case_blind.h"

namespace quillhost::model {

// Looks up one layer, changes the sign of its colour or its freeze bit in a copy of its data, and
// stores the copy only when the option went through, so a refusal leaves the table as it was.
bool switch_layer_state(Tables& tables, const std::string& option, const std::string& name,
                        const std::string& current) {
    const TableRecord* layer = tables.find("LAYER", name);
    if (!layer) return false;
    GroupList data = layer->data;
    Group* colour = find_group(data, 62);
    const auto colour_number = colour ? as_integer(colour->value) : std::nullopt;
    Group* flags = find_group(data, 70);
    if (!flags) {
        data.push_back({70, std::int32_t{0}});
        flags = &data.back();
        // The push_back may have moved the groups, so the colour pointer taken before it has to be
        // looked up again.
        colour = find_group(data, 62);
    }
    const std::int32_t flag_bits = as_integer(flags->value).value_or(0);
    if (option == "OFF" || option == "ON") {
        if (!colour || !colour_number) return false;
        // Taking the magnitude first makes a repeat change nothing: OFF turns 7 into -7 and leaves
        // -7 alone.
        const std::int32_t magnitude = std::abs(*colour_number);
        colour->value = option == "OFF" ? -magnitude : magnitude;
    } else if (option == "FREEZE") {
        if (platform::equal_case_blind(name, current)) return false;
        flags->value = flag_bits | 1;
    } else if (option == "THAW") {
        flags->value = flag_bits & ~1;
    } else {
        return false;
    }
    tables.put("LAYER", std::move(data));
    return true;
}

}  // namespace quillhost::model
