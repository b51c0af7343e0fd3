// Making the render records of a drawing: found, made with their defaults or brought up to the
// current version, and their values applied to the module's settings.
#include <algorithm>
#include <cstdio>

#include "render/data/drawing_data.h"
#include "render/data/pref_records_state.h"
#include "render/data/pref_setters.h"
#include "render/output/file_output.h"

namespace {

// Brings a drawing's render records into a known state and loads the settings from them.
// rrec_create_defaults goes through the preference record first and then the option records by
// kind: each is found or made, upgraded if its version is old, and applied. The preferences have
// to come first, because the renderer they name decides which option records are applied. Entity
// names of the preferences and of the renderer options stay in rrec_state for later access.
constexpr int kLastOptionKind = kRecordBackgroundOptions;

// The type is tested before the value is used, and an item that is missing or of another type
// gives 0. A record without a version item thus counts as version 0.
std::int16_t short_at(QelItem* list, int item) {
    const QelItem* found = rrec_item(list, item);
    return found != nullptr && found->type == 1070 ? found->value.int16 : 0;
}

double real_at(QelItem* list, int item) {
    const QelItem* found = rrec_item(list, item);
    return found != nullptr && found->type == 1040 ? found->value.real : 0.0;
}

// Keeps items up to `keep` and appends the kind's default items after it.
void append_defaults(QelItem* list, int keep, int kind) {
    QelItem* last = rrec_item(list, keep);
    if (last == nullptr) return;
    // Item numbers mean the same in both lists, so with keep at 13 the old items from 14 on are
    // freed and the default items from 14 on take their place.
    qel_freelist(last->next);
    QelItem* defaults = rrec_default_items(kind);
    QelItem* tail = rrec_item(defaults, keep);
    last->next = tail->next;
    // The default list is cut at the same point, so freeing it releases the items that were not
    // taken over.
    tail->next = nullptr;
    qel_freelist(defaults);
}

// Creates the record of `kind` with its defaults; fatal with message (61, fatal) on failure.
void make_record(int kind, int fatal, HostName* entity) {
    double origin[3];
    pt_trans_0_1(origin);
    QelItem* head = qel_buildlist(RV_GROUP0, "INSERT", 2, "LUC_RENDER", 8, "UMBREL", 10, origin,
                                  62, kind, RTEMPTY);
    if (head == nullptr) rnd_fatal(rnd_message(61, fatal));
    QelItem* last = head;
    while (last->next != nullptr) last = last->next;
    // The default items are attached to the entity's list and are freed with it, whether or not
    // the record could be made.
    last->next = rrec_default_items(kind);
    const int made = qel_entmake(head);
    qel_freelist(head);
    if (made != RTNORM) {
        rnd_report_errno();
        rnd_fatal(rnd_message(61, fatal));
    }
    qel_lastentity(entity);
}

// The record of `kind`: found (the set released) or made now. True when it was found.
bool find_or_make(int kind, int fatal, HostName* entity) {
    HostName set[2] = {};
    const int status = rrec_select(kind, entity, set);
    // The entity name has already been copied out by rrec_select, so the selection can be released
    // before the status is looked at.
    if (set[0] != 0) qel_ssrelease(set);
    if (status == RTNORM) return true;
    if (kind == kRecordPreferences) rnd_print(rnd_message(61, 1));
    make_record(kind, fatal, entity);
    return false;
}

void store(QelItem* list) {
    if (qel_entmod(list) != RTNORM) rnd_report_errno();
}

void set_version(QelItem* list, int version) {
    QelItem* item = rrec_item(list, 3);
    if (item != nullptr && item->type == 1070) item->value.int16 = static_cast<std::int16_t>(version);
}

// The items each older preference version kept; the rest is appended with the defaults.
int preference_items_kept(int version) {
    // The version is the index: a version 2 record keeps items up to 21 and gets the defaults from
    // 22 on. Raising kPreferenceVersion calls for another entry, because a missing one would be 0
    // and keep no items.
    constexpr int kKept[kPreferenceVersion] = {13, 19, 21, 23, 26, 27};
    return kKept[std::clamp(version, 0, kPreferenceVersion - 1)];
}

void upgrade_preferences(QelItem* list) {
    const int version = short_at(list, 3);
    // Records of the current or a newer version are neither changed nor written.
    if (version >= kPreferenceVersion) return;
    append_defaults(list, preference_items_kept(version), kRecordPreferences);
    set_version(list, kPreferenceVersion);
    store(list);
}

void upgrade_options(int kind, QelItem* list) {
    const int version = short_at(list, 3);
    if (kind == kRecordScanlineOptions && version < 1) {
        append_defaults(list, 11, kind);
        set_version(list, 1);
        store(list);
    } else if (kind == kRecordRaytraceOptions && version < 2) {
        // The depth has to be saved first, because append_defaults frees the items after 11.
        // Version 1 kept it in item 12, from where it moves to item 14; version 0 gets 3.
        const std::int16_t depth = version == 0 ? 3 : short_at(list, 12);
        QelItem* mode = rrec_item(list, kRecordValueItem);
        if (mode != nullptr && mode->type == 1070 && mode->value.int16 < 2) mode->value.int16 = 2;
        append_defaults(list, 11, kind);
        // The default items must reach item 14 with a short there, since the result of rrec_item
        // is used without a test.
        rrec_item(list, 14)->value.int16 = depth;
        set_version(list, 2);
        store(list);
    }
}

// Unlike short_at and real_at, which give zero, a missing point leaves the target as it was.
void point_at(QelItem* list, int item, double* point) {
    const QelItem* found = rrec_item(list, item);
    if (found == nullptr || found->type != 1010) return;
    std::copy(found->value.point, found->value.point + 3, point);
}

// The preference values into the module's settings, the record left as it is.
void apply_preferences(QelItem* list) {
    PreferenceSettings& s = pref_settings();
    s.renderer = short_at(list, 5);
    pref_set_dest(short_at(list, 6), false);
    pref_toggle(0, short_at(list, 7), false);
    pref_toggle(1, short_at(list, 8), false);
    // The record stores 10 for the first choice and 20 for the second, which become 0 and 1. A
    // missing item gives -1. The acmap choice below is converted in the same way.
    pref_set_select(short_at(list, 10) / 10 - 1, false);
    pref_toggle(2, short_at(list, 11), false);
    pref_set_acmap(short_at(list, 12) / 10 - 1, false);
    pref_set_icon_scale(real_at(list, 13), false);
    pref_toggle(3, short_at(list, 14), false);
    for (int index = 0; index < 4; ++index) s.global_finish[index] = real_at(list, 15 + index);
    s.ambient = real_at(list, 20);
    pref_light_falloff(short_at(list, 21), false);
    pref_toggle(4, short_at(list, 22), false);
    pref_toggle(5, short_at(list, 23), false);
    point_at(list, 24, s.ambient_colour);
    pref_set_smooth_angle(real_at(list, 25), false);
    pref_set_subsample(short_at(list, 26), false);
    pref_toggle(6, short_at(list, 27), false);
    const QelItem* north = rrec_item(list, 28);
    // A missing, mistyped or null name falls back to "WCS".
    s.north_system = north != nullptr && north->type == 1000 && north->value.string != nullptr
                         ? north->value.string
                         : "WCS";
    s.north_angle = static_cast<float>(real_at(list, 29));
}

// Full and Quick options always; Scanl and Raytr options when they are the chosen renderer.
void apply_options(int kind, QelItem* list) {
    // The option kinds follow one another in the order of the renderers, so the first gives 30 and
    // each later one 10 more. When the preferences name 60, the Raytr record is applied and the
    // Scanl record skipped, which keeps it from setting the shared back face options.
    const int renderer = 30 + 10 * (kind - kRecordFullOptions);
    if (kind <= kRecordQuickOptions ||
        (kind <= kRecordRaytraceOptions && pref_settings().renderer == renderer)) {
        opt_apply(renderer, list);
    }
    if (kind == kRecordFileOptions) fout_load_options(list);
    if (kind == kRecordFogOptions) fog_settings_read(list);
    if (kind == kRecordBackgroundOptions) bg_settings_read(list);
}

}  // namespace

