// Dialog tables by module, behind one lock: registrations come and go as libraries load.
#include "platform/dialog_resources.h"

#include <string>

#include "platform/case_blind.h"
#include "platform/draw/device_context.h"
#include "platform/draw/text.h"
#include "platform/module_tables.h"
#include "platform/os_failure.h"

namespace platform {
namespace {

// A nonzero number decides alone and the name is then ignored. Otherwise a template without a name
// is passed over, so number 0 with an empty name finds nothing.
bool names(const DialogResource& resource, DialogName which) {
    if (which.number != 0) return resource.number == which.number;
    return !resource.name.empty() && equal_case_blind(resource.name, which.name);
}

}  // namespace

template <>
detail::ModuleTables<DialogResource>& detail::tables_of<DialogResource>() {
    // Being local to the function, the table is built at the first call, so registrations run by
    // static initialisers of other source files find it ready in whatever order they run.
    static detail::ModuleTables<DialogResource> tables;
    return tables;
}

const DialogResource* find_dialog_resource(ModuleHandle module, DialogName which) {
    const DialogResource* found = detail::tables_of<DialogResource>().find(
        module, [which](const DialogResource& resource) { return names(resource, which); });
    if (found != nullptr) return found;
    const std::string named =
        which.number != 0 ? std::to_string(which.number) : std::string(which.name);
    detail::record_failure("DialogBox", named, Win32Error::kResourceNameNotFound,
                           "no such dialog template in the module");
    return nullptr;
}

// Without a screen context or its metrics the 6 x 10 cell stands. With that cell, units {10, 60,
// 40, 14} give left 60 / 4 = 15, top 600 / 8 = 75, width 60 and height 140 / 8 = 17, so {15, 75,
// 75, 92}.
Rect map_dialog_rect(DialogUnitsRect units) {
    std::int32_t cell_width = 6;
    std::int32_t cell_height = 10;
    if (auto screen = get_dc(0)) {
        if (auto metrics = text_metrics(*screen)) {
            cell_width = metrics->average_char_width;
            cell_height = metrics->height;
        }
        release_dc(0, *screen);
    }
    const std::int32_t left = units.x * cell_width / 4;
    const std::int32_t top = units.y * cell_height / 8;
    // Width and height are rounded down apart from the position, so items of equal units get equal
    // pixel sizes wherever they stand.
    return {left, top, left + units.cx * cell_width / 4, top + units.cy * cell_height / 8};
}

}  // namespace platform
