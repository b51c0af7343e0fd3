// The light references' data brought to the current light-data version: version 0 takes the
// attenuation of the current mode and the fixed flag bits of version 1.
#include "render/data/lights.h"
#include "render/data/pref_setters.h"
#include "render/data/rdata.h"
#include "render/data/render_records.h"

namespace {
constexpr int kFlagItem = 9;
constexpr int kVersionShift = 9;
constexpr int kVersionMask = 7 << kVersionShift;
constexpr int kAttenuationShift = 7;
constexpr int kAttenuationMask = 3 << kAttenuationShift;
constexpr int kClearedBits = 0x1C | 0x40;  // bits 2-4 and 6
constexpr int kSetBit = 0x20;              // bit 5

void upgrade_light(const HostName* reference) {
    QelItem* data = qel_entgetx(reference, rnd_app_names());
    PrefValue flags;
    if (data == nullptr || xd_item_rw(data, kFlagItem, &flags, false) != RTNORM) {
        qel_freelist(data);
        return;
    }
    const int version = (flags.int16 & kVersionMask) >> kVersionShift;
    if (version == 0) {
        const int attenuation = pref_light_falloff(-1, false) - '0';
        int word = flags.int16 & ~(kAttenuationMask | kClearedBits | kVersionMask);
        word |= attenuation << kAttenuationShift | kSetBit | 1 << kVersionShift;
        flags.int16 = static_cast<std::int16_t>(word);
        xd_item_rw(data, kFlagItem, &flags, true);
        if (qel_entmod(data) != RTNORM) rnd_fatal(rnd_message(97, 20));
    } else if (version != 1) {
        rnd_print(rnd_message(97, 22));
    }
    qel_freelist(data);
}
}  // namespace

void light_convert(const HostName* set) {
    std::int32_t count = 0;
    qel_sscount(set, &count);
    for (std::int32_t n = count - 1; n >= 0; --n) {
        HostName reference[2] = {};
        if (qel_ssentity(set, n, reference) == RTNORM) upgrade_light(reference);
    }
}