PreferenceSettings& pref_settings() {
    static PreferenceSettings settings;
    return settings;
}

int rrec_create_defaults() {
    RecordState& state = rrec_state();
    // Names remembered from an earlier run are dropped, as they need not belong to the present
    // drawing.
    state = RecordState{};
    HostName entity[2] = {};
    const bool existed = find_or_make(kRecordPreferences, 39, entity);
    // Remembering the name before pref_find saves it from searching for the record again.
    state.preferences[0] = entity[0];
    state.preferences[1] = entity[1];
    QelItem* list = nullptr;
    if (pref_find(&list) == RTNORM) {
        // Upgrading first means that the values applied already include the defaults of newly
        // added items.
        upgrade_preferences(list);
        apply_preferences(list);
    }
    qel_freelist(list);
    for (int kind = kRecordFullOptions; kind <= kLastOptionKind; ++kind) {
        // Each renderer option kind has its own message, starting at 40; the remaining kinds share
        // 44.
        const int fatal = kind <= kRecordRaytraceOptions ? 40 + kind - kRecordFullOptions : 44;
        find_or_make(kind, fatal, entity);
        if (kind <= kRecordRaytraceOptions) {
            // The offset from the first option kind is the same slot that pref_find_opt computes
            // from the renderer number, so the two must stay in step.
            state.options[kind - kRecordFullOptions][0] = entity[0];
            state.options[kind - kRecordFullOptions][1] = entity[1];
        }
        QelItem* options = qel_entgetx(entity, rnd_app_names());
        if (options != nullptr) {
            upgrade_options(kind, options);
            apply_options(kind, options);
        }
        qel_freelist(options);
    }
    if (!existed) rnd_print(rnd_message(61, 2));
    // The result tells whether the preference record was already there; option records made on the
    // way do not affect it.
    return existed ? 1 : 0;
}
