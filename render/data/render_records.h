// The render records of the drawing: references of the empty block "LUC_RENDER" on layer
// "UMBREL" whose colour number is the record kind and whose extended data of "LUC_RENDER" holds
// the values as a flat item list. Counting from the -3 item: 1 the application, 2 "{", 3 the
// record's version, 4 the kind name, 5 onward the values, the last item "}".
#pragma once

#include <cstdint>
#include <string>

#include "render/data/rdata.h"
#include "render/frame/rnd.h"

enum RenderRecordKind {
    kRecordPreferences = 1,
    kRecordScene = 2,
    kRecordFullOptions = 3,
    kRecordQuickOptions = 4,
    kRecordScanlineOptions = 5,
    kRecordRaytraceOptions = 6,
    kRecordFileOptions = 7,
    kRecordFogOptions = 8,
    kRecordBackgroundOptions = 9,
};

inline constexpr int kPreferenceVersion = 6;
inline constexpr int kRecordValueItem = 5;  // the first value after the header

// One item value as read or written, by the item's group code.
struct PrefValue {
    int code = 0;  // 1000 text, 1010 point, 1040 real, 1070 short
    std::string text;
    double point[3] = {0.0, 0.0, 0.0};
    double real = 0.0;
    std::int16_t int16 = 0;
};

PrefValue pref_short_value(int value);
PrefValue pref_real_value(double value);

// The kind name of a record kind 1 or 3..9; null for another.
const char* rrec_kind_name(int kind);
// The record list of `kind` with its default values (items -3 onward); null for kind 2.
QelItem* rrec_default_items(int kind);

// The records of `kind` selected from the whole drawing into `set`. Kind 2 selects every scene.
// Other kinds keep the last member whose kind name matches and erase the others (duplicates and
// strays); RTFAULT, with every member erased, when none matches; the selection status when
// nothing was selected. `entity` names the kept record.
int rrec_select(int kind, HostName* entity, HostName* set);

// The data list (with its "LUC_RENDER" data) of the preference record, or of the option record
// of renderer kind 30, 40, 50 or 60: RTNORM or RTFAULT. An erased record is restored.
int pref_find(QelItem** list);
int pref_find_opt(int renderer, QelItem** list);

// Item `item` of a data list read into or written from `value`: RTNORM, or RTFAULT past the
// record's end or for an item of another group. Item 5 reads at most 30.
QelItem* rrec_item(QelItem* list, int item);  // null past the list's end
int xd_item_rw(QelItem* list, int item, PrefValue* value, bool write);
int pref_get(int item, PrefValue* value);
int pref_set(int item, const PrefValue& value);

// Makes or upgrades the records of the drawing and applies their values: 1 when the preference
// record existed, 0 when it was made now.
int rrec_create_defaults();

// The index of `word` in the blank-separated keyword list (a localised part and an English part
// after "_"; a word beginning with "_" is matched against the English part), or `count`.
int kw_index(const char* keywords, const char* word, int count);
