// The Material record's life cycle: the defaults, deep copies and release, the channel setters
// and the accessors of the LISP forms.
#include "render/data/data_memory.h"
#include "render/data/material.h"

namespace {

// Builds, changes, copies and frees materials whose channels own labels and map slots. Channel
// setters release the old content before writing, so they work on a zeroed or a filled record but
// not on raw memory. A ChannelValue holds either a scalar or a colour channel, and its kind must
// be right before anything in it is released. The mat_ functions combine these setters with the
// flag bits that say which parts are in use; mat_init runs them all to give a complete default
// material.
constexpr float kPropertyDefaults[kMatProperties] = {8030.0f, 190.3f, 0.305f, 228.0f,
                                                     545.0f,  14.0f,  17.4f,  0.456f};
constexpr float kBlack[3] = {0.0f, 0.0f, 0.0f};

// The label and maps a colour or scalar channel owns.
template <class Channel>
void channel_release(Channel* channel) {
    // Frees only what the channel owns; its numbers stay, and the callers reset those they need
    // to.
    data_free(&channel->label);
    map_free_ptr(&channel->map);
    map_free_ptr(&channel->map2);
}

template <class Channel>
void channel_copy(Channel* target, const Channel* source) {
    *target = *source;
    // The assignment above made both channels share these pointers, so each is replaced with a
    // copy. What the target pointed to before is overwritten without being freed.
    target->label = rnd_strdup(source->label);
    target->map = map_slot_copy(source->map);
    target->map2 = map_slot_copy(source->map2);
}

void set_flag(Material* material, std::uint32_t flag, bool on) {
    material->flags = on ? material->flags | flag : material->flags & ~flag;
}

// Locking copies the diffuse colour once and sets the bit. A later mat_set_diffuse doesn't carry
// over by itself, and unlocking clears the bit but keeps the copied colour.
void lock_to_diffuse(Material* material, ColorChannel* channel, std::uint32_t bit, int on) {
    if (on) {
        std::memcpy(channel->colour, material->diffuse.colour, sizeof channel->colour);
        material->options.lock_flags |= bit;
    } else {
        material->options.lock_flags &= ~bit;
    }
}

void options_release(ShadingOptions* options) {
    chunk_chain_free(&options->chunks);
}

// Covers each pointer that mat_copy duplicates. A new owned member has to be added to both, or it
// leaks here or ends up shared by two materials.
void material_release(Material* material) {
    data_free(&material->name);
    data_free(&material->version);
    data_free(&material->description);
    channel_release(&material->ambient);
    channel_release(&material->diffuse);
    channel_release(&material->specular);
    chvalue_free(&material->transparency.opacity);
    channel_release(&material->extra_scalar);
    channel_release(&material->roughness);
    map_free_ptr(&material->bump.map);
    map_free_ptr(&material->bump.map2);
    channel_release(&material->self_illum.channel);
    chvalue_free(&material->reflection.value);
    map_free_ptr(&material->reflection.map);
    chvalue_free(&material->refraction.index);
    map_free_ptr(&material->refraction.map);
    chunk_chain_free(&material->chunks);
    options_release(&material->options);
}

}  // namespace

bool colour_is_by_aci(const float* colour) {
    // Exact comparison is meant for the marker value -1 in all three components; a colour with
    // only one or two of them at -1 is an ordinary colour.
    return colour[0] == -1.0f && colour[1] == -1.0f && colour[2] == -1.0f;
}

// ---- Channels --------------------------------------------------------------------------------

void channel_set(ColorChannel* channel, const float* colour, float value) {
    // Drops the label and both maps along with the old colour. The colour argument must not point
    // into this channel, since it is cleared before the copy.
    channel_release(channel);
    std::memset(static_cast<void*>(channel), 0, sizeof *channel);
    std::memcpy(channel->colour, colour, sizeof channel->colour);
    // A negative value leaves the zero from the clearing above.
    if (value >= 0.0f) channel->value = value;
}

