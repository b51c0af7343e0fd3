// Character sets: conversion between native 8-bit text and 16-bit text, and the registry of
// sets by name.
//
// A set maps native codes (one byte, or a lead byte and a second byte) to 16-bit codes and back.
// Characters a set cannot represent travel as the 7-byte escape "\U+XXXX" (a backslash, "U+",
// four upper-case hexadecimal digits); reading an escape gives its code back, except that the
// escape of U+E800 stands for nothing. Wherever a set argument is null the default set is used.
//
// The registry holds the built-in set "ascii" (codes 0 to 127 both ways; bytes 128 to 255 read
// as U+FFFD), the sets loaded from definition files named in section "Character Sets" of
// kuv.ini, and sets that a caller registers. Names compare case-blind in ASCII. The registry
// has a lock of its own, so connection threads may load sets on first use; a set, once in the
// registry, is only read until KuvFreeCharSets.
//
// A definition file holds in group 1: message 3 the kind (first byte), 4 the flags (first
// byte), 5 the lead-byte bitmap (16 units), then, for kinds other than 3 and 4, rows of 257
// units {first byte r, the 16-bit codes of native codes r x 256 + 0 .. + 255}, and an end
// message {0xFFFF}. Failures are recorded in the current request context and raised:
//   8725   a character not in the repertoire (strict conversions)
//   40988  the name has no key in section "Character Sets"
//   40989  the definition file is not found
//   40990  the definition file is malformed (any other message length, a row above 255)
#pragma once

#include <cstdint>

class CKuvProfile;

struct KuvCharSet {
    KuvCharSet* next;               // next set of the registry
    std::uint16_t* to_ucs[256];     // by first native byte: 256 codes by last byte, or null
    std::uint16_t* to_native[256];  // by high byte of a 16-bit code: 256 native codes, or null
    std::uint16_t lead_bytes[16];   // bit 0x8000 >> (b & 15) of word b >> 4: b is a lead byte
    int kind;                       // 3: native codes are the 16-bit codes themselves
    int flags;                      // kept, not interpreted
    char name[32];
};

// A kind whose native codes are the 16-bit codes (lead byte high).
inline constexpr int kKuvCharSetKindDirect = 3;

// U+FFFD, the replacement character: the 16-bit code of a native code that a set has no
// character for, and what the rows of a set hold until their pairs are entered.
inline constexpr char16_t kKuvUnmappedChar = 0xFFFD;

inline constexpr std::int32_t kKuvErrCharSetUndefined = 40988;
inline constexpr std::int32_t kKuvErrCharSetFileNotFound = 40989;
inline constexpr std::int32_t kKuvErrCharSetFileInvalid = 40990;

// ---- Registry --------------------------------------------------------------------------------

// The set named `name`: the default set for null, the built-in one for "ascii", a set already
// in the registry, or else the set loaded from its definition file, its key read through
// `profile` (null: a CKuvConfig of kuv.ini made for the call). Failures raise (see above) and
// leave the registry as it was; null when the raise returns.
const KuvCharSet* KuvLoadCharSet(const char* name, CKuvProfile* profile);
// KuvLoadCharSet(name, null).
const KuvCharSet* KuvFindCharSet(const char* name);
const KuvCharSet* KuvGetCharSet(const char* name);

// The default set ("ascii" until another one is made the default) and its name.
const KuvCharSet* KuvDefaultCharSet();
const char* KuvDefaultCharSetName();
// The name of `set` (null: the default set).
const char* KuvCharSetName(const KuvCharSet* set);

// Loads the named set and makes it the default; returns it (null when the raise returns).
const KuvCharSet* KuvSetDefaultCharSet(const char* name, CKuvProfile* profile);

// Links a set that the caller owns (and keeps alive while the program may use it) into the
// registry, where it is found by name; KuvFreeCharSets leaves it to the caller.
void KuvRegisterCharSet(KuvCharSet* set);

// Frees every loaded set and makes "ascii" the default again.
void KuvFreeCharSets();

// ---- Building a set --------------------------------------------------------------------------

// Enters the pair (native code `native`: one byte, or first byte x 256 + second byte; 16-bit
// `code`) in both maps of `set`, making the rows it needs from the driver's heap (filled with
// 0xFFFD); an entry already set keeps its first pair, and a `code` of 0xFFFD enters nothing.
void KuvCharSetMap(KuvCharSet* set, std::uint32_t native, char16_t code);

// Frees the rows of a set made by KuvCharSetMap and the set itself (null is ignored).
void KuvFreeCharSet(KuvCharSet* set);

// ---- Conversions -----------------------------------------------------------------------------

// Whether byte `b` starts a two-byte native character in `set`.
bool KuvIsLeadByte(const KuvCharSet* set, unsigned char b);

// The code of an escape "\U+XXXX" at `text` with `remaining` bytes, or -1 when there is none.
int KuvParseUcsEscape(const char* text, int remaining);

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
// A base character followed by combining marks (unicode_tables.h) is written as the character
// they compose to, where the Unicode tables define one; marks that compose to nothing are
// written as they are, so nothing is lost.
int KuvNativeToUcs(char16_t* out, int size, const char* native, int length, const KuvCharSet* set);

// The units of the text before composition (each escape counts as one unit).
int KuvNativeUcsLength(const char* native, int length, const KuvCharSet* set);

// The 16-bit code of the native character at *cursor (0 at the NUL, which is not passed); the
// cursor moves past the character.
char16_t KuvNextNativeChar(const char** cursor, const KuvCharSet* set);

// The 16-bit code of native code `code` (first byte in the low half, second byte above it), or
// 0xFFFD.
char16_t KuvNativeCharToUcs(std::uint32_t code, const KuvCharSet* set);

// The native bytes of `unit` packed first byte lowest, or -1 when the set has no mapping.
std::int32_t KuvUcsCharToNative(char16_t unit, const KuvCharSet* set);

// The conversions above with the set named by `set_name` (KuvFindCharSet).
int KuvUcsToNativeIn(char* out, int size, const char16_t* text, int n, const char* set_name);
int KuvNativeToUcsIn(char16_t* out, int size, const char* native, int length, const char* set_name);
char16_t KuvNativeCharToUcsIn(std::uint32_t code, const char* set_name);
std::int32_t KuvUcsCharToNativeIn(char16_t unit, const char* set_name);

// Records condition `code` (8725 or 40988 to 40990) in the current request context with its
// text from group 7 of the runtime message file: for 8725 formatted with `character` and
// `name`, for the others with `name`.
void KuvReportCharSetError(std::int32_t code, char16_t character, const char* name);
