// The material library records: the material entries of a chunk stream (the library file
// "render.mlb", or the materials of a model file) read into MliRecords, released, looked up by
// name, and converted to and from a Material.
//
// Reading is flat: chunk headers follow one another without regard to nesting; containers are
// entered (only their header is read), known leaves read, anything else passed over by its
// length. A failed read inside a known chunk goes on after that chunk; a chunk shorter than its
// header or running past its parent or the file ends the reading with message (73,2) in the
// host's alert box. Texts longer than their field are cut to it. All memory is the host's heap;
// an allocation that fails ends the command with message (73,1).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/file.h"
#include "render/data/material.h"

// A colour with its two forms; `main` and `linear` hold three bytes or three reals by kind.
struct MliTriple {
    std::uint8_t bytes[3];
    float reals[3];
};
inline constexpr std::uint16_t kMliKindNone = 0;
inline constexpr std::uint16_t kMliMainReals = 0x10;
inline constexpr std::uint16_t kMliMainBytes = 0x11;
inline constexpr std::uint16_t kMliLinearBytes = 0x12;
inline constexpr std::uint16_t kMliLinearReals = 0x13;
struct MliColour {
    MliTriple main;
    MliTriple linear;
    std::uint16_t main_kind;    // kMliMainReals, kMliMainBytes or none
    std::uint16_t linear_kind;  // kMliLinearBytes, kMliLinearReals or none
};

inline constexpr std::int16_t kMliNoTiling = 0x10;
inline constexpr std::int16_t kMliSummedArea = 0x20;
inline constexpr std::size_t kMliMapFileName = 14;
struct MliMap {
    std::int16_t percent;
    char file_name[kMliMapFileName];
    std::uint32_t params_set;  // 1 when any parameter chunk was read
    std::int16_t tiling;       // kMliNoTiling, kMliSummedArea
    float blur;
    float u_scale, v_scale;  // 1.0 by default
    float u_offset, v_offset;
    float rotation;
    MliColour tint1, tint2, tint_red, tint_green, tint_blue;
};
// The map as it is kept whole in a Material's chunk "REFLECTIONMAP".
inline constexpr std::size_t kMliMapBytes = 188;
void mli_map_defaults(MliMap* map);
void mli_map_pack(const MliMap& map, unsigned char bytes[kMliMapBytes]);
void mli_map_unpack(const unsigned char bytes[kMliMapBytes], MliMap* map);

// The automatic reflection parameters, kept whole in a Material's chunk "AUTOREFLECTION".
inline constexpr std::size_t kMliAutoReflectionBytes = 12;
struct MliAutoReflection {
    std::uint8_t byte_a, byte_b;
    std::int16_t short_a;
    std::uint32_t long_a, long_b;
};
void mli_auto_pack(const MliAutoReflection& record, unsigned char bytes[kMliAutoReflectionBytes]);
void mli_auto_unpack(const unsigned char bytes[kMliAutoReflectionBytes], MliAutoReflection* record);

struct MliBlob {
    std::int16_t length;  // the chunk's data length
    unsigned char* data;  // null when the length is below 1
};

// The procedural parameter blocks in the layout of the Material's blocks (kGraniteBlockSize and
// the others); each may be null.
struct MliProcedural {
    unsigned char* granite;
    unsigned char* marble;
    unsigned char* wood;
};

// The map slots of a record, in the record's order.
enum MliMapIndex {
    kMliTexture,
    kMliTextureMask,
    kMliTexture2,
    kMliTexture2Mask,
    kMliOpacity,
    kMliOpacityMask,
    kMliReflection,
    kMliReflectionMask,
    kMliBump,
    kMliBumpMask,
    kMliShininess,
    kMliShininessMask,
    kMliSelfIllum,
    kMliSelfIllumMask,
    kMliSpecular,
    kMliSpecularMask,
    kMliMapCount
};
inline constexpr int kMliBlobCount = 15;  // in the order of kChunkProceduralData
inline constexpr std::size_t kMliNameSize = 20;
inline constexpr std::size_t kMliNameCompared = 17;

struct MliRecord {
    MliRecord* next;
    char name[kMliNameSize];
    MliColour ambient, diffuse, specular;
    std::uint32_t use_falloff, falloff_in, use_refl_blur, two_sided, self_illum, decal, additive,
        wire, soften, face_map, supersample;
    std::int16_t shininess, shin_strength, transparency, falloff, refl_blur;
    std::int16_t shading;  // 1 flat .. 4
    std::int16_t self_illum_pct, bump_pct;
    float wire_size;
    MliMap* maps[kMliMapCount];
    MliAutoReflection* auto_cubic;
    MliBlob* procedural_data[kMliBlobCount];
    std::uint32_t by_aci;  // the diffuse colour follows the colour index
    std::uint32_t refl_flags;
    std::uint32_t lock_flags;
    MliProcedural* procedural;
    float properties[kMatProperties];
};

struct MliLibrary {
    MliRecord* head;
};

// ---- Reading ---------------------------------------------------------------------------------

// 1 when the stream begins with a chunk 0x3DAA: its records in the library, their number in
// `count`; -5001 otherwise, with an empty library and count 0.
int mli_load(MliLibrary* library, int* count, platform::File& file);
// The material entries from the file's position to its end (at an entry's header, or after
// the library's); the number of records read, 0 when there is none.
int mli_parse(MliLibrary* library, platform::File& file);

// ---- Records ---------------------------------------------------------------------------------

MliRecord* mli_record_new();  // zeroed
void mli_record_free(MliRecord* record);
void mli_free(MliLibrary* library);  // every record; head null
// The first record of the chain whose name equals `name` over 17 characters; null when none.
MliRecord* mli_find(const char* name, MliRecord* first);

// ---- Conversion ------------------------------------------------------------------------------

// A new Material; the diffuse colour follows the colour index only with allow_by_aci.
Material* mli_to_material(const MliRecord* record, int allow_by_aci);
// A new record; a colour that follows the colour index takes that of `aci`, or the library's
// colour for no object colour when `aci` is -1.
MliRecord* material_to_mli(const Material* material, int aci);