// Starts the channel afresh: label and maps go, and their amounts return to zero. Use
// chvalue_set_scalar to change a number and keep the map.
void scalar_set(ScalarChannel* channel, float value, float scale) {
    channel_release(channel);
    channel->value = value;
    channel->scale = scale;
    channel->label_value = 0.0f;
    channel->map_amount = 0.0f;
    channel->map2_amount = 0.0f;
}

void chvalue_free(ChannelValue* value) {
    switch (value->kind) {
        case kChannelNone:
            break;
        case kChannelScalar:
            channel_release(&value->scalar);
            break;
        case kChannelColour:
            channel_release(&value->colour);
            break;
        default:
            rnd_fatal(rnd_message(53, 4));
    }
    // Clearing the whole value also removes the kind, so no stale pointer can be read as a channel
    // of another kind later.
    std::memset(static_cast<void*>(value), 0, sizeof *value);
}

void chvalue_copy(ChannelValue* target, const ChannelValue* source) {
    // The target is cleared, not released. mat_copy depends on this, because its target still
    // holds the source's pointers at that moment.
    std::memset(static_cast<void*>(target), 0, sizeof *target);
    switch (source->kind) {
        case kChannelNone:
            break;
        case kChannelScalar:
            channel_copy(&target->scalar, &source->scalar);
            break;
        case kChannelColour:
            channel_copy(&target->colour, &source->colour);
            break;
        default:
            rnd_fatal(rnd_message(53, 5));
    }
    target->kind = source->kind;
}

void chvalue_set(ChannelValue* value, float amount, float scale, std::uint32_t kind,
                 const float* colour) {
    if (kind != kChannelScalar && kind != kChannelColour) rnd_fatal(rnd_message(53, 6));
    // A change of kind must release the old channel while the old kind is still recorded. With the
    // same kind, the setter below does the releasing.
    if (value->kind != kind) chvalue_free(value);
    value->kind = kind;
    if (kind == kChannelScalar) {
        scalar_set(&value->scalar, amount, scale);
    } else {
        // Amount becomes the colour channel's value, and scale isn't used for this kind. A null
        // colour stands for black.
        channel_set(&value->colour, colour != nullptr ? colour : kBlack, amount);
    }
}

// Keeps the label and maps of a value that is already scalar, unlike chvalue_set. Any other kind
// is released and starts from zero.
void chvalue_set_scalar(ChannelValue* value, float amount) {
    if (value->kind != kChannelScalar) chvalue_free(value);
    value->kind = kChannelScalar;
    value->scalar.value = amount;
    value->scalar.scale = 1.0f;
}

// Takes ownership of the slot, so the caller must not free it. A null map removes the present one.
void chvalue_set_map(ChannelValue* value, MapSlot* map, float amount) {
    if (value->kind != kChannelScalar) chvalue_free(value);
    value->kind = kChannelScalar;
    // Setting the slot that is already there changes only the amount; freeing it first would leave
    // a dangling pointer.
    if (value->scalar.map != map) map_free_ptr(&value->scalar.map);
    value->scalar.map = map;
    value->scalar.map_amount = amount;
}

float chvalue_map_amount(const ChannelValue* value) {
    switch (value->kind) {
        case kChannelScalar:
            return value->scalar.map_amount;
        case kChannelColour:
            return value->colour.map_amount;
        default:
            return 0.0f;
    }
}

// ---- The material's parts ------------------------------------------------------------------

void mat_set_ambient(Material* material, const float* colour, float value) {
    channel_set(&material->ambient, colour, value);
    material->flags |= kMatAmbient;
}

void mat_set_diffuse(Material* material, const float* colour, float value) {
    channel_set(&material->diffuse, colour, value);
    material->flags |= kMatDiffuse;
}

void mat_set_specular(Material* material, const float* colour, float value) {
    channel_set(&material->specular, colour, value);
    material->flags |= kMatSpecular;
}

// Resets the whole transparency block, so an opacity map is lost as well. mat_set_transparency
// changes only the number.
void mat_set_opacity(Material* material, float value) {
    TransparencyBlock& block = material->transparency;
    block.falloff_on = 0;
    chvalue_set(&block.opacity, value, 1.0f, kChannelScalar);
    block.falloff_in = 1.0f;
    block.falloff_out = 0.0f;
    block.falloff = 0.0f;
    material->flags |= kMatTransparency;
}

