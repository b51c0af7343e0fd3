// The Material record: three colour channels, transparency, roughness, refraction, bump,
// self-illumination and reflection, each of which can carry texture maps, a shading-options
// block, a chain of named binary chunks and eight property reals; and the procedural kinds
// (granite, marble, wood), whose parameter block is a named chunk in the diffuse channel's first
// map slot.
//
// Every record is owned by the record that points to it, copies are deep, and all memory comes
// from the host's heap (rnd_alloc, rnd_free); a null text stays null. A kind outside the valid
// ones met while releasing, copying or setting is a fatal internal error (messages (53,2) to
// (53,6), then rnd_fatal).
#pragma once

#include <cstddef>
#include <cstdint>

// ---- The record ------------------------------------------------------------------------------

struct NamedChunk {
    NamedChunk* next;
    char* name;
    std::int16_t length;  // bytes
    unsigned char* data;  // a private copy of `length` bytes
};

// A file map's optional record of six fields; never created here, stored as an empty group.
struct FileMapExtra {
    std::uint32_t word_a;
    std::uint32_t word_b;
    std::uint16_t short_a;
    std::uint16_t short_b;
    std::uint16_t short_c;
    float real;
};

// Texture coordinates of a map: the scales are repeats per unit, the tilings 1 (tile) or 2
// (do not tile).
struct MapTransform {
    float u_scale;
    float u_offset;
    std::uint32_t u_tiling;
    float v_scale;
    float v_offset;
    std::uint32_t v_tiling;
    float rotation;
};

struct FileMap {
    char* file_name;
    FileMapExtra* extra;
    std::int32_t filter;  // 1, or 3 for summed-area filtering; 0 when set by the LISP form
    std::uint8_t option_a;
    std::uint8_t option_b;
    NamedChunk* chunks;
    MapTransform transform;
};

struct NamedList {
    char* name;
    NamedChunk* chunks;
};

inline constexpr std::uint32_t kMapNone = 0;
inline constexpr std::uint32_t kMapFile = 1;
inline constexpr std::uint32_t kMapNamedList = 2;

struct MapRef {
    std::uint32_t kind;  // kMapNone, kMapFile, kMapNamedList
    union {
        FileMap file;
        NamedList list;
    };
};

struct MapSlot {
    MapRef map;
    MapRef* mask;  // the mask map, may be null
};

struct ColorChannel {
    float colour[3];  // red, green, blue 0..1, or kByAci
    float value;      // intensity factor
    char* label;      // always null
    float label_value;
    MapSlot* map;
    float map_amount;
    MapSlot* map2;
    float map2_amount;
};

struct ScalarChannel {
    float value;
    float scale;
    char* label;
    float label_value;
    MapSlot* map;
    float map_amount;
    MapSlot* map2;
    float map2_amount;
};

inline constexpr std::uint32_t kChannelNone = 0;
inline constexpr std::uint32_t kChannelScalar = 1;
inline constexpr std::uint32_t kChannelColour = 3;

struct ChannelValue {
    std::uint32_t kind;  // kChannelNone, kChannelScalar, kChannelColour
    union {
        ScalarChannel scalar;
        ColorChannel colour;
    };
};

struct TransparencyBlock {
    std::uint32_t falloff_on;
    ChannelValue opacity;  // kind 1: transparency = 1 - opacity
    float falloff_in;
    float falloff_out;
    float falloff;
};

struct BumpBlock {
    std::uint32_t enabled;
    float scale;
    MapSlot* map;
    float amount;
    MapSlot* map2;
    float map2_amount;
};

struct SelfIllumBlock {
    float amount;
    ColorChannel channel;
};

struct ReflectionBlock {
    std::uint32_t flags;  // 1 automatic, 2 reflection map, 4 value follows the specular value
    ChannelValue value;
    float map_amount;
    MapSlot* map;
    float transform[3][3];
};

struct RefractionBlock {
    std::uint32_t kind;  // 3 when the index differs from 1.0, else 0; never stored
    float factor_a;
    float factor_b;
    ChannelValue index;
    std::uint32_t word_a;
    float factor_c;
    MapSlot* map;
};

struct ShadingLevel {
    std::uint32_t model;  // 0 flat, 1, 2
    std::uint32_t smooth;
    std::uint32_t reserved_b;
    float reserved_c;
};

struct ShadingOptions {
    std::uint32_t lock_flags;  // 1 ambient and 2 specular locked to the diffuse colour
    std::uint32_t render_mode;
    std::uint32_t reserved_a;
    ShadingLevel shading;
    std::uint32_t reserved_d;
    std::uint32_t sides;  // 2 two-sided, 0 one-sided
    NamedChunk* chunks;
};

// The flags of the parts a material has.
inline constexpr std::uint32_t kMatAmbient = 0x1;
inline constexpr std::uint32_t kMatDiffuse = 0x2;
inline constexpr std::uint32_t kMatSpecular = 0x4;
inline constexpr std::uint32_t kMatTransparency = 0x8;
inline constexpr std::uint32_t kMatExtraScalar = 0x10;
inline constexpr std::uint32_t kMatRoughness = 0x20;
inline constexpr std::uint32_t kMatBump = 0x40;
inline constexpr std::uint32_t kMatSelfIllum = 0x80;
inline constexpr std::uint32_t kMatReflection = 0x100;
inline constexpr std::uint32_t kMatRefraction = 0x200;

inline constexpr int kMatProperties = 8;

