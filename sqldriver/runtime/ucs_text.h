// Functions on bare null-terminated 16-bit text.
#pragma once

struct KuvCharSet;

// Units before the terminator; 0 for null.
int KuvUcsLen(const char16_t* text);

// Compares at most `n` units (-1: the whole texts) as unsigned 16-bit numbers: the difference of
// the first differing units, 0 when equal. A null text or n = 0 raises 40971 (0 when the raise
// returns). The NoCase forms map both sides with KuvUcToUpper first.
int KuvUcsCompare(const char16_t* a, const char16_t* b, int n);
int KuvUcsCompareNoCase(const char16_t* a, const char16_t* b, int n);

// As KuvUcsCompare, with the second text native, decoded character by character through `set`
// (null: the default set).
int KuvUcsCompareNative(const char16_t* a, const char* native, int n, const KuvCharSet* set);
int KuvUcsCompareNativeNoCase(const char16_t* a, const char* native, int n, const KuvCharSet* set);

// The order of two unit runs of the given lengths, compared over at most `n` units (-1: all):
// an empty run sorts before a non-empty one; otherwise the difference of the first differing
// units (a shorter run's end reads as 0). `fold` maps units first (null: none).
int KuvUcsOrder(const char16_t* a, int a_length, const char16_t* b, int b_length, int n,
                char16_t (*fold)(char16_t));
