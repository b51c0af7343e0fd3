// The statistics text and its box.
#include "dldriver/dl_statistics.h"

#include <cstdio>

#include "dldriver/dl_driver.h"
#include "dldriver/dl_viewport.h"
#include "platform/message_box.h"

// Builds the report in one pass over the driver's viewport slots, adding a line for each real
// viewport while summing the totals, and DL_Show_Statistics puts the result in a message box.
std::string DL_Statistics_Text(DL_Driver& driver) {
    std::string text;
    // The totals line is the longest: 59 fixed characters, two numbers of ten digits and the
    // ending zero fill exactly 80 bytes.
    char line[80];
    int listed = 0;
    int total = 0;
    const DL_Viewport* placeholder =
        driver.graphics != nullptr ? driver.graphics->null_viewport() : nullptr;
    for (const DL_Viewport* v : driver.viewports) {
        // Skipped slots do not advance the numbering: if only slots 1 and 5 hold real viewports,
        // they are listed as 0 and 1.
        if (v == nullptr || v == placeholder) continue;
        const int count = v->count_in_list(0);
        std::snprintf(line, sizeof line, "Viewport %d: \t%d long-term drawables\n", listed, count);
        text += line;
        ++listed;
        total += count;
    }
    std::snprintf(line, sizeof line,
                  "\nTotal number of viewports: \t%d\nTotal number of drawables: \t%d\n", listed,
                  total);
    return text + line;
}

int DL_Show_Statistics(DL_Driver& driver, platform::WindowHandle owner) {
    return platform::message_box(owner, DL_Statistics_Text(driver), "Skarv Driver Statistics",
                                 platform::box_type::kOk | platform::box_type::kIconInformation);
}
