// The preference items' defaults until the preference record is built.
#include "render/data/pref_items.h"

#include <map>

namespace {
std::map<int, int>& pref_values() {
    static std::map<int, int> values{{7, 1}, {8, 0}, {12, 30}};
    return values;
}
}  // namespace

int pref_short(int item) {
    const auto found = pref_values().find(item);
    return found != pref_values().end() ? found->second : 0;
}

void pref_set_short(int item, int value) {
    pref_values()[item] = value;
}
