// The identifiers of the chunk files: the model file and the material library "render.mlb"
// share one layout, a tree of chunks, each a 16-bit id and a 32-bit length (header included)
// followed by its fixed payload and its children. So far the ids of the material library and
// of the material entries of a model file.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kChunkHeaderSize = 6;  // u16 id, u32 length

// ---- Roots and entries -------------------------------------------------------------------------

inline constexpr std::uint16_t kChunkMaterialLibrary = 0x3DAA;  // root of render.mlb
inline constexpr std::uint16_t kChunkMaterialEntry = 0xAFFF;    // one material

// ---- Colour and percentage sub-chunks ----------------------------------------------------------

inline constexpr std::uint16_t kChunkColourReals = 0x0010;        // rgbf
inline constexpr std::uint16_t kChunkColourBytes = 0x0011;        // rgb24
inline constexpr std::uint16_t kChunkLinearColourBytes = 0x0012;  // rgb24, the second form
inline constexpr std::uint16_t kChunkLinearColourReals = 0x0013;  // rgbf, the second form
inline constexpr std::uint16_t kChunkPercentShort = 0x0030;       // u16 0..100
inline constexpr std::uint16_t kChunkPercentReal = 0x0031;        // f32 0..1

// ---- Material entry --------------------------------------------------------------------------

inline constexpr std::uint16_t kChunkMatName = 0xA000;      // text
inline constexpr std::uint16_t kChunkMatAmbient = 0xA010;   // colour container
inline constexpr std::uint16_t kChunkMatDiffuse = 0xA020;   // colour container
inline constexpr std::uint16_t kChunkMatSpecular = 0xA030;  // colour container
// Percentage containers.
inline constexpr std::uint16_t kChunkMatShininess = 0xA040;
inline constexpr std::uint16_t kChunkMatShinStrength = 0xA041;
inline constexpr std::uint16_t kChunkMatTransparency = 0xA050;
inline constexpr std::uint16_t kChunkMatFalloff = 0xA052;
inline constexpr std::uint16_t kChunkMatReflBlur = 0xA053;
inline constexpr std::uint16_t kChunkMatSelfIllumPct = 0xA084;
// Flags: empty chunks whose presence means "on".
inline constexpr std::uint16_t kChunkMatSelfIllum = 0xA080;
inline constexpr std::uint16_t kChunkMatTwoSided = 0xA081;
inline constexpr std::uint16_t kChunkMatDecal = 0xA082;
inline constexpr std::uint16_t kChunkMatAdditive = 0xA083;
inline constexpr std::uint16_t kChunkMatWire = 0xA085;
inline constexpr std::uint16_t kChunkMatSupersample = 0xA086;
inline constexpr std::uint16_t kChunkMatFaceMap = 0xA088;
inline constexpr std::uint16_t kChunkMatFalloffIn = 0xA08A;
inline constexpr std::uint16_t kChunkMatSoften = 0xA08C;
inline constexpr std::uint16_t kChunkMatUseFalloff = 0xA240;
inline constexpr std::uint16_t kChunkMatUseReflBlur = 0xA250;
// Values.
inline constexpr std::uint16_t kChunkMatWireSize = 0xA087;  // f32
inline constexpr std::uint16_t kChunkMatShading = 0xA100;   // u16 1..4
inline constexpr std::uint16_t kChunkMatBumpPct = 0xA252;   // u16

// ---- Maps and masks: containers of a percentage (maps only), a name and parameters ------------

inline constexpr std::uint16_t kChunkMapTexture = 0xA200;
inline constexpr std::uint16_t kChunkMapSpecular = 0xA204;
inline constexpr std::uint16_t kChunkMapOpacity = 0xA210;
inline constexpr std::uint16_t kChunkMapReflection = 0xA220;
inline constexpr std::uint16_t kChunkMapBump = 0xA230;
inline constexpr std::uint16_t kChunkMapTexture2 = 0xA33A;
inline constexpr std::uint16_t kChunkMapShininess = 0xA33C;
inline constexpr std::uint16_t kChunkMapSelfIllum = 0xA33D;
inline constexpr std::uint16_t kChunkMaskTexture = 0xA33E;
inline constexpr std::uint16_t kChunkMaskTexture2 = 0xA340;
inline constexpr std::uint16_t kChunkMaskOpacity = 0xA342;
inline constexpr std::uint16_t kChunkMaskBump = 0xA344;
inline constexpr std::uint16_t kChunkMaskShininess = 0xA346;
inline constexpr std::uint16_t kChunkMaskSpecular = 0xA348;
inline constexpr std::uint16_t kChunkMaskSelfIllum = 0xA34A;
inline constexpr std::uint16_t kChunkMaskReflection = 0xA34C;
// Map sub-chunks.
inline constexpr std::uint16_t kChunkMapFileName = 0xA300;     // text, at most 13 characters
inline constexpr std::uint16_t kChunkAutoReflection = 0xA310;  // u8, u8, u16, u32, u32
inline constexpr std::uint16_t kChunkMapTiling = 0xA351;       // u16 flags
inline constexpr std::uint16_t kChunkMapBlur = 0xA353;         // f32
inline constexpr std::uint16_t kChunkMapUScale = 0xA354;       // f32
inline constexpr std::uint16_t kChunkMapVScale = 0xA356;       // f32
inline constexpr std::uint16_t kChunkMapUOffset = 0xA358;      // f32
inline constexpr std::uint16_t kChunkMapVOffset = 0xA35A;      // f32
inline constexpr std::uint16_t kChunkMapRotation = 0xA35C;     // f32
inline constexpr std::uint16_t kChunkMapTint1 = 0xA360;        // rgb24
inline constexpr std::uint16_t kChunkMapTint2 = 0xA362;        // rgb24
inline constexpr std::uint16_t kChunkMapTintRed = 0xA364;      // rgb24
inline constexpr std::uint16_t kChunkMapTintGreen = 0xA366;    // rgb24
inline constexpr std::uint16_t kChunkMapTintBlue = 0xA368;     // rgb24

// ---- Procedural data: raw bytes, the chunk's body
// ------------------------------------------------

inline constexpr std::uint16_t kChunkProceduralData[15] = {0xA320, 0xA32A, 0xA321, 0xA32C, 0xA322,
                                                           0xA32E, 0xA324, 0xA330, 0xA325, 0xA332,
                                                           0xA326, 0xA334, 0xA328, 0xA336, 0xA338};

// ---- The rendering library's private block ------------------------------------------------------

inline constexpr std::uint16_t kChunkPrivate = 0x8000;            // container
inline constexpr std::uint16_t kChunkPrivateBlock = 0x8001;       // an application's block
inline constexpr std::uint16_t kChunkPrivateOwner = 0x8002;       // text: the owning application
inline constexpr std::uint16_t kChunkPrivateProperties = 0x80F9;  // 8 × f32
inline constexpr std::uint16_t kChunkPrivateLockFlags = 0x80FA;   // u32
inline constexpr std::uint16_t kChunkPrivateReflFlags = 0x80FB;   // u32
inline constexpr std::uint16_t kChunkPrivateMarble = 0x80FC;      // 52 bytes
inline constexpr std::uint16_t kChunkPrivateWood = 0x80FD;        // 80 bytes
inline constexpr std::uint16_t kChunkPrivateGranite = 0x80FE;     // 100 bytes
inline constexpr std::uint16_t kChunkPrivateByAci = 0x80FF;       // u16
inline constexpr const char* kPrivateOwnerName = "LUC_RENDER";
