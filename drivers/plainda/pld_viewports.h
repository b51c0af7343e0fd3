// PldViewport: the plain driver's viewport records, {context, number, rectangle}, in one list
// shared by every context of the library. A record is found by (context, number) and appended
// at the end when missing; a context's records go with it.
#pragma once

#include <cstdint>

#include "drivers/common/gdi_driver.h"

namespace plainda {

class PldContext;

struct PldViewport {
    const PldContext* context = nullptr;
    std::int16_t number = 0;
    drivers::GdiViewportRect rect;  // screen pixels, y up; all zero when just made
};

// The record of (context, number), or null.
PldViewport* pld_find_viewport(const PldContext* context, int number);
// The record of (context, number), made empty at the end of the list when missing.
PldViewport& pld_find_or_add_viewport(const PldContext* context, int number);
// Removes the record of (context, number), when there is one.
void pld_remove_viewport(const PldContext* context, int number);
// Removes every record of `context`.
void pld_remove_viewports_of(const PldContext* context);

}  // namespace plainda
