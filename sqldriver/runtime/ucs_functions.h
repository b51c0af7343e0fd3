// The 16-bit counterparts of the run-time library's string functions, on texts ended by a 0
// unit (ucs_text.h holds KuvUcsLen and the comparisons these build on).
#pragma once

#include <cstdint>

// Copies `source` with its 0 into `target`; returns `target`.
char16_t* KuvUcsCpy(char16_t* target, const char16_t* source);
// Copies at most n units; the 0 is written only when fewer than n - 1 units were copied.
char16_t* KuvUcsNCpy(char16_t* target, const char16_t* source, int n);
// Appends `source` behind `target`'s text; returns `target`.
char16_t* KuvUcsCat(char16_t* target, const char16_t* source);
// Appends at most n units and always writes the 0.
char16_t* KuvUcsNCat(char16_t* target, const char16_t* source, int n);

// The difference of the first differing codes (unsigned), 0 when equal; the counted forms look
// at most n units. Null texts (and n below 1) raise 40971. The I forms map each unit with
// KuvUcToUpper first.
int KuvUcsCmp(const char16_t* a, const char16_t* b);
int KuvUcsNCmp(const char16_t* a, const char16_t* b, int n);
int KuvUcsICmp(const char16_t* a, const char16_t* b);
int KuvUcsNICmp(const char16_t* a, const char16_t* b, int n);

// The first or last occurrence of `pattern` in `text`, or null. An empty pattern gives the
// position of the text's 0; a null text or pattern gives null.
const char16_t* KuvUcsStr(const char16_t* text, const char16_t* pattern);
const char16_t* KuvUcsRStr(const char16_t* text, const char16_t* pattern);

// The first or last position at which the text, read through KuvUcsNextComposed, yields
// `code`, or null; code 0 gives the position of the 0.
const char16_t* KuvUcsChr(const char16_t* text, char16_t code);
const char16_t* KuvUcsRChr(const char16_t* text, char16_t code);

// Map every unit in place (KuvUcToUpper, KuvUcToLower); return `text`.
char16_t* KuvUcsUpr(char16_t* text);
char16_t* KuvUcsLwr(char16_t* text);

// The text converted to the default character set (at most 64 bytes) and read by the run-time
// library's conversions; `end`, when given, receives the position behind what was read.
double KuvUcsToDouble(const char16_t* text);
int KuvUcsToInt(const char16_t* text);
std::int32_t KuvUcsToLong(const char16_t* text);
double KuvUcsStrToDouble(const char16_t* text, const char16_t** end);
std::int32_t KuvUcsStrToLong(const char16_t* text, const char16_t** end, int base);

// The bytes the text takes in an index key: 4 per unit, whatever the character set.
int KuvUcsKeyBytes(const char16_t* text);
// The bytes the text needs in the character set named `set_name` (the default when null).
int KuvUcsNativeSize(const char16_t* text, const char* set_name);
// `bytes` bytes from the driver's heap, zero-filled.
char16_t* KuvUcsAlloc(std::uint32_t bytes);
