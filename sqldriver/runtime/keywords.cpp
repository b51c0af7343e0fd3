// The keyword tables and their case-blind binary search.
#include "sqldriver/runtime/keywords.h"

#include <cstdint>
#include <iterator>

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/runtime/unicode_class.h"

namespace {

// Negative, so it cannot be mistaken for a reserved word's code, which runs from 28 to 238. The
// four function lookups answer -1 instead.
constexpr int kNoReservedWord = -3;

// Each of the five tables must stay in ascending order of its upper-case text, or the binary
// search in KuvKeywordSearch misses entries. The codes of the function tables all start at 0, so a
// code identifies a word only together with its table or kind.
constexpr KuvKeyword kSetFunctions[] = {
    {"AVG", 0}, {"COUNT", 1}, {"MAX", 2}, {"MIN", 3}, {"SUM", 4},
};
// The underscore sorts after the upper-case letters, which puts CHARACTER_LENGTH before
// CHAR_LENGTH. The two are synonyms and share code 1, so a code is not an index into the table.
constexpr KuvKeyword kNumericFunctions[] = {
    {"BIT_LENGTH", 0}, {"CHARACTER_LENGTH", 1}, {"CHAR_LENGTH", 1},
    {"EXTRACT", 2},    {"OCTET_LENGTH", 3},     {"POSITION", 4},
};
constexpr KuvKeyword kStringFunctions[] = {
    {"CONVERT", 0}, {"LOWER", 1}, {"SUBSTRING", 2}, {"TRANSLATE", 3}, {"TRIM", 4}, {"UPPER", 5},
};
// A word that is the beginning of another sorts before it, as CURRENT_TIME does before
// CURRENT_TIMESTAMP, because the comparison takes the end of a word as 0.
constexpr KuvKeyword kDatetimeFunctions[] = {
    {"CURRENT_DATE", 0},
    {"CURRENT_TIME", 1},
    {"CURRENT_TIMESTAMP", 2},
};
// Codes rise by one from entry to entry except that DEC and DECIMAL share 76. Up to DEC the code
// is the index plus 28, from DECIMAL on the index plus 27, so code and position must not be
// derived from each other.
constexpr KuvKeyword kReservedWords[] = {
    {"ABSOLUTE", 28},
    {"ACTION", 29},
    {"ADD", 30},
    {"ALL", 31},
    {"ALLOCATE", 32},
    {"ALTER", 33},
    {"AND", 34},
    {"ANY", 35},
    {"ARE", 36},
    {"AS", 37},
    {"ASC", 38},
    {"ASSERTION", 39},
    {"AT", 40},
    {"AUTHORIZATION", 41},
    {"BEGIN", 42},
    {"BETWEEN", 43},
    {"BIT", 44},
    {"BOTH", 45},
    {"BY", 46},
    {"CASCADE", 47},
    {"CASCADED", 48},
    {"CASE", 49},
    {"CAST", 50},
    {"CATALOG", 51},
    {"CHAR", 52},
    {"CHARACTER", 53},
    {"CHECK", 54},
    {"CLOSE", 55},
    {"COALESCE", 56},
    {"COLLATE", 57},
    {"COLLATION", 58},
    {"COLUMN", 59},
    {"COMMIT", 60},
    {"COMMITTED", 61},
    {"CONNECT", 62},
    {"CONNECTION", 63},
    {"CONSTRAINT", 64},
    {"CONSTRAINTS", 65},
    {"CONTINUE", 66},
    {"CORRESPONDING", 67},
    {"CREATE", 68},
    {"CROSS", 69},
    {"CURRENT", 70},
    {"CURRENT_USER", 71},
    {"CURSOR", 72},
    {"DATE", 73},
    {"DAY", 74},
    {"DEALLOCATE", 75},
    {"DEC", 76},
    {"DECIMAL", 76},
    {"DECLARE", 77},
    {"DEFAULT", 78},
    {"DEFERRABLE", 79},
    {"DEFERRED", 80},
    {"DELETE", 81},
    {"DESC", 82},
    {"DESCRIBE", 83},
    {"DESCRIPTOR", 84},
    {"DIAGNOSTICS", 85},
    {"DISCONNECT", 86},
    {"DISTINCT", 87},
    {"DOMAIN", 88},
    {"DOUBLE", 89},
    {"DROP", 90},
    {"ELSE", 91},
    {"END", 92},
    {"END_EXEC", 93},
    {"ESCAPE", 94},
    {"EXCEPT", 95},
    {"EXCEPTION", 96},
    {"EXEC", 97},
    {"EXECUTE", 98},
    {"EXISTS", 99},
    {"EXTERNAL", 100},
    {"FALSE", 101},
    {"FETCH", 102},
    {"FIRST", 103},
    {"FLOAT", 104},
    {"FOR", 105},
    {"FOREIGN", 106},
    {"FOUND", 107},
    {"FROM", 108},
    {"FULL", 109},
    {"GET", 110},
    {"GLOBAL", 111},
    {"GO", 112},
    {"GOTO", 113},
    {"GRANT", 114},
    {"GROUP", 115},
    {"HAVING", 116},
    {"HOUR", 117},
    {"IDENTITY", 118},
    {"IMMEDIATE", 119},
    {"IN", 120},
    {"INDEX", 121},
    {"INDICATOR", 122},
    {"INITIALLY", 123},
    {"INNER", 124},
    {"INPUT", 125},
    {"INSENSITIVE", 126},
    {"INSERT", 127},
    {"INT", 128},
    {"INTEGER", 129},
    {"INTERSECT", 130},
    {"INTERVAL", 131},
    {"INTO", 132},
    {"IS", 133},
    {"ISOLATION", 134},
    {"JOIN", 135},
    {"KEY", 136},
    {"LANGUAGE", 137},
    {"LAST", 138},
    {"LEADING", 139},
    {"LEFT", 140},
    {"LEVEL", 141},
    {"LIKE", 142},
    {"LOCAL", 143},
    {"MATCH", 144},
    {"MINUTE", 145},
    {"MODULE", 146},
    {"MONTH", 147},
    {"NAMES", 148},
    {"NATIONAL", 149},
    {"NATURAL", 150},
    {"NCHAR", 151},
    {"NEXT", 152},
    {"NO", 153},
    {"NOT", 154},
    {"NULL", 155},
    {"NULLIF", 156},
    {"NUMERIC", 157},
    {"OF", 158},
    {"ON", 159},
    {"ONLY", 160},
    {"OPEN", 161},
    {"OPTION", 162},
    {"OR", 163},
    {"ORDER", 164},
    {"OUTER", 165},
    {"OUTPUT", 166},
    {"OVERLAPS", 167},
    {"PAD", 168},
    {"PARTIAL", 169},
    {"PRECISION", 170},
    {"PREPARE", 171},
    {"PRESERVE", 172},
    {"PRIMARY", 173},
    {"PRIOR", 174},
    {"PRIVILEGES", 175},
    {"PROCEDURE", 176},
    {"PUBLIC", 177},
    {"READ", 178},
    {"REAL", 179},
    {"REFERENCES", 180},
    {"RELATIVE", 181},
    {"REPEATABLE", 182},
    {"RESTRICT", 183},
    {"REVOKE", 184},
    {"RIGHT", 185},
    {"ROLLBACK", 186},
    {"ROWS", 187},
    {"SCHEMA", 188},
    {"SCROLL", 189},
    {"SECOND", 190},
    {"SECTION", 191},
    {"SELECT", 192},
    {"SERIALIZABLE", 193},
    {"SESSION", 194},
    {"SESSION_USER", 195},
    {"SET", 196},
    {"SIZE", 197},
    {"SMALLINT", 198},
    {"SOME", 199},
    {"SPACE", 200},
    {"SQL", 201},
    {"SQLCODE", 202},
    {"SQLERROR", 203},
    {"SQLSTATE", 204},
    {"SYSTEM_USER", 205},
    {"TABLE", 206},
    {"TEMPORARY", 207},
    {"THEN", 208},
    {"TIME", 209},
    {"TIMESTAMP", 210},
    {"TIMEZONE_HOUR", 211},
    {"TIMEZONE_MINUTE", 212},
    {"TO", 213},
    {"TRAILING", 214},
    {"TRANSACTION", 215},
    {"TRANSLATION", 216},
    {"TRUE", 217},
    {"UNCOMMITTED", 218},
    {"UNION", 219},
    {"UNIQUE", 220},
    {"UNKNOWN", 221},
    {"UPDATE", 222},
    {"USAGE", 223},
    {"USER", 224},
    {"USING", 225},
    {"VALUE", 226},
    {"VALUES", 227},
    {"VARCHAR", 228},
    {"VARYING", 229},
    {"VIEW", 230},
    {"WHEN", 231},
    {"WHENEVER", 232},
    {"WHERE", 233},
    {"WITH", 234},
    {"WORK", 235},
    {"WRITE", 236},
    {"YEAR", 237},
    {"ZONE", 238},
};

template <int N>
int lookup(const CKuvUcStr& text, const KuvKeyword (&table)[N], int missing) {
    // The search gives a position, not a code; the code is read from the entry found, and
    // `missing` stands in for it when there is none.
    const int index = KuvKeywordSearch(text, table, N);
    return index < 0 ? missing : table[index].code;
}

// ---- One index over the five tables ----
//
// An open-addressing hash table built at compile time from the five tables in the lexer's order
// of search, so a word found in two tables would keep the first (none is). Words of ASCII units
// are looked up by their text folded to upper case, which is what the searches give for them.

struct KeywordTable {
    const KuvKeyword* entries;
    int count;
    EKuvKeywordKind kind;
};

// A new table has to be added here to be seen by both the index and search_each_table, which walk
// this list in order.
constexpr KeywordTable kKeywordTables[] = {
    {kSetFunctions, static_cast<int>(std::size(kSetFunctions)), EKuvKeywordKind::kSetFunction},
    {kNumericFunctions, static_cast<int>(std::size(kNumericFunctions)),
     EKuvKeywordKind::kNumericFunction},
    {kStringFunctions, static_cast<int>(std::size(kStringFunctions)),
     EKuvKeywordKind::kStringFunction},
    {kDatetimeFunctions, static_cast<int>(std::size(kDatetimeFunctions)),
     EKuvKeywordKind::kDatetimeFunction},
    {kReservedWords, static_cast<int>(std::size(kReservedWords)), EKuvKeywordKind::kReservedWord},
};

// The longest keyword (CURRENT_TIMESTAMP, TIMEZONE_MINUTE): a longer word is none.
constexpr int kLongestKeyword = 17;
// The power of two lets a mask replace the remainder. The table must also never fill up, since the
// probing in slot_of ends for an unknown word only at an empty slot.
constexpr int kIndexSlots = 1024;  // a power of two, over four times the keywords

struct IndexSlot {
    // Points at the literal in the keyword table, so nothing is copied or owned.
    const char* text = nullptr;  // null: an empty slot
    int length = 0;
    EKuvKeywordKind kind = EKuvKeywordKind::kNone;
    int code = 0;
};

struct KeywordIndex {
    IndexSlot slots[kIndexSlots];
};

// Takes text already in upper case: the keywords as written and the folded word of KuvFindKeyword
// must hash alike. The cast to unsigned char keeps the result the same whether char is signed or
// not, and the unsigned product wraps by definition.
constexpr std::uint32_t text_hash(const char* text, int length) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (int i = 0; i < length; ++i) {
        hash = (hash ^ static_cast<unsigned char>(text[i])) * 16777619u;
    }
    return hash;
}

