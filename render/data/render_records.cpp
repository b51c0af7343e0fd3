// The render records' kinds, their default item lists and how a record of a kind is found.
#include "render/data/render_records.h"

#include <cstring>
#include <vector>

#include "render/data/drawing_data.h"
#include "render/output/rout.h"

namespace {

// Builds the default extended data of each kind of render record and finds the drawing's record of
// a given kind. A kind number picks a name, a version and a list of values, which
// rrec_default_items wraps in the application name and braces and turns into a chain of host
// items. Going the other way, rrec_select filters references by block and colour, keeps one whose
// stored kind name matches and erases the rest, so looking up a record can change the drawing. The
// order of the values is the record's layout: the first is item 5, and inserting one shifts the
// numbers of those after it.
constexpr const char* kRecordBlock = "LUC_RENDER";

// One default value item.
struct DefaultItem {
    // The code decides which member counts: 1070 and 1040 use the number, 1010 the point, and the
    // others the text.
    int code;
    double number;
    double point[3];
    // Borrowed, never freed here; new_item makes the copy that goes into the host's list.
    const char* text;
};
// The short travels as a double, which holds each 16-bit value exactly, and new_item casts it
// back.
DefaultItem short_item(int value) {
    return {1070, static_cast<double>(value), {}, nullptr};
}
DefaultItem real_item(double value) {
    return {1040, value, {}, nullptr};
}
DefaultItem point_item(double x, double y, double z) {
    return {1010, 0.0, {x, y, z}, nullptr};
}
DefaultItem text_item(const char* text) {
    return {1000, 0.0, {}, text};
}

// The destination of a new preference record: the current output side.
int initial_destination() {
    switch (rdev_current_side()) {
        case DeviceSide::file:
            return 40;
        case DeviceSide::hardcopy:
            return 30;
        case DeviceSide::display:
            break;
    }
    return 20;
}

// Gives 25 values, items 5 to 29. The fifth is item 9, the scene name that scene_sync_current
// reads and writes. The destination and the unit scale are asked for at the time of the call, and
// '1' is stored as its character code 49.
std::vector<DefaultItem> preference_defaults() {
    return {short_item(30),         short_item(initial_destination()),
            short_item(1),          short_item(0),
            text_item(""),          short_item(10),
            short_item(1),          short_item(30),
            real_item(host_unit_scale()), short_item(1),
            real_item(0.3),         real_item(0.7),
            real_item(0.0),         real_item(10.0),
            point_item(-1, -1, -1), real_item(0.3),
            short_item('1'),        short_item(0),
            short_item(0),          point_item(1, 1, 1),
            real_item(45.0),        short_item(1),
            short_item(0),          text_item("WCS"),
            real_item(0.0)};
}

// Shared by the full and quick options as their items 5 to 9, so a change here moves the later
// items of both.
std::vector<DefaultItem> shading_switches() {
    return {short_item(0), short_item(1), short_item(1), short_item(1), short_item(0)};
}

std::vector<DefaultItem> full_defaults() {
    std::vector<DefaultItem> items = shading_switches();
    items.insert(items.end(), {short_item(0), short_item(0), short_item(1), short_item(1),
                               real_item(0.0001), real_item(0.0001)});
    return items;
}

std::vector<DefaultItem> quick_defaults() {
    std::vector<DefaultItem> items = shading_switches();
    items.insert(items.end(), {short_item(0), short_item(1)});
    return items;
}

// Items 5 to 13 have the same places in both kinds. Ray tracing sets item 12 to 1 and adds items
// 14 and 15 at the end, which keeps the common numbering intact.
std::vector<DefaultItem> scanray_defaults(bool raytrace) {
    std::vector<DefaultItem> items = {short_item(2),   short_item(0), short_item(2),
                                      real_item(2.0),  real_item(4.0), short_item(0),
                                      short_item(1),   short_item(raytrace ? 1 : 0),
                                      real_item(0.03)};
    if (raytrace) items.insert(items.end(), {short_item(3), real_item(0.03)});
    return items;
}

std::vector<DefaultItem> file_defaults() {
    std::vector<DefaultItem> items;
    // Fourteen shorts, items 5 to 18, so 640 is item 6. Each must fit in 16 bits, as new_item
    // narrows it.
    for (int value : {5, 640, 480, 10000, 3, 32, 24, 0, 0, 0, 1, 0, 0, 0}) {
        items.push_back(short_item(value));
    }
    return items;
}

std::vector<DefaultItem> fog_defaults() {
    return {short_item(0), short_item(0), real_item(0.0), real_item(1.0),
            real_item(0.0), real_item(1.0), point_item(0.5, 0.5, 0.5)};
}

std::vector<DefaultItem> background_defaults() {
    return {short_item(0),         short_item(1),         point_item(0, 0, 0),
            point_item(1, 0, 0),   point_item(0, 1, 0),   point_item(0, 0, 1),
            real_item(0.5),        real_item(0.33),       real_item(0.0),
            text_item(""),         short_item(1),         text_item(""),
            short_item(1),         short_item(1),         real_item(1.0),
            real_item(1.0),        real_item(0.0),        real_item(0.0),
            short_item(0)};
}

// A null name marks a kind without defaults; the version cannot, since 0 is in use as a real one.
struct KindDefaults {
    const char* name;
    int version;
};
// The names are also search keys, compared as prefixes by member_matches, so no name may begin
// with another one.
KindDefaults kind_defaults(int kind) {
    switch (kind) {
        case kRecordPreferences: return {"Pref", kPreferenceVersion};
        case kRecordFullOptions: return {"Full Opt", 0};
        case kRecordQuickOptions: return {"Quick Opt", 0};
        case kRecordScanlineOptions: return {"Scanl Opt", 1};
        case kRecordRaytraceOptions: return {"Raytr Opt", 2};
        case kRecordFileOptions: return {"RFile Opt", 0};
        case kRecordFogOptions: return {"Fog Opt", 0};
        case kRecordBackgroundOptions: return {"BG Opt", 0};
        // Scenes and unknown kinds end here, which makes rrec_default_items return null.
        default: return {nullptr, 0};
    }
}

std::vector<DefaultItem> value_defaults(int kind) {
    switch (kind) {
        case kRecordPreferences: return preference_defaults();
        case kRecordFullOptions: return full_defaults();
        case kRecordQuickOptions: return quick_defaults();
        case kRecordScanlineOptions: return scanray_defaults(false);
        case kRecordRaytraceOptions: return scanray_defaults(true);
        case kRecordFileOptions: return file_defaults();
        case kRecordFogOptions: return fog_defaults();
        // Only the background kind gets here, because rrec_default_items has already turned away
        // kinds without a name.
        default: return background_defaults();
    }
}

QelItem* new_item(const DefaultItem& value) {
    QelItem* item = qel_newitem(value.code);
    if (item == nullptr) rnd_fatal("qel_newitem failed for a render record item.");
    switch (value.code) {
        case 1070: item->value.int16 = static_cast<std::int16_t>(value.number); break;
        case 1040: item->value.real = value.number; break;
        case 1010: std::memcpy(item->value.point, value.point, sizeof value.point); break;
        // Codes 1000, 1001 and 1002 all carry text. It is duplicated so that the item never points
        // at a string literal.
        default: item->value.string = rnd_strdup(value.text); break;
    }
    return item;
}

// The first 1000 item of the record's "LUC_RENDER" data.
const char* kind_name_of(const QelItem* list) {
    while (list != nullptr && list->type != -3) list = list->next;
    while (list != nullptr && list->type != 1000) list = list->next;
    // The empty string stands for missing data or a missing name, and matches none of the kind
    // names.
    return list != nullptr && list->value.string != nullptr ? list->value.string : "";
}

// Compares only as many characters as the wanted name has: "Pref" accepts a stored "Preferences",
// while "Full Opt" refuses a stored "Full".
bool member_matches(const HostName* entity, const char* name) {
    QelItem* list = qel_entgetx(entity, rnd_app_names());
    const bool matches =
        list != nullptr && std::strncmp(kind_name_of(list), name, std::strlen(name)) == 0;
    // Freed only after the comparison, since kind_name_of returns a pointer into this list.
    qel_freelist(list);
    return matches;
}

}  // namespace

