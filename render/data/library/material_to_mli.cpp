// A Material turned into a new library record: colours as bytes, percentages, the library maps
// of the channels' first map slots, the automatic reflection out of the named list "KBMR3", the
// shading and the procedural block.
#include <algorithm>
#include <cstring>

#include "render/data/library/mli_memory.h"
#include "render/output/rout.h"

namespace {

// The library's colour of a channel without object colour: (0.13, 0.7, 0.1) × 255.
constexpr std::uint8_t kNoObjectColour[3] = {33, 178, 25};

// Clearing the whole colour first leaves linear_kind at kMliKindNone, so the record carries the
// byte form alone.
void set_bytes(MliColour* colour, const std::uint8_t bytes[3]) {
    *colour = {};
    std::memcpy(colour->main.bytes, bytes, 3);
    colour->main_kind = kMliMainBytes;
}

// Each byte is colour × value × 255 with the fraction cut off: 0.5 × 0.5 × 255 = 63.75 is stored
// as 63. A product above 255 keeps its low byte. A channel value of 0 or less selects the default
// colour for the three components.
void colour_from(const ColorChannel& channel, MliColour* colour) {
    std::uint8_t bytes[3];
    for (int i = 0; i < 3; ++i) {
        bytes[i] = channel.value > 0.0f
                       ? static_cast<std::uint8_t>(
                             mli_integer_part(static_cast<double>(channel.colour[i]) *
                                              channel.value * 255.0) &
                             0xFF)
                       : kNoObjectColour[i];
    }
    set_bytes(colour, bytes);
}

// A colour that follows the colour index takes that index's colour; without an index the
// library's colour for no object colour (the bytes of -1 × value × 255 would be garbage).
void follow_index(const ColorChannel& channel, int aci, MliRecord* record, MliColour* colour) {
    // A first component of -1 marks a channel that follows the colour index. colour_from has by
    // then turned that -1 into a meaningless byte, so this function must run after it to overwrite
    // the result.
    if (channel.colour[0] != -1.0f) {
        return;
    }
    // The record has one such flag for its three colours, so a single following channel is enough
    // to set it.
    record->by_aci = 1;
    if (aci == -1) {
        set_bytes(colour, kNoObjectColour);
        return;
    }
    IndexColour index{};
    clr_aci_to_colour(aci, &index);
    const double components[3] = {index.red, index.green, index.blue};
    std::uint8_t bytes[3];
    for (int i = 0; i < 3; ++i) {
        bytes[i] = static_cast<std::uint8_t>(mli_integer_part(components[i] * 255.0) & 0xFF);
    }
    set_bytes(colour, bytes);
}

// A map that is not a file leaves the target zeroed, its scales and its name included.
void map_from(const MapRef& ref, int percent, MliMap* map) {
    *map = {};
    if (ref.kind != kMapFile) {
        return;
    }
    const FileMap& file = ref.file;
    const char* name = file.file_name != nullptr ? file.file_name : "";
    // Keeps what follows the last separator of either style: "maps/stone/wall.tga" becomes
    // "wall.tga". A name ending in a separator becomes empty.
    for (const char* at = name; *at != '\0'; ++at) {
        if (*at == '\\' || *at == '/') name = at + 1;
    }
    // Twelve characters are an 8.3 name with its dot; the field of 14 was zeroed above, so the
    // terminator is there even when the name is cut.
    std::strncpy(map->file_name, name, 12);
    map->percent = static_cast<std::int16_t>(percent);
    map->params_set = 1;
    map->u_scale = file.transform.u_scale;
    map->v_scale = file.transform.v_scale;
    map->u_offset = file.transform.u_offset;
    map->v_offset = file.transform.v_offset;
    map->rotation = file.transform.rotation;
    // The two bits are independent: filter 3 with u_tiling 2 gives 0x20 | 0x10 = 0x30. The u
    // direction alone decides the tiling bit.
    map->tiling = static_cast<std::int16_t>((file.filter == 3 ? kMliSummedArea : 0) |
                                            (file.transform.u_tiling == 2 ? kMliNoTiling : 0));
}

// The record's map and mask at `index` and `index` + 1 from a channel's slot.
void maps_from(const MapSlot* slot, float amount, MliRecord* record, int index) {
    if (slot == nullptr) {
        return;
    }
    // The pointer is stored without releasing an earlier one, so the record's slot must still be
    // empty, as it is in a record fresh from mli_record_new.
    record->maps[index] = static_cast<MliMap*>(mli_alloc(sizeof(MliMap)));
    map_from(slot->map, mli_percent(amount), record->maps[index]);
    // The mask has no amount of its own in the slot and is entered at 100 percent.
    if (slot->mask != nullptr) {
        record->maps[index + 1] = static_cast<MliMap*>(mli_alloc(sizeof(MliMap)));
        map_from(*slot->mask, 100, record->maps[index + 1]);
    }
}

// The length must match as well as the name, because the unpacking functions read a fixed number
// of bytes from the chunk's data.
const NamedChunk* find_chunk(const NamedChunk* chain, const char* name, std::int16_t length) {
    for (; chain != nullptr; chain = chain->next) {
        if (chain->name != nullptr && std::strcmp(chain->name, name) == 0 &&
            chain->length == length) {
            return chain;
        }
    }
    return nullptr;
}

void automatic_reflection_from(const MapSlot* slot, MliRecord* record) {
    if (slot == nullptr || slot->map.kind != kMapNamedList || slot->map.list.name == nullptr ||
        std::strcmp(slot->map.list.name, "KBMR3") != 0) {
        return;
    }
    const NamedChunk* automatic =
        find_chunk(slot->map.list.chunks, "AUTOREFLECTION", kMliAutoReflectionBytes);
    const NamedChunk* map = find_chunk(slot->map.list.chunks, "REFLECTIONMAP", kMliMapBytes);
    // Both chunks are required before anything is allocated, so the record gets the parameters and
    // their map together or stays untouched.
    if (automatic == nullptr || map == nullptr) {
        return;
    }
    if (record->auto_cubic == nullptr) {
        record->auto_cubic = static_cast<MliAutoReflection*>(mli_alloc(sizeof(MliAutoReflection)));
    }
    mli_auto_unpack(automatic->data, record->auto_cubic);
    // When both reflection bits are set, maps_from has already put a zeroed map here, since a
    // named list is not a file map; that one is filled instead of being replaced and lost.
    if (record->maps[kMliReflection] == nullptr) {
        record->maps[kMliReflection] = static_cast<MliMap*>(mli_alloc(sizeof(MliMap)));
    }
    mli_map_unpack(map->data, record->maps[kMliReflection]);
}

// The kind indexes the name table, so the caller must have ruled out kMatStandard, whose entry
// would be null. The block found is copied whole, because the library record keeps it in the
// Material's own layout.
void procedural_from(const Material* material, MliRecord* record) {
    const int kind = mat_kind(material);
    const char* names[] = {nullptr, "GRANITE", "MARBLE", "WOOD"};
    const unsigned char* block =
        kind_find_chunk(material->diffuse.map, "ZRL_MATERIAL", names[kind]);
    if (block != nullptr) {
        std::memcpy(mli_procedural_block(record, kind), block, mli_procedural_size(kind));
    }
}

}  // namespace

