// A library record turned into a new Material: colours, percentages, map slots, the automatic
// reflection kept whole in the named list "KBMR3", the shading options and the procedural
// blocks.
#include <cstring>

#include "render/data/data_memory.h"
#include "render/data/library/mli_memory.h"

namespace {

// The channel colour of a library colour: the main form, else the linear form, else black.
void colour_of(const MliColour& colour, float rgb[3]) {
    // This is 1/255, so a byte of 255 becomes 1.0 and 51 becomes 0.2.
    constexpr double kByteScale = 0.00392156862745098;
    const MliTriple* triple = nullptr;
    bool reals = false;
    // The linear form is consulted only when the main kind is exactly kMliKindNone. An
    // unrecognised main kind therefore gives black even beside a valid linear colour.
    if (colour.main_kind == kMliMainReals || colour.main_kind == kMliMainBytes) {
        triple = &colour.main;
        reals = colour.main_kind == kMliMainReals;
    } else if (colour.main_kind == kMliKindNone &&
               (colour.linear_kind == kMliLinearReals || colour.linear_kind == kMliLinearBytes)) {
        triple = &colour.linear;
        reals = colour.linear_kind == kMliLinearReals;
    }
    for (int i = 0; i < 3; ++i) {
        rgb[i] = triple == nullptr ? 0.0f
                 : reals           ? triple->reals[i]
                                   : static_cast<float>(triple->bytes[i] * kByteScale);
    }
}

void map_ref_from(const MliMap& map, MapRef* ref) {
    map_set_file(ref, map.file_name, (map.tiling & kMliSummedArea) != 0 ? 3 : 1, 3, 0);
    // One flag sets the tiling of both directions. The map's blur and tints have no place in this
    // transform and are not carried over.
    const std::uint32_t tiling = (map.tiling & kMliNoTiling) != 0 ? 2 : 1;
    ref->file.transform = {map.u_scale,  map.u_offset, tiling,      map.v_scale,
                           map.v_offset, tiling,       map.rotation};
}

// The slot of a library map and its mask; null without a map.
MapSlot* slot_from(const MliMap* map, const MliMap* mask) {
    if (map == nullptr) {
        return nullptr;
    }
    auto* slot = data_new<MapSlot>();
    map_ref_from(*map, &slot->map);
    // A mask counts only beside its map: without a map the function has already returned, and the
    // mask is dropped.
    if (mask != nullptr) {
        slot->mask = data_new<MapRef>();
        map_ref_from(*mask, slot->mask);
    }
    return slot;
}

// A percent of 75 gives 0.75 and a missing map gives 0. Nothing is clamped, so 150 gives 1.5.
float amount_of(const MliMap* map) {
    return map != nullptr ? static_cast<float>(map->percent * 0.01) : 0.0f;
}

void set_reflection(const MliRecord& record, Material* material, const float specular_value) {
    const MliMap* map = record.maps[kMliReflection];
    const MliMap* mask = record.maps[kMliReflectionMask];
    ReflectionBlock& reflection = material->reflection;
    // A map sets the strength even when its percent is 0; the flag bit that borrows the specular
    // value is tested only when there is no map.
    const float value = map != nullptr                 ? amount_of(map)
                        : (record.refl_flags & 4) != 0 ? specular_value
                                                       : 0.0f;
    chvalue_set(&reflection.value, value, 1.0f, kChannelScalar);
    reflection.flags = record.refl_flags;
    // An automatic reflection takes precedence over an ordinary map. Both records are then kept as
    // packed bytes in the named list, and a reflection mask is not used on this path.
    if (record.auto_cubic != nullptr) {
        reflection.flags |= 1;
        if (reflection.map == nullptr) reflection.map = data_new<MapSlot>();
        unsigned char automatic[kMliAutoReflectionBytes];
        mli_auto_pack(*record.auto_cubic, automatic);
        // Without a reflection map the chunk holds a map with the reader's defaults.
        MliMap source;
        if (map != nullptr) {
            source = *map;
        } else {
            mli_map_defaults(&source);
        }
        unsigned char bytes[kMliMapBytes];
        mli_map_pack(source, bytes);
        NamedChunk* chain = chunk_new("AUTOREFLECTION", automatic, kMliAutoReflectionBytes);
        chain->next = chunk_new("REFLECTIONMAP", bytes, kMliMapBytes);
        map_set_named_list(&reflection.map->map, "KBMR3", chain);
    } else if (map != nullptr) {
        reflection.flags |= 2;
        reflection.map_amount = amount_of(map);
        // Releases the slot the material may already hold before the pointer is overwritten.
        map_free_ptr(&reflection.map);
        reflection.map = slot_from(map, mask);
        // Zeroes plus ones on the diagonal make an identity transform.
        std::memset(reflection.transform, 0, sizeof reflection.transform);
        for (int i = 0; i < 3; ++i) reflection.transform[i][i] = 1.0f;
    }
    // A strength that comes from the specular value alone does not switch the reflection section
    // on.
    if (record.auto_cubic != nullptr || map != nullptr) material->flags |= kMatReflection;
}

void set_options(const MliRecord& record, ShadingOptions* options) {
    options->lock_flags = record.lock_flags;
    options->render_mode = record.wire != 0 ? 1 : 3;
    // Shading 1 gives model 0, 3 and 4 give model 2, and any other value, 0 included, gives model
    // 1.
    options->shading.model = record.shading == 1                          ? 0
                             : record.shading == 3 || record.shading == 4 ? 2
                                                                          : 1;
    options->shading.smooth = record.shading != 1 ? 1 : 0;
    options->sides = record.two_sided != 0 ? 2 : 0;
}

// Copies the bytes, so the record and the material own separate blocks and can be freed in either
// order.
void copy_procedural(const MliRecord& record, Material* material) {
    if (record.procedural == nullptr) {
        return;
    }
    struct Kind {
        const unsigned char* block;
        int kind;
        unsigned char* (*attach)(Material*);
    };
    const Kind kinds[] = {{record.procedural->granite, kMatGranite, mat_granite},
                          {record.procedural->marble, kMatMarble, mat_marble},
                          {record.procedural->wood, kMatWood, mat_wood}};
    for (const Kind& kind : kinds) {
        if (kind.block != nullptr) {
            // The block that attach returns must hold at least mli_procedural_size bytes for its
            // kind.
            std::memcpy(kind.attach(material), kind.block, mli_procedural_size(kind.kind));
        }
    }
}

}  // namespace