PrefValue pref_short_value(int value) {
    PrefValue result;
    result.code = 1070;
    result.int16 = static_cast<std::int16_t>(value);
    return result;
}

PrefValue pref_real_value(double value) {
    PrefValue result;
    result.code = 1040;
    result.real = value;
    return result;
}

const char* rrec_kind_name(int kind) {
    return kind_defaults(kind).name;
}

// The caller owns the chain. Kind 3 gives the -3 head, four header items, eleven values and the
// closing brace: 17 items, with the values at 5 to 15.
QelItem* rrec_default_items(int kind) {
    const KindDefaults header = kind_defaults(kind);
    if (header.name == nullptr) return nullptr;
    std::vector<DefaultItem> items = {text_item(kRecordBlock), text_item("{"),
                                      short_item(header.version), text_item(header.name)};
    const std::vector<DefaultItem> values = value_defaults(kind);
    items.insert(items.end(), values.begin(), values.end());
    items.push_back(text_item("}"));
    // text_item gave these code 1000, but the application name needs 1001 and the braces 1002. The
    // closing brace must already be pushed for back() to reach it.
    items[0].code = 1001;
    items[1].code = items.back().code = 1002;
    QelItem* head = qel_newitem(-3);
    if (head == nullptr) rnd_fatal("qel_newitem failed for a render record item.");
    QelItem* tail = head;
    // Links the new item behind the tail and then makes it the tail.
    for (const DefaultItem& item : items) tail = tail->next = new_item(item);
    return head;
}

