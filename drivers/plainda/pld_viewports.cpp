// The library's list of viewport records. Every entry of a driver comes on the host's one
// user-interface thread, so the list takes no lock.
#include "drivers/plainda/pld_viewports.h"

#include <algorithm>
#include <list>

namespace plainda {
namespace {

std::list<PldViewport>& viewports() {
    static std::list<PldViewport> records;
    return records;
}

}  // namespace

PldViewport* pld_find_viewport(const PldContext* context, int number) {
    for (PldViewport& record : viewports()) {
        if (record.context == context && record.number == number) return &record;
    }
    return nullptr;
}

PldViewport& pld_find_or_add_viewport(const PldContext* context, int number) {
    if (PldViewport* record = pld_find_viewport(context, number)) return *record;
    return viewports().emplace_back(PldViewport{context, static_cast<std::int16_t>(number), {}});
}

void pld_remove_viewport(const PldContext* context, int number) {
    viewports().remove_if([&](const PldViewport& record) {
        return record.context == context && record.number == number;
    });
}

void pld_remove_viewports_of(const PldContext* context) {
    viewports().remove_if([&](const PldViewport& record) { return record.context == context; });
}

}  // namespace plainda