// Reads `length` characters of both texts without looking for a terminator; slot_of calls it only
// after the lengths have proved equal.
constexpr bool same_text(const char* a, const char* b, int length) {
    for (int i = 0; i < length; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

constexpr int text_length(const char* text) {
    int length = 0;
    while (text[length]) ++length;
    return length;
}

// The slot of `text`, or the empty slot where it would go.
constexpr int slot_of(const KeywordIndex& index, const char* text, int length) {
    // Linear probing: the hash's low 10 bits choose the first slot, and slots taken by other words
    // are passed over one at a time. The length is compared first, so DEC does not stop at
    // DECIMAL, and `text` needs no terminator.
    int slot = static_cast<int>(text_hash(text, length) & (kIndexSlots - 1));
    while (index.slots[slot].text && (index.slots[slot].length != length ||
                                      !same_text(index.slots[slot].text, text, length))) {
        // The mask carries slot 1023 on to slot 0.
        slot = (slot + 1) & (kIndexSlots - 1);
    }
    return slot;
}

constexpr KeywordIndex build_index() {
    KeywordIndex index;
    for (const KeywordTable& table : kKeywordTables) {
        for (int i = 0; i < table.count; ++i) {
            const KuvKeyword& keyword = table.entries[i];
            const int length = text_length(keyword.text);
            IndexSlot& slot = index.slots[slot_of(index, keyword.text, length)];
            // A taken slot returned by slot_of holds this very text, never just a word with the
            // same hash, so skipping it loses no other keyword.
            if (slot.text) continue;
            slot = IndexSlot{keyword.text, length, table.kind, keyword.code};
        }
    }
    return index;
}

// Being constexpr, the index is complete before any code runs, so lookups made during static
// initialization find it ready and threads need no lock to read it.
constexpr KeywordIndex kKeywordIndex = build_index();

constexpr bool longest_keyword_is(int longest) {
    int found = 0;
    for (const IndexSlot& slot : kKeywordIndex.slots) found = slot.length > found ? slot.length : found;
    return found == longest;
}
// Stops the build when a longer keyword is added without raising the constant; KuvFindKeyword
// would otherwise turn that word away by its length alone.
static_assert(longest_keyword_is(kLongestKeyword));

// The five searches one after the other, for a word with units beyond ASCII.
KuvKeywordMatch search_each_table(const char16_t* units, int length) {
    CKuvUcStr text;
    // KuvKeywordSearch takes a string object, so the units are put into one, once for all five
    // searches.
    text.AssignN(units, length);
    for (const KeywordTable& table : kKeywordTables) {
        const int index = KuvKeywordSearch(text, table.entries, table.count);
        if (index >= 0) return {table.kind, table.entries[index].code};
    }
    return {EKuvKeywordKind::kNone, 0};
}

// A word to look up: its units are read once, and whether they are all ASCII (NUL aside).
struct SearchedWord {
    // A reference, with `units` pointing into the same string: the word must not outlive the text,
    // and the text must not change while the word is in use.
    const CKuvUcStr& text;
    const char16_t* units;
    int length;
    bool ascii;
};

SearchedWord searched_word(const CKuvUcStr& text) {
    SearchedWord word{text, text.Data(), text.Length(), true};
    for (int i = 0; i < word.length && word.ascii; ++i) {
        // A NUL unit counts as not ASCII because compare_with_keyword uses 0 as the end mark: the
        // units A, S, NUL, X would otherwise match AS. The loop stops at the first such unit, as
        // one is enough to decide.
        word.ascii = word.units[i] != 0 && word.units[i] < 0x80;
    }
    return word;
}

// The word against a keyword's text in the case-blind order of CKuvUcStr::CompareNoCase. The
// keywords are ASCII, which every character set reads as the same units: a word of ASCII units,
// as nearly every word is, is compared unit by unit with ASCII case folding, which is what the
// case tables give for those units; any other word goes through CompareNoCase.
int compare_with_keyword(const SearchedWord& word, const char* keyword) {
    if (!word.ascii) return word.text.CompareNoCase(keyword);
    auto upper = [](int unit) { return unit >= 'a' && unit <= 'z' ? unit - ('a' - 'A') : unit; };
    // The loop needs no bound: it returns at the first difference or when both texts end together,
    // and so never reads past the keyword's terminator. For "dec" against DECIMAL the first three
    // units agree, then 0 meets 'I' (73) and the result is -73, which places DEC before DECIMAL.
    for (int i = 0;; ++i) {
        const int x = i < word.length ? upper(word.units[i]) : 0;
        const int y = upper(static_cast<unsigned char>(keyword[i]));
        if (x != y || x == 0) return x - y;
    }
}

// The rule for the second unit onwards; KuvNeedsDelimiting holds the first unit to the stricter
// one of being a letter.
bool is_identifier_part(char16_t unit) {
    return KuvUcIsAlpha(unit) || KuvUcIsDigit(unit) || unit == u'_';
}

}  // namespace

// Halves the range low..high until the entry is met or the range is empty. For "count" in the set
// functions, MAX at 2 is too high, AVG at 0 too low, and 1 matches. Should a table hold equal
// texts, which of them is returned depends on the halving.
int KuvKeywordSearch(const CKuvUcStr& text, const KuvKeyword* table, int count) {
    int low = 0, high = count - 1, middle = high / 2;
    // Starts as a mismatch, so a table of count 0, for which the loop does not run, gives -1.
    int order = 1;
    const SearchedWord word = searched_word(text);
    while (high >= low) {
        order = compare_with_keyword(word, table[middle].text);
        if (order <= 0) high = middle - 1;
        if (order >= 0) low = middle + 1;
        // Leaves before `middle` is recomputed, as it is the result; both bounds have already
        // moved past it.
        if (order == 0) break;
        middle = (high + low) / 2;
    }
    return order == 0 ? middle : -1;
}

// Folds the word into a local buffer and makes one probe of the index, giving the same answer as
// searching the five tables in turn. A length of 0 ends at an empty slot, since no keyword is
// empty, and gives kNone.
KuvKeywordMatch KuvFindKeyword(const char16_t* units, int length) {
    char folded[kLongestKeyword];
    for (int i = 0; i < length; ++i) {
        const char16_t unit = units[i];
        if (unit == 0 || unit >= 0x80) return search_each_table(units, length);
        // Only the write is limited to the buffer. The scan goes on through a longer word, because
        // a later unit beyond ASCII still sends the whole word to search_each_table.
        if (i < kLongestKeyword) {
            folded[i] = static_cast<char>(unit >= u'a' && unit <= u'z' ? unit - (u'a' - u'A') : unit);
        }
    }
    // Must come before the probe: `folded` holds 17 characters at most, and hashing a longer
    // length would read past its end.
    if (length > kLongestKeyword) return {EKuvKeywordKind::kNone, 0};
    const IndexSlot& slot = kKeywordIndex.slots[slot_of(kKeywordIndex, folded, length)];
    if (!slot.text) return {EKuvKeywordKind::kNone, 0};
    return {slot.kind, slot.code};
}

int KuvLookupSetFunction(const CKuvUcStr& text) {
    return lookup(text, kSetFunctions, -1);
}
int KuvLookupNumericFunction(const CKuvUcStr& text) {
    return lookup(text, kNumericFunctions, -1);
}
int KuvLookupStringFunction(const CKuvUcStr& text) {
    return lookup(text, kStringFunctions, -1);
}
int KuvLookupDatetimeFunction(const CKuvUcStr& text) {
    return lookup(text, kDatetimeFunctions, -1);
}
// "decimal" gives 76 just as "dec" does. Function names such as COUNT are not in this table and
// give -3; KuvFindKeyword covers all five tables.
int KuvLookupReservedWord(const CKuvUcStr& text) {
    return lookup(text, kReservedWords, kNoReservedWord);
}

// The table is static and has no end mark, so a caller walks it with KuvReservedWordCount and must
// not free it.
const KuvKeyword* KuvReservedWords() {
    return kReservedWords;
}
int KuvReservedWordCount() {
    return static_cast<int>(std::size(kReservedWords));
}

// CKuvIdentifier::SetText relies on this to choose between folding a text and keeping it as a
// delimited one, so a keyword added to any table also changes how identifiers of that name are
// stored and written.
bool KuvNeedsDelimiting(const CKuvUcStr& text) {
    const char16_t* units = text.Data();
    if (!KuvUcIsAlpha(units[0])) return true;  // an empty text too: its first unit is the 0
    for (int i = 1; i < text.Length(); ++i) {
        if (!is_identifier_part(units[i])) return true;
    }
    // Function names count as well as reserved words, in either case: an identifier set to "count"
    // becomes delimited and keeps its lower case.
    return KuvFindKeyword(units, text.Length()).kind != EKuvKeywordKind::kNone;
}
