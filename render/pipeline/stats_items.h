// The statistics list's text items, as the rendering records them: a label, a sort key and a
// printf-style value. The statistics' own issue replaces the placeholder, which drops them.
#pragma once

inline constexpr int kStatsImageKey = 5;  // beside the image's size

void stats_add_item(const char* label, int key, const char* format, ...);
