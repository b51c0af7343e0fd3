// Render statistics: a sorted list of labelled items (timed phases and texts) that every
// rendering leaves, the 14 fixed lines of the statistics dialog, and the reports appended to a
// text file. Labels and fixed texts are messages of group 92.
#pragma once

#include <cstdint>
#include <ctime>

#include "render/frame/rnd.h"

inline constexpr std::int32_t kStatsTimed = 1;
inline constexpr std::int32_t kStatsText = 2;
inline constexpr int kStatsImageKey = 5;  // the image's size and crop window
inline constexpr int kStatsPhaseKey = 3;  // the render phases' timers
inline constexpr int kStatsLines = 14;
inline constexpr int kStatsLineSize = 60;

struct StatsItem {
    char* label;
    std::int32_t kind;    // kStatsTimed or kStatsText
    std::time_t started;  // when its timer was last started
    double seconds;       // kStatsTimed: accumulated
    char* text;           // kStatsText
    std::int32_t key;     // the sort key
    StatsItem* next;
};

struct StatsState {
    StatsItem* items = nullptr;
    StatsItem* overall = nullptr;  // the overall timer, set by the dispatcher
    StatsItem* phase = nullptr;    // the current phase's timer
    std::time_t render_start = 0;  // 0 while no rendering has started
    long total_seconds = 0;
    int renderer_kind = 0;  // 0..9, the fixed lines' kind table
    long polygons = 0;
    long triangles = 0;
    bool save = false;  // set by the dialog: the report is saved after the rendering
    char save_name[132] = {};
    char lines[kStatsLines][kStatsLineSize] = {};
};
StatsState& stats_state();

// ---- The list (stats_list.cpp) --------------------------------------------------------------

// A new item goes before the first item of a greater key, so equal keys keep their order.
StatsItem* stats_add_timer(StatsItem** list, const char* label, int key);
StatsItem* stats_resume_timer(StatsItem** list, StatsItem* item, const char* label, int key);
double stats_stop_timer(StatsItem* item);  // adds the seconds since its start: the value
// A text item formatted into 256 bytes; a null format gives an empty text.
StatsItem* stats_add_item(StatsItem** list, const char* label, int key, const char* format, ...);
void stats_free_list(StatsItem** list);
void stats_timer_start();  // the rendering's start time
void stats_set_total();    // the overall timer's whole seconds
void stats_reset();        // the list, the counters, the total, the kind and the save setting

// An item's line: the label as "%-25s" (with `for_dialog` "%s\t"), then its text or its time.
void stats_item_text(const StatsItem* item, bool for_dialog, char* text, std::size_t size);
// Seconds as days, hours, minutes and seconds, each number after the first below 10 led by 0.
void stats_duration_text(double seconds, char* text, std::size_t size);

// ---- The report (stats_report.cpp) ----------------------------------------------------------

// What the report says of the image, from the device the rendering went to.
struct StatsImage {
    int width, height;
    bool display;        // the host display
    int bits_per_pixel;  // the display's
    int depth;           // other devices: 8 palette, 24, 32
};
// Appends the settings items of a rendering; saves the list when the save flag is set.
void stats_build_report(const StatsImage& image);
void stats_lines();  // fills the fixed lines 1 to 6

// ---- Files (stats_file.cpp) -----------------------------------------------------------------

// Whether the name may be written: an optional drive, path parts of letters, digits and
// _ ^ $ ~ ! # % & - { } ( ) @ ' ` separated by "/" or "\", each a name and an optional
// extension after one ".", at most 255 characters a part and 131 in all; leading blanks skipped.
bool stats_file_name_valid(const char* name);
// Append the fixed lines or the list to the file, after a header: 1 written, 0 refused.
int stats_save_file(const char* name);
int stats_save_list(const char* name, const StatsItem* list);
// The statistics command: with a file name the fixed lines are saved there ((92,1) when they
// cannot be), else the statistics dialog runs.
int stats_command(QelItem* arguments);
// The statistics dialog (a later dialog issue's; its placeholder answers RTCANCEL).
int statsdlg_run();