// Leaves the record unchanged and returns a new material that the caller releases with mat_free.
// The order matters: self-illumination reads the finished diffuse channel, and reflection reads
// the finished specular value.
Material* mli_to_material(const MliRecord* record, int allow_by_aci) {
    const MliRecord& r = *record;
    Material* material = mat_new_zeroed();
    material->name = rnd_strdup(r.name);
    mat_set_version(material);
    float rgb[3];
    colour_of(r.ambient, rgb);
    mat_set_ambient(material, rgb, 1.0f);
    colour_of(r.diffuse, rgb);
    mat_set_diffuse(material, rgb, 1.0f);
    colour_of(r.specular, rgb);
    mat_set_specular(material, rgb, 1.0f);
    // Runs after the plain diffuse colour is set, because it replaces that colour. With
    // allow_by_aci at 0 the stored colour stays in force.
    if (allow_by_aci != 0 && r.by_aci != 0) {
        mat_set_diffuse(material, kByAci, 1.0f);
    }

    ColorChannel& diffuse = material->diffuse;
    diffuse.map = slot_from(r.maps[kMliTexture], r.maps[kMliTextureMask]);
    diffuse.map_amount = amount_of(r.maps[kMliTexture]);
    diffuse.map2 = slot_from(r.maps[kMliTexture2], r.maps[kMliTexture2Mask]);
    diffuse.map2_amount = amount_of(r.maps[kMliTexture2]);
    material->specular.map = slot_from(r.maps[kMliSpecular], r.maps[kMliSpecularMask]);
    material->specular.map_amount = amount_of(r.maps[kMliSpecular]);

    TransparencyBlock& transparency = material->transparency;
    // The library stores transparency and the material opacity, so 30 percent becomes 1.0 - 0.30 =
    // 0.7.
    chvalue_set(&transparency.opacity, static_cast<float>(1.0 - r.transparency * 0.01), 1.0f,
                kChannelScalar);
    if (r.maps[kMliOpacity] != nullptr) {
        chvalue_set_map(&transparency.opacity,
                        slot_from(r.maps[kMliOpacity], r.maps[kMliOpacityMask]),
                        amount_of(r.maps[kMliOpacity]));
    }
    if (r.use_falloff != 0) {
        transparency.falloff_on = 1;
        // The two ends are exclusive: falloff_in decides which one gets 1 and the other gets 0.
        transparency.falloff_in = r.falloff_in != 0 ? 1.0f : 0.0f;
        transparency.falloff_out = r.falloff_in != 0 ? 0.0f : 1.0f;
        transparency.falloff = static_cast<float>(r.falloff * 0.01);
    }
    // Falloff settings alone do not switch transparency on; that takes a positive percentage or an
    // opacity map.
    if (r.transparency > 0 || r.maps[kMliOpacity] != nullptr) material->flags |= kMatTransparency;

    // Roughness is the complement of shininess: 100 gives 0, 50 gives 0.5 and 0 gives 1. The flag
    // is set in every case, as 0 is a meaningful shininess.
    scalar_set(&material->roughness, static_cast<float>(1.0 - r.shininess * 0.01), 1.0f);
    material->flags |= kMatRoughness;

    if (r.maps[kMliBump] != nullptr) {
        BumpBlock& bump = material->bump;
        bump.enabled = 1;
        bump.scale = 1.0f;
        bump.map = slot_from(r.maps[kMliBump], r.maps[kMliBumpMask]);
        bump.amount = amount_of(r.maps[kMliBump]);
        material->flags |= kMatBump;
    }

    // Either the switch or a map is enough. With a map and the switch off, the amount still comes
    // from self_illum_pct.
    if (r.self_illum != 0 || r.maps[kMliSelfIllum] != nullptr) {
        SelfIllumBlock& self_illum = material->self_illum;
        self_illum.amount = static_cast<float>(r.self_illum_pct * 0.01);
        // Takes its colour from the diffuse channel, so this has to stay below the diffuse setup,
        // including the colour index override.
        channel_set(&self_illum.channel, diffuse.colour, diffuse.value);
        self_illum.channel.map = slot_from(r.maps[kMliSelfIllum], r.maps[kMliSelfIllumMask]);
        self_illum.channel.map_amount = amount_of(r.maps[kMliSelfIllum]);
        material->flags |= kMatSelfIllum;
    }

    set_reflection(r, material, material->specular.value);
    set_options(r, &material->options);
    copy_procedural(r, material);
    // The size is that of the material's array, so the record's array must be at least as long.
    std::memcpy(material->properties, r.properties, sizeof material->properties);
    return material;
}
