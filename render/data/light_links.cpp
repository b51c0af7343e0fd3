// A light's link to entities: the handles after the last 1002 group of its data list.
#include "render/data/light_scene_forms.h"

namespace {

// Scans the whole list instead of stopping at the first 1002, because closing a group also takes a
// 1002: in 1002 "{", values, 1002 "}", 1005 handle, it must return the "}". Reading, cutting and
// rewriting the link all start from this item; null means the list has no 1002.
const QelItem* last_marker(const QelItem* data) {
    const QelItem* marker = nullptr;
    for (; data != nullptr; data = data->next) {
        if (data->type == 1002) marker = data;
    }
    return marker;
}

}  // namespace

void ss_from_handles(const QelItem* data, HostName* set) {
    set[0] = set[1] = 0;
    const QelItem* marker = last_marker(data);
    if (marker == nullptr) return;
    bool made = false;
    for (const QelItem* item = marker->next; item != nullptr; item = item->next) {
        HostName entity[2] = {};
        if (item->type != 1005 || qel_handletoentity(item->value.string, entity) != RTNORM) continue;
        HostName result[2] = {};
        // The first successful add passes null to start a new set and later ones extend it. Since
        // `made` turns true only on success, a failed first add leaves the next handle to start
        // the set.
        if (qel_ssadd(entity, made ? set : nullptr, result) == RTNORM) {
            set[0] = result[0];
            set[1] = result[1];
            made = true;
        }
    }
}

QelItem* xd_cut_after_marker(QelItem* data) {
    auto* marker = const_cast<QelItem*>(last_marker(data));
    // Without a marker nothing is freed, and new handles go after the last item.
    if (marker == nullptr) return rb_last(data);
    qel_freelist(marker->next);
    marker->next = nullptr;
    return marker;
}

QelItem* xd_set_handles_from_ss(QelItem* data, const HostName* set) {
    QelItem* last = xd_cut_after_marker(data);
    std::int32_t count = 0;
    // The old handles are already gone here, so a null set unlinks the light from its entities.
    if (set == nullptr || qel_sscount(set, &count) != RTNORM) return last;
    for (std::int32_t index = 0; index < count; ++index) {
        HostName entity[2] = {};
        if (qel_ssentity(set, index, entity) != RTNORM) continue;
        QelItem* data_of = qel_entget(entity);
        const QelItem* handle = data_of != nullptr ? gtval(5, data_of) : nullptr;
        if (handle != nullptr) {
            last->next = qel_buildlist(1005, handle->value.string, RTEMPTY);
            last = last->next;
        }
        qel_freelist(data_of);
    }
    return last;
}
