// Character sets: conversion between native 8-bit text and 16-bit text.
//
// A set maps native codes (one byte, or a lead byte and a second byte) to 16-bit codes and back.
// Characters a set cannot represent travel as the 7-byte escape "\U+XXXX" (a backslash, "U+",
// four upper-case hexadecimal digits); reading an escape gives its code back, except that the
// escape of U+E800 stands for nothing. Wherever a set argument is null the default set is used.
//
// This file holds the conversions, the built-in set "ascii" (codes 0 to 127 both ways; bytes
// 128 to 255 read as U+FFFD) and the lookup of sets by name; sets defined by files join the
// registry through KuvRegisterCharSet.
#pragma once

#include <cstdint>

struct KuvCharSet {
    KuvCharSet* next;                // next set of the registry
    std::uint16_t* to_ucs[256];      // by first native byte: 256 codes by last byte, or null
    std::uint16_t* to_native[256];   // by high byte of a 16-bit code: 256 native codes, or null
    std::uint16_t lead_bytes[16];    // bit 0x8000 >> (b & 15) of word b >> 4: b is a lead byte
    int kind;                        // 3: native codes are the 16-bit codes themselves
    int flags;                       // kept, not interpreted
    char name[32];
};

// A kind whose native codes are the 16-bit codes (lead byte high).
inline constexpr int kKuvCharSetKindDirect = 3;

// The set named `name` (case-blind in ASCII), null when none is known; null `name` gives the
// default set.
const KuvCharSet* KuvFindCharSet(const char* name);

// The default set ("ascii" until another one is made the default).
const KuvCharSet* KuvDefaultCharSet();
void KuvSetDefaultCharSet(const KuvCharSet* set);

// Links a set into the registry, where KuvFindCharSet finds it by name; the caller keeps it
// alive as long as the program may use it.
void KuvRegisterCharSet(KuvCharSet* set);

// Whether byte `b` starts a two-byte native character in `set`.
bool KuvIsLeadByte(const KuvCharSet* set, unsigned char b);

// Converts at most `n` units (-1: up to the terminator) of `text` into `out`, whose size in bytes
// is `size` (-1: unlimited); a character that does not fit in full ends the conversion; a NUL
// follows when room is left. Returns the bytes written, the NUL not counted. Unrepresentable
// characters become escapes; the Strict form records and raises 8725 instead.
int KuvUcsToNative(char* out, int size, const char16_t* text, int n, const KuvCharSet* set);
int KuvUcsToNativeStrict(char* out, int size, const char16_t* text, int n, const KuvCharSet* set);

// The bytes KuvUcsToNative (or the Strict form, raising 8725 alike) would write.
int KuvUcsNativeLength(const char16_t* text, int n, const KuvCharSet* set);
int KuvUcsNativeLengthStrict(const char16_t* text, int n, const KuvCharSet* set);

// Converts native text of `length` bytes (-1: up to the NUL) into `out` of `size` units (-1:
// unlimited); a 0 follows when room is left. Returns the units written, the 0 not counted.
int KuvNativeToUcs(char16_t* out, int size, const char* native, int length, const KuvCharSet* set);

// The units KuvNativeToUcs writes for the text (each escape counts as one unit).
int KuvNativeUcsLength(const char* native, int length, const KuvCharSet* set);

// The 16-bit code of native code `code` (first byte in the low half, second byte above it), or
// 0xFFFD.
char16_t KuvNativeCharToUcs(std::uint32_t code, const KuvCharSet* set);

// The native bytes of `unit` packed first byte lowest, or -1 when the set has no mapping.
std::int32_t KuvUcsCharToNative(char16_t unit, const KuvCharSet* set);
