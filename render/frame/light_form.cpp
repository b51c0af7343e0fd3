// The LISP form of the command light: NORTH, A, L, N with the light's type, D, M and R over the
// lights of the drawing, with the light parameters read and answered in one order.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "render/data/light_scene_forms.h"
#include "render/data/lights.h"
#include "render/data/pref_records_state.h"
#include "render/data/render_records.h"
#include "render/frame/lisp_args.h"

namespace {

constexpr int kLightGroup = 9;
// Position and target closer than this give no usable direction; read_parameters refuses them
// except for kind 'O'.
constexpr double kMinimumDistance = 0.000001;
// Limit in degrees for the full hotspot and falloff angles, not for the half angles that
// LightValues stores.
constexpr double kMaximumCone = 160.0;

// Items of a light's extended data, counted from its -3 item.
enum LightItem {
    // These offsets are positions in a linked list, so inserting or removing an item shifts all
    // the later ones. Items from 15 on are the sun's only when has_sun_items finds the opening
    // brace there.
    kItemName = 4,
    kItemTarget = 5,
    kItemIntensity = 6,
    kItemColour = 7,
    kItemFlags = 9,
    kItemShadowSize = 10,
    kItemCone = 11,
    kItemDelta = 12,
    kItemBeam = 13,
    kItemSunOpen = 15,
    kItemSunFirst = 16,
    kItemLatitude = 20,
    kItemLongitude = 21,
};
// Layout of the flags item: bit 0 shadows, bit 1 the sun's switch, bits 2 to 5 the size of the
// zone, bit 6 its sign, bits 7 and 8 the attenuation. Shadows on with zone -5 gives 0x1 | 0x14 |
// 0x40 = 0x55; attenuation 2 alone gives 0x100.
constexpr int kShadowsBit = 0x1;
constexpr int kSwitchBit = 0x2;
constexpr int kZoneShift = 2;
constexpr int kZoneMask = 0xF << kZoneShift;
constexpr int kZoneSignBit = 0x40;
constexpr int kAttenuationShift = 7;
constexpr int kAttenuationMask = 0x3 << kAttenuationShift;

// The values the parameters read and write.
struct LightValues {
    char kind = 0;  // the block's first letter: 'D', 'O', 'S'
    double intensity = 1.0;
    double position[3] = {};
    double target[3] = {};
    double colour[3] = {1.0, 1.0, 1.0};
    short shadow_size = 0;
    // Half of the falloff angle, in degrees.
    double cone = 0.0;
    // Half of the difference between falloff and hotspot, so the hotspot angle is 2 * (cone -
    // delta).
    double delta = 0.0;
    double beam = 0.0;
    int flags = 0;
    // When true, write_values stores the sun values and first creates their items if the data has
    // none.
    bool has_sun = false;
    short sun[4] = {9, 21, 15, 0};  // items 16 to 19
    double latitude = 37.62;
    double longitude = 122.37;
    // The two flags give three cases: not given leaves the stored link alone, given but not set
    // removes it, and given and set replaces it with the selection in link.
    bool link_given = false;
    bool link_set = false;
    HostName link[2] = {};
};

QelItem* item_at(QelItem* data, int item) {
    return rrec_item(data, item);
}

bool has_sun_items(QelItem* data) {
    const QelItem* open = item_at(data, kItemSunOpen);
    // The type is tested before the string, because items of other types keep a different member
    // of value in use.
    return open != nullptr && open->type == 1002 && std::strcmp(open->value.string, "{") == 0;
}

// Copies the extended data into v. A missing item leaves the member as it was, so the initialisers
// of LightValues serve as defaults. Position and target are not read here; callers copy them from
// or to the light state.
void read_values(QelItem* data, LightValues& v) {
    const auto real = [&](int item, double& out) {
        if (const QelItem* i = item_at(data, item)) out = i->value.real;
    };
    const auto point = [&](int item, double* out) {
        if (const QelItem* i = item_at(data, item)) std::memcpy(out, i->value.point, 3 * sizeof(double));
    };
    real(kItemIntensity, v.intensity);
    point(kItemColour, v.colour);
    if (const QelItem* i = item_at(data, kItemFlags)) v.flags = i->value.int16;
    if (const QelItem* i = item_at(data, kItemShadowSize)) v.shadow_size = i->value.int16;
    real(kItemCone, v.cone);
    real(kItemDelta, v.delta);
    real(kItemBeam, v.beam);
    v.has_sun = has_sun_items(data);
    if (v.has_sun) {
        // Once the opening brace is found, the four shorts after it are taken as present and read
        // without a test.
        for (int k = 0; k < 4; ++k) v.sun[k] = item_at(data, kItemSunFirst + k)->value.int16;
        real(kItemLatitude, v.latitude);
        real(kItemLongitude, v.longitude);
    }
}

// The sun items 15 to 22 inserted after item 14, with a new light's values.
void add_sun_items(QelItem* data) {
    QelItem* close = item_at(data, kItemSunOpen - 1);
    QelItem* sun = qel_buildlist(1002, "{", 1070, 9, 1070, 21, 1070, 15, 1070, 0, 1040, 37.62, 1040,
                                 122.37, 1002, "}", RTEMPTY);
    // The tail of the new items is joined to the rest of the list before close is redirected; the
    // other order would lose everything that followed item 14.
    rb_last(sun)->next = close->next;
    close->next = sun;
}

// Stores v back into the list. Unlike read_values, it needs items 6, 7 and 9 to 13 to exist
// already. Callers reach it only after read_parameters has accepted every argument, so a refused
// command leaves the data untouched.
void write_values(QelItem* data, const LightValues& v) {
    item_at(data, kItemIntensity)->value.real = v.intensity;
    std::memcpy(item_at(data, kItemColour)->value.point, v.colour, sizeof v.colour);
    item_at(data, kItemFlags)->value.int16 = static_cast<std::int16_t>(v.flags);
    item_at(data, kItemShadowSize)->value.int16 = v.shadow_size;
    item_at(data, kItemCone)->value.real = v.cone;
    item_at(data, kItemDelta)->value.real = v.delta;
    item_at(data, kItemBeam)->value.real = v.beam;
    if (v.has_sun) {
        // The items must be in the list before the next lines address them by number. The values
        // add_sun_items puts in are overwritten at once.
        if (!has_sun_items(data)) add_sun_items(data);
        for (int k = 0; k < 4; ++k) item_at(data, kItemSunFirst + k)->value.int16 = v.sun[k];
        item_at(data, kItemLatitude)->value.real = v.latitude;
        item_at(data, kItemLongitude)->value.real = v.longitude;
    }
    if (v.link_given) {
        if (v.link_set) {
            xd_set_handles_from_ss(data, v.link);
        } else {
            xd_cut_after_marker(data);
        }
    }
}

// "ON" 1, "OFF" 0, nil -1 (unchanged); -2 after message (9, refusal).
int read_switch(const QelItem* item, int refusal) {
    if (item->type == RV_NIL) return -1;
    char word[5] = "";
    if (!lsp_arg_string(item, word, sizeof word)) return -2;
    text_upper_sbcs(word);
    const int index = kw_index("ON OFF", word, 2);
    // Index 2 is one past the last of the two keywords and is handled as no match.
    if (index == 2) {
        lsp_refuse(kLightGroup, refusal, word);
        return -2;
    }
    return index == 0 ? 1 : 0;
}

// Sets or clears one flag from an ON/OFF argument. A nil argument yields -1, which meets neither
// condition, so the bit keeps its value and the call still succeeds.
bool set_bit(const QelItem* item, int refusal, int bit, int& flags) {
    const int value = read_switch(item, refusal);
    if (value == -2) return false;
    if (value == 1) flags |= bit;
    if (value == 0) flags &= ~bit;
    return true;
}

// A short in low..high, else message (9, refusal).
bool read_short_in(const QelItem* item, short low, short high, int refusal, short& out) {
    // Work is done on a copy, so out changes only when the value is within the limits.
    short value = out;
    if (!lsp_arg_short(item, &value)) return false;
    if (value < low || value > high) {
        lsp_refuse(kLightGroup, refusal, value);
        return false;
    }
    out = value;
    return true;
}

bool read_real_in(const QelItem* item, double low, double high, int refusal, double& out) {
    double value = out;
    if (!lsp_arg_number(item, &value)) return false;
    if (value < low || value > high) {
        lsp_refuse(kLightGroup, refusal, value);
        return false;
    }
    out = value;
    return true;
}

// Reads the seven sun parameters: four shorts, the switch, latitude and longitude, then the zone
// as an eighth. The list may end after any of them. item is a reference, so on success the caller
// continues at whatever follows, which is the link.
bool read_sun(const QelItem*& item, LightValues& v) {
    for (int k = 0; k < 2 && item != nullptr; ++k, item = item->next) {
        if (!lsp_arg_short(item, &v.sun[k])) return false;
        // One sun argument is enough to give a light without sun items a full set when the values
        // are written.
        v.has_sun = true;
    }
    if (item == nullptr) return true;
    if (!read_short_in(item, 0, 24, 21, v.sun[2])) return false;
    item = item->next;
    if (item == nullptr) return true;
    if (!read_short_in(item, 0, 59, 22, v.sun[3])) return false;
    item = item->next;
    if (item == nullptr) return true;
    if (!set_bit(item, 17, kSwitchBit, v.flags)) return false;
    item = item->next;
    if (item == nullptr) return true;
    if (!read_real_in(item, -90.0, 90.0, 19, v.latitude)) return false;
    item = item->next;
    if (item == nullptr) return true;
    if (!read_real_in(item, -180.0, 180.0, 20, v.longitude)) return false;
    item = item->next;
    if (item == nullptr) return true;
    // The zone is kept as magnitude and sign, so it is rebuilt as a signed number to serve as the
    // starting value. Flags 0x54 give 0x14 >> 2 = 5, and with the sign bit -5.
    const int zone_now = ((v.flags & kZoneMask) >> kZoneShift) * ((v.flags & kZoneSignBit) ? -1 : 1);
    short zone = static_cast<short>(zone_now);
    if (!read_short_in(item, -12, 12, 18, zone)) return false;
    // Both zone fields are cleared before the new ones go in, otherwise old bits would mix with
    // them. Zone -12 becomes 48 | 0x40 = 0x70; the limit of 12 fits the four magnitude bits.
    v.flags = (v.flags & ~(kZoneMask | kZoneSignBit)) | ((std::abs(zone) << kZoneShift) & kZoneMask) |
              (zone < 0 ? kZoneSignBit : 0);
    item = item->next;
    return true;
}

// The cone angles: hotspot and falloff in degrees, from the data where not given.
bool read_cone(const QelItem*& item, LightValues& v) {
    // The stored half angles are turned into full angles first, so a lone hotspot is checked
    // against the falloff the light already has. With a stored falloff of 50, a hotspot of 60
    // alone is refused.
    double falloff = 2.0 * v.cone;
    double hotspot = 2.0 * (v.cone - v.delta);
    const QelItem* hotspot_item = item;
    const QelItem* falloff_item = item->next;
    if (!lsp_arg_number(hotspot_item, &hotspot)) return false;
    if (falloff_item != nullptr && !lsp_arg_number(falloff_item, &falloff)) return false;
    if (hotspot > falloff) {
        lsp_bad_args(rnd_message(kLightGroup, 12));
        return false;
    }
    if (hotspot < 0.0 || falloff < 0.0 || hotspot > kMaximumCone || falloff > kMaximumCone) {
        lsp_bad_args(rnd_message(kLightGroup, 13));
        return false;
    }
    // Back to the stored form: hotspot 40 and falloff 50 give cone 25 and delta 5, which
    // answer_light turns into 2 * (25 - 5) = 40 and 2 * 25 = 50.
    v.cone = falloff / 2.0;
    v.delta = (falloff - hotspot) / 2.0;
    // Steps over both angles, or ends the list when only the hotspot was given.
    item = falloff_item != nullptr ? falloff_item->next : nullptr;
    return true;
}

// The light parameters in their order, each optional from the end: 1, or 0 after a refusal.
bool read_parameters(const QelItem* item, LightValues& v) {
    // Each early return of true leaves the remaining members of v as the caller loaded them.
    // Modifying a light with just a name and an intensity therefore writes its other values back
    // unchanged.
    if (item == nullptr) return true;
    double intensity = v.intensity;
    if (!lsp_arg_number(item, &intensity)) return false;
    const double default_intensity = light_state().default_intensity;
    // Neither case refuses the command: a value above the default is kept after a message, and a
    // negative one becomes 0.
    if (intensity > default_intensity) {
        char text[kRndSharedTextSize];
        std::snprintf(text, sizeof text, rnd_message(kLightGroup, 25), default_intensity);
        rnd_print(text);
    } else if (intensity < 0.0) {
        rnd_print(rnd_message(kLightGroup, 26));
        intensity = 0.0;
    }
    v.intensity = intensity;
    item = item->next;
    if (item == nullptr) return true;
    if (!lsp_arg_point(item, v.position)) return false;
    item = item->next;
    if (item != nullptr) {
        if (!lsp_arg_point(item, v.target)) return false;
        item = item->next;
    }
    // The test also runs when only the position was given, because a new position can fall on the
    // target already held in v.
    if (v.kind != 'O' && qel_distance(v.position, v.target) < kMinimumDistance) {
        lsp_bad_args(rnd_message(kLightGroup, 9));
        return false;
    }
    if (item == nullptr) return true;
    if (!lsp_arg_colour(item, v.colour, false)) return false;
    item = item->next;
    if (item == nullptr) return true;
    short size = v.shadow_size;
    if (!lsp_arg_short(item, &size)) return false;
    if (!value_in_0_4096(size)) {
        lsp_refuse(kLightGroup, 7, size);
        return false;
    }
    v.shadow_size = size;
    item = item->next;
    if (item == nullptr) return true;
    if (!read_cone(item, v)) return false;
    if (item == nullptr) return true;
    if (!lsp_arg_number(item, &v.beam)) return false;
    item = item->next;
    if (item == nullptr) return true;
    if (!set_bit(item, 11, kShadowsBit, v.flags)) return false;
    item = item->next;
    if (item == nullptr) return true;
    // The parameter list divides here: a 'D' light takes the sun values, the other kinds take a
    // single attenuation from 0 to 2. Both branches leave item at the link.
    if (v.kind == 'D') {
        if (!read_sun(item, v)) return false;
    } else {
        short attenuation = static_cast<short>((v.flags & kAttenuationMask) >> kAttenuationShift);
        if (!lsp_arg_short(item, &attenuation)) return false;
        if (attenuation < 0 || attenuation > 2) {
            lsp_refuse(kLightGroup, 23, attenuation);
            return false;
        }
        v.flags = (v.flags & ~kAttenuationMask) | (attenuation << kAttenuationShift);
        item = item->next;
    }
    if (item == nullptr) return true;
    // The link is the last parameter; what follows it is ignored.
    v.link_given = true;
    if (item->type == RV_NIL) return true;
    if (!lsp_arg_ss(item, v.link)) return false;
    v.link_set = true;
    return true;
}

// The attenuation argument of a new light's parameters, '1' when absent.
int attenuation_mode_of(const QelItem* parameters) {
    const QelItem* item = parameters;
    for (int k = 0; k < 9 && item != nullptr; ++k) item = lsp_next(item);
    if (item == nullptr) return '1';
    if (item->type == RV_SHORT && item->value.int16 >= 0 && item->value.int16 <= 2) {
        return '0' + item->value.int16;
    }
    return '1';
}

// Maps the letter used in LISP to a block name. The first letter of the block becomes
// LightValues::kind, so type 'P' is kind 'O' from here on; answer_light maps it back.
const char* block_of_type(char type) {
    switch (type) {
        case 'D': return "DIRECT";
        case 'P': return "OVERHEAD";
        case 'S': return "SH_SPOT";
        default: return nullptr;
    }
}

// Reads a name for a new or renamed light and refuses one that is not available.
int read_name(const QelItem* item, char* name) {
    if (!lsp_arg_name(item, name, kLightNameLength, kLightGroup, 4)) return 0;
    if (!light_name_available(name, "")) {
        lsp_refuse(kLightGroup, 5, name);
        return 0;
    }
    return 1;
}

// Builds the extended data for a new light, applies the parameters and inserts the block. The
// type, name and block are checked before light_place creates the data, so those refusals have
// nothing to free.
int new_light(char type, const QelItem* argument) {
    const char* block = block_of_type(type);
    if (block == nullptr) {
        const char letter[2] = {type, '\0'};
        lsp_refuse(kLightGroup, 1, letter);
        return RV_NIL;
    }
    char name[kLightNameLength + 1] = "";
    if (!read_name(argument, name)) return RV_NIL;
    if (!blk_available(block)) {
        lsp_refuse(kLightGroup, 8, block);
        return RV_NIL;
    }
    LightState& state = light_state();
    QelItem* xdata = nullptr;
    light_place(&xdata, name);
    LightValues v;
    v.kind = block[0];
    read_values(xdata, v);
    // Overrides what read_values found: a 'D' light gets sun items even if no sun argument
    // follows, and other types get none.
    v.has_sun = type == 'D';
    if (type == 'D') {
        v.intensity = 1.0;
    } else {
        // The default intensity depends on the attenuation, which comes nine places after the
        // intensity in the list. It has to be settled first, both as the starting value and as the
        // limit read_parameters compares with.
        light_default_intensity(attenuation_mode_of(argument->next));
        v.intensity = state.default_intensity;
    }
    std::memcpy(v.position, state.position, sizeof v.position);
    std::memcpy(v.target, state.target, sizeof v.target);
    if (!read_parameters(argument->next, v)) {
        // The refused path frees the data here; otherwise the list is handed to light_insert and
        // not used again in this function.
        qel_freelist(xdata);
        return RV_NIL;
    }
    write_values(xdata, v);
    // The state receives the points only after all parameters were accepted, and before
    // light_insert runs.
    std::memcpy(state.position, v.position, sizeof v.position);
    std::memcpy(state.target, v.target, sizeof v.target);
    return light_insert(block, xdata) == RTNORM ? RV_TRUE : RV_NIL;
}

// The named light current with its points, else nil after (9,6).
bool select_light(const QelItem* argument, char* name) {
    if (!lsp_arg_string(argument, name, kLightNameLength + 1)) return false;
    text_upper_sbcs(name);
    if (!light_select(name, false)) {
        lsp_refuse(kLightGroup, 6, name);
        return false;
    }
    light_get_points();
    return true;
}

// Loads the current values, lets the arguments replace some of them and writes the whole set back.
// select_light must come first, since it makes the light current and fetches the points that are
// copied from the state.
int modify_light(const QelItem* argument) {
    char name[kLightNameLength + 1] = "";
    if (!select_light(argument, name)) return RV_NIL;
    LightState& state = light_state();
    LightValues v;
    v.kind = state.kind;
    read_values(state.data, v);
    std::memcpy(v.position, state.position, sizeof v.position);
    std::memcpy(v.target, state.target, sizeof v.target);
    if (!read_parameters(argument->next, v)) return RV_NIL;
    write_values(state.data, v);
    std::memcpy(state.position, v.position, sizeof v.position);
    std::memcpy(state.target, v.target, sizeof v.target);
    return light_write_attrs(0) == RTNORM ? RV_TRUE : RV_NIL;
}

// Answers the light in the same order that read_parameters takes its values, preceded by the type
// letter and the entity name.
int answer_light(const QelItem* argument) {
    char name[kLightNameLength + 1] = "";
    if (!select_light(argument, name)) return RV_NIL;
    LightState& state = light_state();
    const char type = state.kind == 'D' ? 'D' : state.kind == 'O' ? 'P' : state.kind == 'S' ? 'S' : 0;
    if (type == 0) {
        const char letter[2] = {state.kind, '\0'};
        lsp_refuse(kLightGroup, 1, letter);
        return RV_NIL;
    }
    LightValues v;
    read_values(state.data, v);
    const char type_text[2] = {type, '\0'};
    LspList list;
    list.add(qel_buildlist(RV_STRING, type_text, RV_ENTITY, gtval(-1, state.data)->value.name,
                           RV_REAL, v.intensity, RV_POINT3D, state.position, RV_POINT3D,
                           state.target, RV_POINT3D, v.colour, RV_SHORT, v.shadow_size, RTEMPTY));
    if (type == 'S') {
        list.add(qel_buildlist(RV_REAL, 2.0 * (v.cone - v.delta), RV_REAL, 2.0 * v.cone, RTEMPTY));
    } else {
        // Two nils stand in for hotspot and falloff, so the beam and what follows keep their
        // places in the list for every type.
        list.add(qel_buildlist(RV_NIL, RV_NIL, RTEMPTY));
    }
    list.add(qel_buildlist(RV_REAL, v.beam, RV_STRING, (v.flags & kShadowsBit) ? "ON" : "OFF",
                           RTEMPTY));
    if (type == 'D' && v.has_sun) {
        const int zone =
            ((v.flags & kZoneMask) >> kZoneShift) * ((v.flags & kZoneSignBit) ? -1 : 1);
        list.add(qel_buildlist(RV_SHORT, v.sun[0], RV_SHORT, v.sun[1], RV_SHORT, v.sun[2],
                               RV_SHORT, v.sun[3], RV_STRING, (v.flags & kSwitchBit) ? "ON" : "OFF",
                               RV_REAL, v.latitude, RV_REAL, v.longitude, RV_SHORT, zone,
                               RTEMPTY));
    } else if (type != 'D') {
        list.add(qel_buildlist(RV_SHORT, (v.flags & kAttenuationMask) >> kAttenuationShift,
                               RTEMPTY));
    }
    HostName link[2] = {};
    ss_from_handles(state.data, link);
    // A link with both halves zero means no selection set, and nil is answered instead.
    if (link[0] != 0 || link[1] != 0) {
        list.add(qel_buildlist(RV_PICKSET, link, RTEMPTY));
    } else {
        list.add(qel_buildlist(RV_NIL, RTEMPTY));
    }
    return list.answer();
}

// The light is selected under its old name first; the new name must then pass the same check as
// that of a new light.
int rename_light(const QelItem* argument) {
    char name[kLightNameLength + 1] = "";
    if (!select_light(argument, name)) return RV_NIL;
    char new_name[kLightNameLength + 1] = "";
    if (!read_name(argument->next, new_name)) return RV_NIL;
    QelItem* item = item_at(light_state().data, kItemName);
    // The item owns its string, so the old one is released and a fresh copy takes its place.
    // Storing new_name itself would leave a pointer to a local array.
    rnd_free(item->value.string);
    item->value.string = rnd_strdup(new_name);
    return light_write_attrs(1) == RTNORM ? RV_TRUE : RV_NIL;
}

// Without arguments, answers the stored coordinate system name and angle. Otherwise the first
// argument sets the name, with nil leaving it as it is, and an optional second one sets the angle
// from 0 to 360.
int north(const QelItem* argument) {
    if (argument == nullptr) {
        PrefValue ucs, angle;
        pref_get(28, &ucs);
        pref_get(29, &angle);
        LspList list;
        list.add(qel_buildlist(RV_STRING, ucs.text.c_str(), RV_REAL, angle.real, RTEMPTY));
        return list.answer();
    }
    if (argument->type != RV_NIL) {
        char ucs[33] = "";
        if (!lsp_arg_string(argument, ucs, sizeof ucs)) return RV_NIL;
        text_upper_sbcs(ucs);
        // "WCS" is accepted without a lookup; any other name must be in the UCS table.
        if (std::strcmp(ucs, "WCS") != 0 && !tbl_exists("UCS", ucs)) {
            lsp_refuse(kLightGroup, 27, ucs);
            return RV_NIL;
        }
        PrefValue value;
        value.code = 1000;
        value.text = ucs;
        pref_set(28, value);
    }
    const QelItem* angle_item = argument->next;
    if (angle_item == nullptr) return RV_TRUE;
    double angle = 0.0;
    if (!lsp_arg_number(angle_item, &angle)) return RV_NIL;
    if (angle < 0.0 || angle > 360.0) {
        lsp_refuse(kLightGroup, 28, angle);
        return RV_NIL;
    }
    pref_set(29, pref_real_value(angle));
    return RV_TRUE;
}

// Without arguments, answers the ambient intensity and colour. When setting, both arguments are
// read before either is stored, so an unreadable colour leaves the intensity unchanged.
int ambient(const QelItem* argument) {
    if (argument == nullptr) {
        PrefValue intensity, colour;
        pref_get(20, &intensity);
        pref_get(24, &colour);
        LspList list;
        list.add(qel_buildlist(RV_REAL, intensity.real, RV_POINT3D, colour.point, RTEMPTY));
        return list.answer();
    }
    double intensity = 0.0;
    if (!lsp_arg_number(argument, &intensity)) return RV_NIL;
    if (intensity < 0.0 || intensity > 1.0) {
        lsp_refuse(kLightGroup, 14, intensity);
        return RV_NIL;
    }
    PrefValue colour;
    const QelItem* colour_item = argument->next;
    if (colour_item != nullptr && colour_item->type != RV_NIL) {
        if (!lsp_arg_point(colour_item, colour.point)) return RV_NIL;
        for (double& component : colour.point) {
            // A component outside 0 to 1 is replaced by 1.0 rather than refused: (0.5, 3.0, 0.2)
            // is stored as (0.5, 1.0, 0.2).
            if (component < 0.0 || component > 1.0) component = 1.0;
        }
    }
    pref_set(20, pref_real_value(intensity));
    // The settings hold their own copy of the intensity, which has to be updated together with the
    // preference.
    pref_settings().ambient = intensity;
    if (colour_item != nullptr && colour_item->type != RV_NIL) {
        colour.code = 1010;
        pref_set(24, colour);
    }
    return RV_TRUE;
}

}  // namespace

