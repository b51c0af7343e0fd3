// The statistics list: sorted insertion, timers, text items, and the texts of items.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "render/pipeline/stats.h"

namespace {

// Keeps the statistics as a linked list sorted by key, holding timers and text items, and turns
// items into printable lines. Each item has its own copies of its label and text, which
// stats_free_list releases with it. A timer runs from its start or resume to a stop, which adds
// the elapsed time to its total. The list head is passed in by the caller, while the counters and
// the current timers live in the one shared state.
constexpr std::size_t kItemTextSize = 256;

StatsItem* new_item(StatsItem** list, const char* label, int key, std::int32_t kind) {
    auto* item = static_cast<StatsItem*>(rnd_alloc(sizeof(StatsItem)));
    *item = StatsItem{rnd_strdup(label != nullptr ? label : ""), kind, 0, 0.0, nullptr, key, nullptr};
    // Walking the links rather than the items lets an insertion at the head work like any other.
    // Into keys 1, 4, 9, a new 4 goes in just before the 9.
    StatsItem** at = list;
    while (*at != nullptr && (*at)->key <= key) at = &(*at)->next;
    item->next = *at;
    *at = item;
    return item;
}

// "0" before a number below 10 that follows another.
const char* lead(long value) {
    return value < 10 ? "0" : "";
}

}  // namespace

StatsState& stats_state() {
    static StatsState state;
    return state;
}

StatsItem* stats_add_timer(StatsItem** list, const char* label, int key) {
    StatsItem* item = new_item(list, label, key, kStatsTimed);
    item->started = std::time(nullptr);
    return item;
}

StatsItem* stats_resume_timer(StatsItem** list, StatsItem* item, const char* label, int key) {
    if (item == nullptr) return stats_add_timer(list, label, key);
    // Only the start moves. The accumulated seconds stay, so the pause since the last stop is not
    // counted.
    item->started = std::time(nullptr);
    return item;
}

double stats_stop_timer(StatsItem* item) {
    if (item == nullptr) return 0.0;
    // The start is left as it was, so each stop needs a resume before the next one, or the same
    // span is added again.
    item->seconds += std::difftime(std::time(nullptr), item->started);
    return item->seconds;
}

StatsItem* stats_add_item(StatsItem** list, const char* label, int key, const char* format, ...) {
    char text[kItemTextSize] = "";
    if (format != nullptr) {
        va_list arguments;
        va_start(arguments, format);
        // Text beyond 255 characters is cut off.
        std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
    }
    StatsItem* item = new_item(list, label, key, kStatsText);
    item->text = rnd_strdup(text);
    return item;
}

void stats_free_list(StatsItem** list) {
    while (*list != nullptr) {
        // The link is read before its item is freed.
        StatsItem* next = (*list)->next;
        rnd_free((*list)->label);
        rnd_free((*list)->text);
        rnd_free(*list);
        *list = next;
    }
}

void stats_timer_start() {
    stats_state().render_start = std::time(nullptr);
}

void stats_set_total() {
    StatsState& state = stats_state();
    state.total_seconds = state.overall != nullptr ? static_cast<long>(state.overall->seconds) : 0;
}

void stats_reset() {
    StatsState& state = stats_state();
    // The items must be freed before the assignment clears the head. The assignment also drops the
    // overall and phase pointers, which could otherwise outlive their items.
    stats_free_list(&state.items);
    state = StatsState{};
}

void stats_duration_text(double seconds, char* text, std::size_t size) {
    const auto whole = static_cast<long>(seconds);
    // 93784 seconds split into 1 day, 2 hours, 3 minutes and 4 seconds. The fraction of a second
    // has already been dropped.
    const long days = whole / 86400, hours = whole / 3600 % 24, minutes = whole / 60 % 60,
               rest = whole % 60;
    // The largest unit that is not zero picks the message. The arguments must match that message's
    // placeholders in order and type, with a lead string before each number but the first.
    if (days > 0) {
        std::snprintf(text, size, rnd_message(92, 68), days, lead(hours), hours, lead(minutes),
                      minutes, lead(rest), rest);
    } else if (hours > 0) {
        std::snprintf(text, size, rnd_message(92, 70), hours, lead(minutes), minutes, lead(rest), rest);
    } else if (minutes > 0) {
        std::snprintf(text, size, rnd_message(92, 71), minutes, lead(rest), rest);
    } else {
        std::snprintf(text, size, rnd_message(92, 72), rest);
    }
}

void stats_item_text(const StatsItem* item, bool for_dialog, char* text, std::size_t size) {
    char value[kItemTextSize] = "";
    if (item->kind == kStatsTimed) {
        stats_duration_text(item->seconds, value, sizeof value);
    } else if (item->text != nullptr) {
        std::snprintf(value, sizeof value, "%s", item->text);
    }
    std::snprintf(text, size, for_dialog ? "%s\t%s" : "%-25s%s", item->label, value);
}
