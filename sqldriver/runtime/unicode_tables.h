// The Unicode tables of the database driver: character classes, case partners, alternate
// forms and compositions of the 16-bit codes, read once from group 2 of the runtime message
// file and only read afterwards.
//
// Each table has 256 rows by the high byte of a code, present only where the file defines
// them. Group 2 holds, from message 3 on, kind-9 messages:
//   tables 0 to 8   rows {high byte, 16 bitmap words}, then an end {0xFFFF}
//   tables 10, 11   rows {high byte, 256 codes}, then an end
//   related chars   {composed K, base B, first mark M1, second mark M2 or 0, 0}, then an end
// A bitmap holds code c in bit 0x8000 >> (c & 15) of word (c >> 4) & 15 of row c >> 8.
// From the related characters the loader builds table 9 (every mark), table 12 (per base its
// marks, at most 16, each with the composed character of the base and that mark alone, and its
// mark sets of two marks with their composed characters) and table 13 (per composed character
// its base and marks).
#pragma once

class CKuvXmxReader;

enum EKuvUcTable {
    kKuvUcOtherLetter = 0,  // letters that are neither upper- nor lower-case
    kKuvUcPrintableBlank = 1,
    kKuvUcControl = 2,
    kKuvUcDigit = 3,
    kKuvUcLower = 4,
    kKuvUcPunctuation = 5,
    kKuvUcWhiteSpace = 6,
    kKuvUcUpper = 7,
    kKuvUcHexDigit = 8,
    kKuvUcCombining = 9,
    kKuvUcCasePartner = 10,
    kKuvUcAlternate = 11,
};

// Reads the tables from group 2 of `reader` (the runtime message file's reader when null).
// Returns 1; a message of another length, a high byte above 255, an end that is not 0xFFFF or
// a base with more than 16 marks raises 40972, as do the reader's own failures; the tables
// then stay unloaded. Tables already loaded are kept (the load runs once per process).
int KuvLoadUnicodeTables(CKuvXmxReader* reader = nullptr);

// Frees every row and list; the functions fall back to their unloaded forms again.
void KuvFreeUnicodeTables();

// 1 once the tables are loaded.
int KuvUcTablesLoaded();

// 1 when bitmap table `table` (0 to 9) holds `code`; 0 for a missing row.
int KuvUcBitmapTest(int table, char16_t code);

// U+FFFD, the replacement character: what table 11 holds for a code without an alternate
// form, and what KuvUcMapLookup gives for a missing row of either map table.
inline constexpr char16_t kKuvUcNoEntry = 0xFFFD;

// The entry of map table `table` (10 or 11) for `code`; kKuvUcNoEntry for a missing row.
char16_t KuvUcMapLookup(int table, char16_t code);

// Reads one character at *position and moves the position past it: a base followed by
// combining marks that the tables compose gives the composed character, and the position
// moves past the marks; anything else gives the unit at the position and moves by one (so a
// base with marks that compose to nothing reads as the base, then each mark on its own).
char16_t KuvUcsNextComposed(const char16_t** position);

// Writes the decomposition of `code` into `out` (room for 4 units): base, first mark, the
// second mark when there is one, 0; or the code and 0 when it has none.
void KuvUcDecompose(char16_t* out, char16_t code);
