// Doubles of what the frame calls of the later folders (render/data/rdata.h,
// render/output/rout.h and the placeholders of rnd.h): each call is counted by the routine's
// name, results are scripted, and `during` runs inside every command handler, so a test can
// make a handler fail deep inside.
#pragma once

#include <functional>
#include <map>
#include <string>

struct HandlerDoubles {
    std::map<std::string, int> calls;
    int result = 5100;              // what each command handler answers
    bool preferences_known = true;  // rrec_preferences_known
    bool record_found = true;       // rrec_find
    bool display_gated = false;     // rdev_host_display_gated
    std::function<void()> during;   // run inside each command handler
};

HandlerDoubles& handler_doubles();