int rrec_select(int kind, HostName* entity, HostName* set) {
    // Zeroed first, so that set[0] tells the caller whether there is a selection to release,
    // whatever the status.
    entity[0] = entity[1] = 0;
    set[0] = set[1] = 0;
    // All kinds share one block, so the colour in group 62 is what tells them apart.
    QelItem* filter = qel_buildlist(RV_GROUP0, "INSERT", 2, kRecordBlock, 62, kind, RTEMPTY);
    if (filter == nullptr) rnd_fatal("Unable to build new SCENE/PREF entmask.");
    const int status = qel_ssget("_X", nullptr, nullptr, filter, set);
    qel_freelist(filter);
    // A drawing may hold many scenes, so they skip the pruning below, and entity stays zero for
    // them.
    if (status != RTNORM || kind == kRecordScene) return status;
    const char* name = rrec_kind_name(kind);
    std::int32_t count = 0;
    qel_sscount(set, &count);
    HostName kept[2] = {};
    // Counts down because removals shrink the set: the next lower index is still within it.
    for (std::int32_t index = count - 1; index >= 0; --index) {
        HostName member[2] = {};
        if (qel_ssentity(set, index, member) != RTNORM) continue;
        // Once one is kept, later matches are erased as duplicates without being read. A kind
        // without a name matches nothing, so each member reached is erased.
        if (kept[0] == 0 && name != nullptr && member_matches(member, name)) {
            kept[0] = member[0];
            kept[1] = member[1];
        } else {
            qel_entdel(member);
            qel_ssremove(member, set);
        }
    }
    // The selection is still held here although nothing was kept; the caller must release it, as
    // rrec_find does.
    if (kept[0] == 0) return RTFAULT;
    entity[0] = kept[0];
    entity[1] = kept[1];
    return RTNORM;
}

// On success the caller owns the selection and must release it; on failure it is released here and
// zeroed.
int rrec_find(int kind, std::int32_t* entity, std::int32_t* set) {
    const int status = rrec_select(kind, entity, set);
    if (status != RTNORM && set[0] != 0) {
        qel_ssrelease(set);
        set[0] = set[1] = 0;
    }
    return status == RTNORM ? 1 : 0;
}
