// Request slots and replies.
#include "standins/host/quillhost/request_slots.h"

#include "hostlink/qel.h"
#include "standins/host/link/slot_values.h"

namespace quillhost {

std::optional<HostValue> slot_value(const HostRequest& request, int slot) {
    // The range test comes first, so slot_type is not asked about a slot outside 0 to kSlotCount -
    // 1. An end mark at the slot counts as empty.
    if (slot < 0 || slot >= qlk::kSlotCount ||
        qlk::slot_type(request.area, slot) == qlk::kSlotEnd) {
        return std::nullopt;
    }
    const auto read = read_slot(request.area, slot, {});
    if (!read) return std::nullopt;
    return read->value;
}

std::optional<std::string> slot_text(const HostRequest& request, int slot) {
    const auto value = slot_value(request, slot);
    // No conversion takes place: a number in the slot gives nothing, just as an empty slot does.
    if (!value || value->type != RV_STRING) return std::nullopt;
    return value->text;
}

HostReply done(HostList values) {
    return {4, std::move(values)};
}

HostReply refused() {
    return {5, {}};
}

HostReply cancelled() {
    return {13, {}};
}

}  // namespace quillhost