struct Material {
    char* name;
    char* version;
    char* description;
    std::uint32_t reserved;
    std::uint32_t flags;
    ColorChannel ambient;
    ColorChannel diffuse;
    ColorChannel specular;
    TransparencyBlock transparency;
    ScalarChannel extra_scalar;
    ScalarChannel roughness;
    BumpBlock bump;
    SelfIllumBlock self_illum;
    ReflectionBlock reflection;
    RefractionBlock refraction;
    NamedChunk* chunks;
    ShadingOptions options;
    float properties[kMatProperties];
};

// The colour that takes the object's colour index when shaded.
inline constexpr float kByAci[3] = {-1.0f, -1.0f, -1.0f};
bool colour_is_by_aci(const float* colour);

// What the renderer receives of a material.
struct SurfaceRecord {
    float ambient[3];
    float diffuse[3];
    float specular[3];
    float roughness;
};

// ---- Construction, copy and release ----------------------------------------------------------

Material* mat_new_zeroed();
Material* mat_init(Material* material);  // the defaults; flags 0x3F
Material* mat_copy(const Material* material);
int mat_free(Material** material);  // 1, the pointer set null
void mat_set_version(Material* material);

// ---- Setters (each frees what it replaces) ---------------------------------------------------

void channel_set(ColorChannel* channel, const float* colour, float value);
void scalar_set(ScalarChannel* channel, float value, float scale);
void chvalue_set(ChannelValue* value, float amount, float scale, std::uint32_t kind,
                 const float* colour = nullptr);
void chvalue_free(ChannelValue* value);
void chvalue_copy(ChannelValue* target, const ChannelValue* source);
void chvalue_set_scalar(ChannelValue* value, float amount);
void chvalue_set_map(ChannelValue* value, MapSlot* map, float amount);  // takes the slot
float chvalue_map_amount(const ChannelValue* value);

void mat_set_ambient(Material* material, const float* colour, float value);
void mat_set_diffuse(Material* material, const float* colour, float value);
void mat_set_specular(Material* material, const float* colour, float value);
void mat_set_opacity(Material* material, float value);
void mat_set_transparency(Material* material, float transparency);
float mat_transparency(const Material* material);
void mat_set_extra_scalar(Material* material, float value);
void mat_set_roughness(Material* material, float value);
void mat_set_refraction(Material* material, float index);
void mat_reset_bump(Material* material);
void mat_reset_selfillum(Material* material);
void mat_reset_reflection(Material* material);
void mat_reset_refraction(Material* material);
void mat_ambient_lock(Material* material, int on);
void mat_specular_lock(Material* material, int on);
void mat_set_properties(Material* material);

// ---- Accessors used by the LISP forms --------------------------------------------------------

void mat_colour(const ColorChannel* channel, double* rgb);  // three doubles
float mat_roughness(const Material* material);              // value × scale
float mat_reflection_amount(const Material* material);
int mat_reflection_follows_specular(const Material* material);
float mat_bump_amount(const Material* material);
float mat_opacity_map_amount(const Material* material);
float mat_refraction_index(const Material* material);

// ---- Maps, slots and chunk chains ------------------------------------------------------------

void map_set_file(MapRef* map, const char* file_name, std::int32_t filter, std::uint8_t option_a,
                  std::uint8_t option_b);
void map_set_named_list(MapRef* map, const char* name, NamedChunk* chain);  // takes the chain
void map_ref_free(MapRef* map);
void map_ref_copy(MapRef* target, const MapRef* source);
MapSlot* map_slot_copy(const MapSlot* slot);
void map_free_ptr(MapSlot** slot);
MapRef* map_ref_copy_ptr(const MapRef* map);  // a new copy, null for null
void map_ref_free_ptr(MapRef** map);

const char* map_file_name(const MapRef* map);
const char* map_file_name_or_empty(const MapRef* map);
void map_tiling(const MapRef* map, double* u, double* v);
void map_offsets(const MapRef* map, double* u, double* v);
double map_rotation(const MapRef* map);
bool map_tiles(const MapRef* map);
MapSlot* map_source(ChannelValue* value);

NamedChunk* chunk_new(const char* name, const void* data, std::int16_t length);
NamedChunk* chunk_chain_copy(const NamedChunk* chain);
void chunk_chain_free(NamedChunk** chain);

// ---- Procedural kinds ------------------------------------------------------------------------

inline constexpr int kMatStandard = 0;
inline constexpr int kMatGranite = 1;
inline constexpr int kMatMarble = 2;
inline constexpr int kMatWood = 3;

inline constexpr std::size_t kGraniteBlockSize = 200;
inline constexpr std::size_t kMarbleBlockSize = 112;
inline constexpr std::size_t kWoodBlockSize = 152;

int mat_kind(const Material* material);
const unsigned char* kind_find_chunk(const MapSlot* slot, const char* list_name,
                                     const char* chunk_name);
int mat_kind_by_name(char* name);  // upper-cases in place; 0..3, 4 none, -1 null
// The parameter block of the kind (the default block attached first when missing); its bytes
// are the stored little-endian layout.
unsigned char* mat_granite(Material* material);
unsigned char* mat_marble(Material* material);
unsigned char* mat_wood(Material* material);

// ---- Shading ---------------------------------------------------------------------------------

// 0 on success, -1 for a null material or a missing procedural block. The object colour is -1
// in each component when there is none.
int mat_shader_record(const Material* material, double red, double green, double blue,
                      SurfaceRecord* record);
void mat_shader_default(SurfaceRecord* record);