// Fills a zeroed record channel by channel: a channel whose flag bit is clear keeps its zeros,
// while sidedness, lock flags, shading and properties are set for any material. The caller owns
// the result and releases it with mli_record_free.
MliRecord* material_to_mli(const Material* material, int aci) {
    const Material& m = *material;
    MliRecord* record = mli_record_new();
    if (m.name != nullptr) std::strncpy(record->name, m.name, 16);

    if ((m.flags & kMatAmbient) != 0) {
        colour_from(m.ambient, &record->ambient);
        follow_index(m.ambient, aci, record, &record->ambient);
    }
    if ((m.flags & kMatDiffuse) != 0) {
        // A procedural diffuse channel has no single colour, so the default one stands in and the
        // parameters go into the procedural block; no texture map is written for it.
        if (mat_kind(&m) != kMatStandard) {
            set_bytes(&record->diffuse, kNoObjectColour);
            procedural_from(&m, record);
        } else {
            colour_from(m.diffuse, &record->diffuse);
            maps_from(m.diffuse.map, m.diffuse.map_amount, record, kMliTexture);
        }
        follow_index(m.diffuse, aci, record, &record->diffuse);
    }
    if ((m.flags & kMatSpecular) != 0) {
        colour_from(m.specular, &record->specular);
        maps_from(m.specular.map, m.specular.map_amount, record, kMliSpecular);
        follow_index(m.specular, aci, record, &record->specular);
    }

    if ((m.flags & kMatTransparency) != 0) {
        const TransparencyBlock& transparency = m.transparency;
        if (transparency.opacity.kind == kChannelScalar) {
            const ScalarChannel& opacity = transparency.opacity.scalar;
            // The library stores the complement of opacity: an opacity of 0.75 becomes a
            // transparency of 25.
            record->transparency = mli_percent(1.0 - opacity.value);
            maps_from(opacity.map, opacity.map_amount, record, kMliOpacity);
        }
        if (transparency.falloff_on == 1) {
            record->use_falloff = 1;
            // Set when the outer value is below the inner one; equal values count as falling off
            // outwards.
            record->falloff_in = transparency.falloff_out >= transparency.falloff_in ? 0 : 1;
            record->falloff = mli_percent(transparency.falloff);
        }
    }
    if ((m.flags & kMatRoughness) != 0) {
        // Roughness is the complement of shininess: 0.25 gives 75.
        record->shininess = mli_percent(1.0 - m.roughness.value);
    }
    if ((m.flags & kMatBump) != 0) {
        // The amount is scaled by 4 and cut to an integer, 2.5 giving 10. The clamp comes before
        // the cast so that a large amount stops at the 16-bit limits instead of wrapping.
        record->bump_pct = static_cast<std::int16_t>(
            std::clamp(mli_integer_part(m.bump.amount * 4.0), -32768LL, 32767LL));
        maps_from(m.bump.map, m.bump.amount, record, kMliBump);
    }
    if ((m.flags & kMatSelfIllum) != 0) {
        record->self_illum = 1;
        record->self_illum_pct = mli_percent(m.self_illum.amount);
        maps_from(m.self_illum.channel.map, m.self_illum.channel.map_amount, record, kMliSelfIllum);
    }
    if ((m.flags & kMatReflection) != 0) {
        const ReflectionBlock& reflection = m.reflection;
        // Bit 1 selects an ordinary map and bit 0 the automatic reflection. The ordinary map goes
        // first because the automatic step reuses a map that is already there, whereas maps_from
        // would overwrite the pointer.
        if ((reflection.flags & 2) != 0) {
            maps_from(reflection.map, reflection.map_amount, record, kMliReflection);
        }
        if ((reflection.flags & 1) != 0) {
            automatic_reflection_from(reflection.map, record);
        }
        record->refl_flags = reflection.flags;
    }

    record->two_sided = 1;
    record->lock_flags = m.options.lock_flags;
    const std::uint32_t model = m.options.shading.model;
    // Models 0, 1 and 2 become 1, 2 and 3; any other model becomes 4.
    record->shading = model == 2 ? 3 : model == 0 ? 1 : model == 1 ? 2 : 4;
    std::memcpy(record->properties, m.properties, sizeof record->properties);
    return record;
}
