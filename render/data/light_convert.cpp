// The light references' data brought to the current light-data version: version 0 takes the
// attenuation of the current mode and the fixed flag bits of version 1; a reference of the
// older shading program, whose light is in its attributes, gets the light data.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "render/data/lights.h"
#include "render/data/pref_setters.h"
#include "render/data/rdata.h"
#include "render/data/render_data_init.h"
#include "render/data/render_records.h"

namespace {
// The flag word's place in the light data, counted from the -3 item as 0; light_xdata_add builds
// its list in the same order.
constexpr int kFlagItem = 9;
constexpr int kVersionShift = 9;
// The version takes bits 9 to 11 (0xE00) and the attenuation bits 7 and 8 (0x180), so the two
// fields can be replaced independently.
constexpr int kVersionMask = 7 << kVersionShift;
constexpr int kAttenuationShift = 7;
constexpr int kAttenuationMask = 3 << kAttenuationShift;
constexpr int kClearedBits = 0x1C | 0x40;  // bits 2-4 and 6
constexpr int kSetBit = 0x20;              // bit 5

// The light of an older reference, with the defaults of a new light record.
struct OlderLight {
    char name[kLightNameLength + 1] = {};
    double target[3] = {0.0, 0.0, 0.0};
    double position[3] = {0.0, 0.0, 1.0};
    double intensity = 1.0;
    double colour[3] = {1.0, 1.0, 1.0};
    double cone_angle = 10.0;
    double cone_delta = 0.0;
    double beam = 0.0;
    double shadow = 0.0;
};

// Accepts "1,0.5,0" as well as "1 0.5 0". The scan stops at the first text that is no number, and
// the coordinates from there on keep the values the caller put in.
void read_points(const std::string& text, double* point) {
    std::string blanks = text;
    std::replace(blanks.begin(), blanks.end(), ',', ' ');
    std::sscanf(blanks.c_str(), "%lf %lf %lf", &point[0], &point[1], &point[2]);
}

// Attributes: 1 name, 3-5 target; when more follow, 6 intensity, 7 colour, 8 shadow map size
// and for spot lights 11-13 cone angle, cone delta and beam and 14 the position.
void read_older_light(const HostName* reference, char kind, OlderLight& light) {
    QelItem* data = qel_entget(reference);
    const QelItem* insertion = data != nullptr ? gtval(10, data) : nullptr;
    // The insertion point is stored in the reference's own coordinates, while the light's position
    // is kept in world coordinates.
    if (insertion != nullptr) ref_point_to_world(reference, insertion->value.point, light.position);
    qel_freelist(data);
    const std::vector<std::string> texts = ref_attribute_texts(reference);
    if (!texts.empty()) {
        std::snprintf(light.name, sizeof light.name, "%.8s", texts[0].c_str());
        for (char* c = light.name; *c != '\0'; ++c) {
            *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
        }
    }
    // texts counts from 0, so attributes 3 to 5 are texts[2] to texts[4]. A missing one keeps its
    // default.
    for (std::size_t axis = 0; axis < 3 && axis + 2 < texts.size(); ++axis) {
        light.target[axis] = attribute_real(texts[axis + 2], light.target[axis]);
    }
    // With five attributes or fewer there is no intensity, and what follows keeps the defaults.
    if (texts.size() <= 5) return;
    light.intensity = attribute_real(texts[5], light.intensity);
    if (texts.size() > 6) read_points(texts[6], light.colour);
    if (texts.size() > 7) light.shadow = std::trunc(attribute_real(texts[7], 0.0));
    if (kind != 'S') return;
    double* spot[] = {&light.cone_angle, &light.cone_delta, &light.beam};
    for (std::size_t k = 0; k < 3 && k + 10 < texts.size(); ++k) {
        *spot[k] = attribute_real(texts[k + 10], *spot[k]);
    }
    // A spot light's own position attribute, when there is one, replaces the insertion point read
    // above.
    if (texts.size() > 13) read_points(texts[13], light.position);
}

// The light data appended to the reference's data list and written.
void light_xdata_add(QelItem* data, const OlderLight& light) {
    // The order of the items is fixed: counted from -3 as 0, the name is item 4, the target item 5
    // and the flag word item 9, and other functions reach them by these numbers.
    QelItem* xdata = qel_buildlist(
        -3, 1001, "LUC_RENDER", 1002, "{", 1070, 0, 1000, light.name, 1011, light.target, 1041,
        light.intensity, 1010, light.colour, 1002, "{", 1070, kLightFlagWord, 1070,
        static_cast<int>(light.shadow), 1040, light.cone_angle, 1040, light.cone_delta, 1040,
        light.beam, 1002, "}", 1002, "}", RTEMPTY);
    QelItem* last = data;
    while (last->next != nullptr) last = last->next;
    // From here the extended data belongs to the caller's list and is freed with it.
    last->next = xdata;
    if (xdata == nullptr || qel_entmod(data) != RTNORM) rnd_fatal(rnd_message(97, 20));
}

void convert_older_light(const HostName* reference, char kind) {
    OlderLight light;
    read_older_light(reference, kind, light);
    // A light whose target lies on its position has no direction. For kinds other than 'O' the
    // target is moved one unit down: a position of (2, 3, 5) gets the target (2, 3, 4).
    const bool same = std::fabs(light.position[0] - light.target[0]) < 1e-6 &&
                      std::fabs(light.position[1] - light.target[1]) < 1e-6 &&
                      std::fabs(light.position[2] - light.target[2]) < 1e-6;
    if (kind != 'O' && same) {
        rnd_print(rnd_message(97, 15));
        light.target[2] = light.position[2] - 1.0;
    }
    LightState& state = light_state();
    // light_orient_icon takes the position and target from the shared state, so they must be there
    // before the call.
    std::memcpy(state.position, light.position, sizeof state.position);
    std::memcpy(state.target, light.target, sizeof state.target);
    light_orient_icon(reference);
    // Read after the icon has been turned; a list from before would write the old placement back.
    QelItem* data = qel_entget(reference);
    if (data == nullptr) return;
    light_xdata_add(data, light);
    // Needs the extended data already in the list, because the name is taken from there.
    light_sync_sname(data);
    qel_freelist(data);
}

// Decides by the extended data: without any, the reference is an older one and gets a full set;
// with a flag word of version 0, that word is rewritten in place; version 1 is left alone.
void upgrade_light(const HostName* reference) {
    QelItem* data = qel_entgetx(reference, rnd_app_names());
    if (data == nullptr) return;
    PrefValue flags;
    if (gtval(-3, data) == nullptr) {
        const QelItem* block = gtval(2, data);
        // The first letter of the block name gives the kind. It is copied out before the list is
        // freed, and a reference without a block name counts as 'O'.
        const char kind = block != nullptr && block->value.string != nullptr
                              ? block->value.string[0]
                              : 'O';
        qel_freelist(data);
        convert_older_light(reference, kind);
        return;
    }
    // Extended data without a flag word gives no version to go by, so the reference stays
    // unchanged.
    if (xd_item_rw(data, kFlagItem, &flags, false) != RTNORM) {
        qel_freelist(data);
        return;
    }
    const int version = (flags.int16 & kVersionMask) >> kVersionShift;
    if (version == 0) {
        // The falloff comes as a digit character, so '2' becomes 2.
        const int attenuation = pref_light_falloff(-1, false) - '0';
        int word = flags.int16 & ~(kAttenuationMask | kClearedBits | kVersionMask);
        // For example, the word 0x5F loses bits 2 to 4 and 6 and leaves 0x03; with attenuation 2
        // the new bits are 0x100, 0x20 and 0x200, and the result is 0x323.
        word |= attenuation << kAttenuationShift | kSetBit | 1 << kVersionShift;
        flags.int16 = static_cast<std::int16_t>(word);
        xd_item_rw(data, kFlagItem, &flags, true);
        if (qel_entmod(data) != RTNORM) rnd_fatal(rnd_message(97, 20));
    } else if (version != 1) {
        // A version other than 0 and 1 is reported and its data left as it is.
        rnd_print(rnd_message(97, 22));
    }
    qel_freelist(data);
}
}  // namespace

// An entity that can't be fetched from the set is passed over and the rest are still converted.
void light_convert(const HostName* set) {
    std::int32_t count = 0;
    qel_sscount(set, &count);
    for (std::int32_t n = count - 1; n >= 0; --n) {
        HostName reference[2] = {};
        if (qel_ssentity(set, n, reference) == RTNORM) upgrade_light(reference);
    }
}
