// The procedural kinds: their parameter blocks (little-endian IEEE doubles at fixed offsets),
// kept as a named chunk of the list "ZRL_MATERIAL" in the diffuse channel's first map slot, and
// the colour computation that turns a material into the renderer's surface record.
#include <algorithm>
#include <bit>

#include "platform/endian.h"
#include "render/data/data_memory.h"
#include "render/data/material.h"

namespace {

// A material's kind is not stored as a field: it follows from which named chunk sits in the
// diffuse map slot. The mat_granite, mat_marble and mat_wood calls return that chunk's bytes for
// editing and attach defaults when it is missing, while mat_shader_record reads the same bytes at
// the same offsets to work out an average diffuse colour. The fill functions and
// procedural_diffuse must therefore agree on every offset.
constexpr const char* kProceduralList = "ZRL_MATERIAL";
// The order must match kMatStandard to kMatWood, because the kind number is the index here and in
// kind_block.
constexpr const char* kKindNames[] = {"STANDARD", "GRANITE", "MARBLE", "WOOD"};
constexpr float kNoObjectColour[3] = {0.13f, 0.7f, 0.1f};

void put_double(unsigned char* block, std::size_t at, double value) {
    platform::store_le64(block + at, std::bit_cast<std::uint64_t>(value));
}

double get_double(const unsigned char* block, std::size_t at) {
    return std::bit_cast<double>(platform::load_le64(block + at));
}

void put_doubles(unsigned char* block, std::size_t at, std::initializer_list<double> values) {
    for (double value : values) {
        put_double(block, at, value);
        at += 8;
    }
}

struct KindBlock {
    std::size_t size;
    void (*fill)(unsigned char* block);
};

// Four colours of 32 bytes each fill 0 to 127, and their four weights start at 128. The eight
// doubles from 128 end at 192, where the 32-bit integer goes; the last four bytes of the 200 stay
// zero.
void fill_granite(unsigned char* block) {
    put_doubles(block, 0, {1, 1, 1, 1, 0.5, 0.5, 0.5, 1, 0, 0, 0, 1, 0.7, 0.7, 0.7, 1});
    put_doubles(block, 128, {1, 1, 1, 1, 1.0, 6.0, 6.0, 6.0});
    platform::store_le32(block + 192, 1);
}

// Two colours fill 0 to 63. The integer at 64 takes four bytes, and the next doubles start at 72
// to stay on an eight-byte boundary.
void fill_marble(unsigned char* block) {
    put_doubles(block, 0, {1, 1, 1, 1, 0, 0, 0, 1});
    platform::store_le32(block + 64, 3);
    put_doubles(block, 72, {1.0, 6.0, 6.0, 6.0});
    platform::store_le32(block + 104, 1);
}

// Two colours fill 0 to 63 and the mixing ratio sits at 64. The ten doubles end at 144, where two
// integers complete the 152 bytes.
void fill_wood(unsigned char* block) {
    put_doubles(block, 0, {0.6, 0.4, 0.3, 1, 0.3, 0.2, 0.2, 1});
    put_doubles(block, 64, {0.5, 6.0, 0.4, 0.2, 0, 0, 0, 6.0, 6.0, 6.0});
    platform::store_le32(block + 144, 0);
    platform::store_le32(block + 148, 1);
}

// The index is not checked, and entry 0 has no fill function, so procedural_block may only be
// called with granite, marble or wood.
const KindBlock& kind_block(int kind) {
    static const KindBlock kBlocks[] = {
        {0, nullptr},
        {kGraniteBlockSize, fill_granite},
        {kMarbleBlockSize, fill_marble},
        {kWoodBlockSize, fill_wood},
    };
    return kBlocks[kind];
}

unsigned char* find_kind_block(const Material* material, int kind) {
    return const_cast<unsigned char*>(
        kind_find_chunk(material->diffuse.map, kProceduralList, kKindNames[kind]));
}

// The block of `kind`, attached with its defaults in place of the diffuse map when missing.
unsigned char* procedural_block(Material* material, int kind) {
    // An existing block is returned untouched, so values edited earlier survive repeated calls.
    if (unsigned char* block = find_kind_block(material, kind)) return block;
    const KindBlock& layout = kind_block(kind);
    // Granite has the largest block, so this buffer holds the other kinds too; a larger new kind
    // would need a larger buffer. Zeroing it gives the gaps between fields a fixed content.
    unsigned char defaults[kGraniteBlockSize] = {};
    layout.fill(defaults);
    auto* slot = data_new<MapSlot>();
    map_set_named_list(&slot->map, kProceduralList,
                       chunk_new(kKindNames[kind], defaults, static_cast<std::int16_t>(layout.size)));
    ColorChannel& diffuse = material->diffuse;
    // Frees whatever the slot held, including the block of another kind: calling mat_granite on a
    // marble material discards the marble parameters.
    map_free_ptr(&diffuse.map);
    diffuse.map = slot;
    diffuse.map_amount = 1.0f;
    diffuse.value = 0.0f;
    diffuse.label_value = 0.0f;
    diffuse.map2_amount = 0.0f;
    // Points into the material's own chunk, so it is valid only until the diffuse map is freed or
    // replaced.
    return slot->map.list.chunks->data;
}

float clamped(double value) {
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

// The colour of a channel for shading: its own colour, else the object's, else a fixed green,
// times its value, clamped to 0..1.
void channel_colour(const ColorChannel& channel, const double* object, float* rgb) {
    // A single component of exactly -1 is enough to treat the object as having no colour.
    const bool has_object = object[0] != -1.0 && object[1] != -1.0 && object[2] != -1.0;
    for (int i = 0; i < 3; ++i) {
        const double base = !colour_is_by_aci(channel.colour) ? channel.colour[i]
                            : has_object                      ? object[i]
                                                              : kNoObjectColour[i];
        // Clamping follows the multiplication, so a value of 2 on a component of 0.7 gives 1, not
        // 1.4.
        rgb[i] = clamped(channel.value * base);
    }
}

// Reduces the pattern to one flat colour. With the default blocks, red is (1 + 0.5 + 0 + 0.7) / 4
// = 0.55 for granite, (1 + 0) / 2 = 0.5 for marble and 0.5 × 0.6 + 0.5 × 0.3 = 0.45 for wood.
void procedural_diffuse(int kind, const unsigned char* block, float* rgb) {
    for (int i = 0; i < 3; ++i) {
        double value = 0.0;
        if (kind == kMatGranite) {
            double sum = 0.0;
            double weights = 0.0;
            for (int colour = 0; colour < 4; ++colour) {
                const double weight = get_double(block, 128 + 8 * colour);
                sum += weight * get_double(block, 32 * colour + 8 * i);
                weights += weight;
            }
            // Weights that add up to zero give black instead of a division by zero.
            value = weights != 0.0 ? sum / weights : 0.0;
        } else if (kind == kMatMarble) {
            value = (get_double(block, 8 * i) + get_double(block, 32 + 8 * i)) / 2.0;
        } else {
            const double ratio = get_double(block, 64);
            value = ratio * get_double(block, 8 * i) + (1.0 - ratio) * get_double(block, 32 + 8 * i);
        }
        rgb[i] = clamped(value);
    }
}

}  // namespace

// Both names must match exactly, including case; chunks without a name are skipped. Null covers an
// empty slot, a file map and a list of another name alike.
const unsigned char* kind_find_chunk(const MapSlot* slot, const char* list_name,
                                     const char* chunk_name) {
    if (slot == nullptr || slot->map.kind != kMapNamedList || slot->map.list.name == nullptr ||
        std::strcmp(slot->map.list.name, list_name) != 0) {
        return nullptr;
    }
    for (const NamedChunk* chunk = slot->map.list.chunks; chunk != nullptr; chunk = chunk->next) {
        if (chunk->name != nullptr && std::strcmp(chunk->name, chunk_name) == 0) return chunk->data;
    }
    return nullptr;
}

// Tries granite, marble and wood in that order, and the first chunk found decides. The material
// must not be null.
int mat_kind(const Material* material) {
    for (int kind = kMatGranite; kind <= kMatWood; ++kind) {
        if (find_kind_block(material, kind) != nullptr) return kind;
    }
    return kMatStandard;
}

// The caller's buffer must be writable, as "marble" becomes "MARBLE" in place before it is matched
// to 2.
int mat_kind_by_name(char* name) {
    if (name == nullptr) return -1;
    text_upper_sbcs(name);
    for (int kind = kMatStandard; kind <= kMatWood; ++kind) {
        if (std::strcmp(name, kKindNames[kind]) == 0) return kind;
    }
    return 4;
}

unsigned char* mat_granite(Material* material) {
    return procedural_block(material, kMatGranite);
}

unsigned char* mat_marble(Material* material) {
    return procedural_block(material, kMatMarble);
}

unsigned char* mat_wood(Material* material) {
    return procedural_block(material, kMatWood);
}

// A procedural block takes precedence: it supplies the diffuse colour whatever the kMatDiffuse
// flag, the channel's colour or its value say. A null material returns before the record is
// touched.
int mat_shader_record(const Material* material, double red, double green, double blue,
                      SurfaceRecord* record) {
    if (material == nullptr) return -1;
    const double object[3] = {red, green, blue};
    float diffuse[3] = {};
    const int kind = mat_kind(material);
    if (kind != kMatStandard) {
        const unsigned char* block = find_kind_block(material, kind);
        if (block == nullptr) return -1;
        procedural_diffuse(kind, block, diffuse);
    } else if ((material->flags & kMatDiffuse) != 0) {
        channel_colour(material->diffuse, object, diffuse);
    }
    std::memcpy(record->diffuse, diffuse, sizeof record->diffuse);
    // Parts whose flag is missing stay black, so the record never keeps values from an earlier
    // material.
    std::memset(record->ambient, 0, sizeof record->ambient);
    std::memset(record->specular, 0, sizeof record->specular);
    if ((material->flags & kMatAmbient) != 0) {
        channel_colour(material->ambient, object, record->ambient);
    }
    if ((material->flags & kMatSpecular) != 0) {
        channel_colour(material->specular, object, record->specular);
    }
    record->roughness = (material->flags & kMatRoughness) != 0 ? mat_roughness(material) : 0.0f;
    return 0;
}

// Builds a temporary material with the defaults and shades it without an object colour, so a
// channel set to follow the object takes the fixed green.
void mat_shader_default(SurfaceRecord* record) {
    Material* material = mat_init(mat_new_zeroed());
    mat_shader_record(material, -1.0, -1.0, -1.0, record);
    mat_free(&material);
}
