// Placeholder of the statistics list until the statistics are built: items are not kept.
#include "render/pipeline/stats_items.h"

void stats_add_item(const char*, int, const char*, ...) {}
