// The SQL keyword tables: set, numeric, string and datetime function names and the 212
// reserved words, each sorted by its 8-bit texts, each entry with its code.
//
// Reserved words carry the lexer's token codes: counting from 0 in alphabetical order, entry i
// has 28 + i up to DEC (76), DECIMAL has 76 too, and from DECLARE (i = 50) on entry i has
// 27 + i, so ZONE has 238.
#pragma once

class CKuvUcStr;

struct KuvKeyword {
    const char* text;
    int code;
};

// The index of `text` in `table` of `count` entries (case-blind binary search), or -1.
int KuvKeywordSearch(const CKuvUcStr& text, const KuvKeyword* table, int count);

// The table a word is found in by KuvFindKeyword.
enum class EKuvKeywordKind {
    kNone,
    kSetFunction,
    kNumericFunction,
    kStringFunction,
    kDatetimeFunction,
    kReservedWord,
};

struct KuvKeywordMatch {
    EKuvKeywordKind kind;
    int code;  // the entry's code; 0 for kNone
};

// The five tables searched at once for the `length` units at `units`, case-blind as the
// KuvLookup functions below search, the function tables before the reserved words: one hash
// look-up for a word of ASCII units, the five searches for any other word.
KuvKeywordMatch KuvFindKeyword(const char16_t* units, int length);

// The entry's code, or -1 (the reserved words: -3).
int KuvLookupSetFunction(const CKuvUcStr& text);
int KuvLookupNumericFunction(const CKuvUcStr& text);
int KuvLookupStringFunction(const CKuvUcStr& text);
int KuvLookupDatetimeFunction(const CKuvUcStr& text);
int KuvLookupReservedWord(const CKuvUcStr& text);

// The reserved words in order, and their count (212).
const KuvKeyword* KuvReservedWords();
int KuvReservedWordCount();

// Whether `text` can only be a delimited identifier: it does not begin with a letter (an empty
// text neither), it is a function name or reserved word (case-blind), or a later unit is
// neither a letter, a digit nor "_". Letters and digits are classified as unicode_class.h does.
bool KuvNeedsDelimiting(const CKuvUcStr& text);