void mat_set_transparency(Material* material, float transparency) {
    // Stored as the complement: a transparency of 0.3 becomes an opacity of 0.7. Falloff, map and
    // flag stay as they were.
    chvalue_set_scalar(&material->transparency.opacity, 1.0f - transparency);
}

float mat_transparency(const Material* material) {
    const ChannelValue& opacity = material->transparency.opacity;
    // An opacity that isn't scalar counts as 0, which gives a transparency of 1.
    return 1.0f - (opacity.kind == kChannelScalar ? opacity.scalar.value : 0.0f);
}

void mat_set_extra_scalar(Material* material, float value) {
    scalar_set(&material->extra_scalar, value, 1.0f);
    material->flags |= kMatExtraScalar;
}

void mat_set_roughness(Material* material, float value) {
    scalar_set(&material->roughness, value, 1.0f);
    material->flags |= kMatRoughness;
}

void mat_set_refraction(Material* material, float index) {
    RefractionBlock& block = material->refraction;
    chvalue_free(&block.index);
    map_free_ptr(&block.map);
    // An index of exactly 1 means no refraction: kind 0 and the flag off. An index of 1.5 gives
    // kind 3 and the flag on. The index is stored either way, so mat_refraction_index can read it
    // back.
    block.kind = index != 1.0f ? 3 : 0;
    block.factor_a = 1.0f;
    block.factor_b = 1.0f;
    chvalue_set(&block.index, index, 1.0f, kChannelScalar);
    block.word_a = 0;
    block.factor_c = 0.0f;
    set_flag(material, kMatRefraction, index != 1.0f);
}

// Frees both bump maps and clears the flag, so the part counts as unused until something sets it
// again.
void mat_reset_bump(Material* material) {
    BumpBlock& block = material->bump;
    map_free_ptr(&block.map);
    map_free_ptr(&block.map2);
    block.enabled = 0;
    block.scale = 1.0f;
    block.amount = 0.0f;
    block.map2_amount = 0.0f;
    set_flag(material, kMatBump, false);
}

void mat_reset_selfillum(Material* material) {
    material->self_illum.amount = 0.0f;
    channel_set(&material->self_illum.channel, kBlack, 1.0f);
    set_flag(material, kMatSelfIllum, false);
}

void mat_reset_reflection(Material* material) {
    ReflectionBlock& block = material->reflection;
    chvalue_free(&block.value);
    map_free_ptr(&block.map);
    block.flags = 0;
    chvalue_set(&block.value, 0.0f, 1.0f, kChannelScalar);
    block.map_amount = 0.0f;
    // Sets the identity matrix, with ones on the diagonal and zeros elsewhere.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            block.transform[row][column] = row == column ? 1.0f : 0.0f;
        }
    }
    set_flag(material, kMatReflection, false);
}

void mat_reset_refraction(Material* material) {
    mat_set_refraction(material, 1.0f);
}

void mat_ambient_lock(Material* material, int on) {
    lock_to_diffuse(material, &material->ambient, 1, on);
}

void mat_specular_lock(Material* material, int on) {
    lock_to_diffuse(material, &material->specular, 2, on);
}

void mat_set_properties(Material* material) {
    std::memcpy(material->properties, kPropertyDefaults, sizeof material->properties);
}

void mat_set_version(Material* material) {
    data_set_text(&material->version, "1");
}

// ---- Life cycle ------------------------------------------------------------------------------

Material* mat_new_zeroed() {
    return data_new<Material>();
}