// Entry point: the first argument selects the operation in upper or lower case, and the rest of
// the list goes to its handler.
int lsp_light(QelItem* arguments) {
    char option[kRndSharedTextSize] = "";
    if (!lsp_arg_string(arguments, option, sizeof option)) return RV_NIL;
    text_upper_sbcs(option);
    const QelItem* argument = arguments->next;
    // Tested before the length check, which would refuse a word of five letters.
    if (std::strcmp(option, "NORTH") == 0) return north(argument);
    const std::size_t length = std::strlen(option);
    // Two letters are valid only after 'N', where the second is the light's type: "NP" makes an
    // OVERHEAD light. A lone "N" passes, but its type is then '\0' and new_light refuses it.
    if (length == 0 || length > 2 || (length == 2 && option[0] != 'N')) {
        lsp_refuse(kLightGroup, 3, option);
        return RV_NIL;
    }
    switch (option[0]) {
        case 'A': return ambient(argument);
        case 'F': lsp_refuse(kLightGroup, 24, option); return RV_NIL;
        case 'L':
            // Without a name, L answers the names of all lights in the list instead of one light's
            // values.
            if (argument == nullptr) return pairlist_return_names(light_state().list);
            return answer_light(argument);
        case 'N': return new_light(option[1], argument);
        case 'D': {
            char name[kLightNameLength + 1] = "";
            if (!select_light(argument, name)) return RV_NIL;
            return light_delete_current() == RTNORM ? RV_TRUE : RV_NIL;
        }
        case 'M': return modify_light(argument);
        case 'R': return rename_light(argument);
        default: lsp_refuse(kLightGroup, 3, option); return RV_NIL;
    }
}
