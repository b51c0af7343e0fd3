// LAYER's _LOCK and _UNLOCK: a locked layer has bit 4 of its group 70 set.
#include <sstream>

#include "standins/host/model/host_model.h"

namespace quillhost::model {

// Locks or unlocks the layers of a comma-separated list, editing a copy of each record and putting
// it back into the table; names that match no layer are skipped, and one match is enough for true.
bool HostModel::lock_layers(const std::string& names, bool lock) {
    constexpr std::int32_t kLocked = 4;
    bool found = false;
    std::istringstream list(names);
    for (std::string name; std::getline(list, name, ',');) {
        const TableRecord* layer = tables_.find("LAYER", name);
        if (!layer) continue;
        GroupList data = layer->data;
        Group* flags = find_group(data, 70);
        const std::int32_t old = flags ? as_integer(flags->value).value_or(0) : 0;
        // Only bit 4 changes: flags 1 lock to 5, and 5 unlock to 1.
        const std::int32_t now = lock ? (old | kLocked) : (old & ~kLocked);
        if (flags) {
            flags->value = now;
        } else {
            data.push_back({70, now});
        }
        tables_.put("LAYER", std::move(data));
        found = true;
    }
    return found;
}

}  // namespace quillhost::model