// Needs a zeroed or valid material, as the setters free what they replace. Name and description
// are left alone. Afterwards the ambient, diffuse, specular, transparency, extra scalar and
// roughness flags are on, while bump, self-illumination, reflection and refraction are off.
Material* mat_init(Material* material) {
    material->reserved = 0;
    material->flags = 0;
    mat_set_version(material);
    mat_set_ambient(material, kByAci, 0.1f);
    mat_set_diffuse(material, kByAci, 0.7f);
    mat_set_specular(material, kByAci, 0.2f);
    mat_set_opacity(material, 1.0f);
    mat_set_extra_scalar(material, 1.0f);
    mat_set_roughness(material, 0.5f);
    mat_reset_bump(material);
    mat_reset_selfillum(material);
    mat_reset_reflection(material);
    mat_reset_refraction(material);
    chunk_chain_free(&material->chunks);
    // The option chunks must go before the assignment below, which overwrites the pointer to them.
    options_release(&material->options);
    material->options = ShadingOptions{0, 3, 0, {2, 0, 0, 0.0f}, 0, 2, nullptr};
    // The locks follow both the diffuse colour, which they copy, and the options, whose assignment
    // would wipe the lock bits.
    mat_ambient_lock(material, 1);
    mat_specular_lock(material, 1);
    mat_set_properties(material);
    return material;
}

// Copies the plain fields in one assignment, then replaces each shared pointer with a copy of its
// own. A pointer missed here would be freed by both materials.
Material* mat_copy(const Material* material) {
    if (material == nullptr) return nullptr;
    Material* copy = mat_new_zeroed();
    *copy = *material;
    copy->name = rnd_strdup(material->name);
    copy->version = rnd_strdup(material->version);
    copy->description = rnd_strdup(material->description);
    copy->reserved = 0;
    channel_copy(&copy->ambient, &material->ambient);
    channel_copy(&copy->diffuse, &material->diffuse);
    channel_copy(&copy->specular, &material->specular);
    chvalue_copy(&copy->transparency.opacity, &material->transparency.opacity);
    channel_copy(&copy->extra_scalar, &material->extra_scalar);
    channel_copy(&copy->roughness, &material->roughness);
    copy->bump.map = map_slot_copy(material->bump.map);
    copy->bump.map2 = map_slot_copy(material->bump.map2);
    channel_copy(&copy->self_illum.channel, &material->self_illum.channel);
    chvalue_copy(&copy->reflection.value, &material->reflection.value);
    copy->reflection.map = map_slot_copy(material->reflection.map);
    chvalue_copy(&copy->refraction.index, &material->refraction.index);
    copy->refraction.map = map_slot_copy(material->refraction.map);
    copy->chunks = chunk_chain_copy(material->chunks);
    copy->options.chunks = chunk_chain_copy(material->options.chunks);
    return copy;
}

// Accepts a pointer to null, and the result is 1 either way. The contents are released first,
// since the record holds the only pointers to them.
int mat_free(Material** material) {
    if (*material != nullptr) {
        material_release(*material);
        data_free(material);
    }
    return 1;
}

// ---- Accessors -------------------------------------------------------------------------------

void mat_colour(const ColorChannel* channel, double* rgb) {
    // Hands the stored numbers over unchanged, so a colour that follows the colour index arrives
    // as its marker; test with colour_is_by_aci first.
    for (int i = 0; i < 3; ++i) rgb[i] = channel->colour[i];
}

float mat_roughness(const Material* material) {
    // The effective roughness is the product of both numbers: the default gives 0.5 * 1.0 = 0.5.
    return material->roughness.value * material->roughness.scale;
}

float mat_reflection_amount(const Material* material) {
    return material->reflection.map_amount;
}

int mat_reflection_follows_specular(const Material* material) {
    // Reduces the bit with value 4 to 0 or 1, so flags of 6 give 1 and flags of 3 give 0.
    return (material->reflection.flags & 4) != 0 ? 1 : 0;
}

float mat_bump_amount(const Material* material) {
    return material->bump.amount;
}

float mat_opacity_map_amount(const Material* material) {
    return chvalue_map_amount(&material->transparency.opacity);
}

float mat_refraction_index(const Material* material) {
    const ChannelValue& index = material->refraction.index;
    // Gives 0 if no scalar index is stored, as in a zeroed material; after mat_init it is 1.
    return index.kind == kChannelScalar ? index.scalar.value : 0.0f;
}
