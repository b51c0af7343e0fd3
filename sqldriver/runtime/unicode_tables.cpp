// The Unicode tables in memory, their loader, and reading and writing composed characters.
#include "sqldriver/runtime/unicode_tables.h"

#include <cstdint>
#include <cstring>

#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/message_units.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/runtime_start.h"

namespace {

constexpr int kGroup = 2;
constexpr int kFirstMessage = 3;
// 16 words of 16 bits give one bit to each of the 256 codes that share a high byte.
constexpr int kBitmapWords = 16;
constexpr int kMapCodes = 256;
constexpr int kMaxMarks = 16;  // a base's marks are bits of a 16-bit set
constexpr int kRelatedUnits = 5;

// A base character's compositions: its marks, each with the character that the base and that
// mark alone compose (0 when none), and the sets of two marks with theirs.
struct Composition {
    int mark_count;
    char16_t marks[kMaxMarks];
    char16_t single[kMaxMarks];
    int combination_count;
    struct Combination {
        std::uint16_t mask;  // bit i: marks[i]
        char16_t composed;
    } * combinations;
};

// Every table is split by the high byte of the code, and a null row means that no code with that
// high byte has an entry.
struct Tables {
    std::uint16_t* rows[kKuvUcAlternate + 1][256];  // bitmap and map tables 0 to 11
    Composition** compositions[256];                // table 12: rows of 256 entries
    char16_t* decompositions[256];                  // table 13: rows of 256 x {B, M1, M2, 0}
    bool loaded;
};

// Static storage starts as zeros: all rows are null and loaded is false, so lookups work before
// any load. No lock guards it, so loading and freeing must not overlap with lookups on other
// threads.
Tables g_tables;

// Also cleans up after a load that stopped halfway, so it cannot count on any row being there.
// Each row pointer is reset, which lets a later load start afresh and a second call find nothing
// to free.
void free_all() {
    for (auto& table : g_tables.rows) {
        for (auto*& row : table) {
            KuvMemFree(row);
            row = nullptr;
        }
    }
    for (auto*& row : g_tables.compositions) {
        if (!row) continue;
        for (int i = 0; i < 256; ++i) {
            // The combinations are a block of their own and must go before the entry that points
            // to them.
            if (row[i]) KuvMemFree(row[i]->combinations);
            KuvMemFree(row[i]);
        }
        KuvMemFree(row);
        row = nullptr;
    }
    for (auto*& row : g_tables.decompositions) {
        KuvMemFree(row);
        row = nullptr;
    }
    g_tables.loaded = false;
}

void raise_malformed() {
    KuvRaise(kKuvErrInternal);
}

// Rows of `width` units behind their high byte, up to the table's end message.
void load_rows(CKuvMessageCursor& cursor, int table, int width) {
    for (KuvUnits message = cursor.NextUnits(); !message.IsEnd(); message = cursor.NextUnits()) {
        // The count is tested first, so the high byte is read only from a message of the right
        // size. The limit of 255 keeps it inside the 256 row slots.
        if (message.Count() != width + 1 || message[0] > 255) raise_malformed();
        std::uint16_t*& row = g_tables.rows[table][message[0]];
        // A second message for the same high byte reuses the row and overwrites it.
        if (!row) row = static_cast<std::uint16_t*>(KuvMemCalloc(width, sizeof(std::uint16_t)));
        for (int i = 0; i < width; ++i) row[i] = message[i + 1];
    }
}

// Lookups pass create as false and get null for a base without compositions; only the loader
// creates rows and entries.
Composition* composition_of(char16_t base, bool create) {
    Composition**& row = g_tables.compositions[base >> 8];
    if (!row && create) row = static_cast<Composition**>(KuvMemCalloc(256, sizeof(Composition*)));
    if (!row) return nullptr;
    Composition*& entry = row[base & 0xFF];
    if (!entry && create) entry = static_cast<Composition*>(KuvMemAlloc(sizeof(Composition)));
    return entry;
}

// The position of `mark` in the base's list, appended when absent; more than 16 marks raise.
int mark_position(Composition& entry, char16_t mark) {
    for (int i = 0; i < entry.mark_count; ++i) {
        if (entry.marks[i] == mark) return i;
    }
    if (entry.mark_count == kMaxMarks) raise_malformed();
    entry.marks[entry.mark_count] = mark;
    return entry.mark_count++;
}

// Grows the array by one element per call. The new block is obtained before the entry is touched,
// so if that raises, the entry still holds its old array and count for free_all.
void add_combination(Composition& entry, std::uint16_t mask, char16_t composed) {
    const auto bytes = static_cast<std::uint32_t>(sizeof(Composition::Combination));
    auto* grown = static_cast<Composition::Combination*>(
        KuvMemAlloc(bytes * static_cast<std::uint32_t>(entry.combination_count + 1)));
    if (entry.combination_count > 0)
        std::memcpy(grown, entry.combinations, bytes * entry.combination_count);
    KuvMemFree(entry.combinations);
    entry.combinations = grown;
    entry.combinations[entry.combination_count++] = {mask, composed};
}

void add_decomposition(char16_t composed, char16_t base, char16_t mark1, char16_t mark2) {
    char16_t*& row = g_tables.decompositions[composed >> 8];
    if (!row) row = static_cast<char16_t*>(KuvMemCalloc(256 * 4, sizeof(char16_t)));
    // Four units per code: 0x01D5 is in row 1 at offset 4 x 0xD5 = 852.
    char16_t* entry = row + 4 * (composed & 0xFF);
    entry[0] = base;
    entry[1] = mark1;
    entry[2] = mark2;
    entry[3] = 0;
}

// Table 9 has no messages of its own; it is built here from the marks of the compositions. The bit
// order must match KuvUcBitmapTest, highest bit first: 0x0301 sets 0x4000 in word 0 of row 3.
void mark_combining(char16_t mark) {
    std::uint16_t*& row = g_tables.rows[kKuvUcCombining][mark >> 8];
    if (!row) row = static_cast<std::uint16_t*>(KuvMemCalloc(kBitmapWords, sizeof(std::uint16_t)));
    row[(mark >> 4) & 15] |= static_cast<std::uint16_t>(0x8000 >> (mark & 15));
}

// The related characters {K, B, M1, M2 or 0, 0} up to their end message.
void load_compositions(CKuvMessageCursor& cursor) {
    for (KuvUnits message = cursor.NextUnits(); !message.IsEnd(); message = cursor.NextUnits()) {
        if (message.Count() != kRelatedUnits) raise_malformed();
        const char16_t composed = message[0], base = message[1], mark1 = message[2],
                       mark2 = message[3];
        add_decomposition(composed, base, mark1, mark2);
        Composition& entry = *composition_of(base, true);
        const int first = mark_position(entry, mark1);
        mark_combining(mark1);
        if (mark2 == 0) {
            // The first character listed for a base and a single mark wins; later ones still get
            // their decomposition.
            if (entry.single[first] == 0) entry.single[first] = composed;
            continue;
        }
        const int second = mark_position(entry, mark2);
        mark_combining(mark2);
        // Marks at positions 0 and 2 give the mask 0x0005. A set of bits has no order, so the text
        // may carry the two marks either way round.
        add_combination(entry, static_cast<std::uint16_t>((1u << first) | (1u << second)),
                        composed);
    }
}

bool is_combining(char16_t code) {
    return KuvUcBitmapTest(kKuvUcCombining, code) != 0;
}

// The composed character of `base` with the marks of `mask` (`count` of them), 0 when none.
char16_t composed_of(const Composition& entry, std::uint16_t mask, int count) {
    // With one mark the mask has a single bit, and its position selects the entry in single. That
    // entry is 0 if the mark occurs only together with another.
    if (count == 1) {
        for (int i = 0; i < entry.mark_count; ++i) {
            if (mask == (1u << i)) return entry.single[i];
        }
    }
    for (int i = 0; i < entry.combination_count; ++i) {
        if (entry.combinations[i].mask == mask) return entry.combinations[i].composed;
    }
    return 0;
}

}  // namespace

// Once loaded, further calls return 1 without looking at the reader. A null reader selects the
// message file, and a failure frees whatever was read before the error is raised again for the
// caller.
int KuvLoadUnicodeTables(CKuvXmxReader* reader) {
    if (g_tables.loaded) return 1;
    if (!reader) reader = KuvMessageFile();
    if (!reader) return KuvRaise(kKuvErrInvalidArguments);
    const int done = KuvTry([&] {
        // One cursor runs through all tables, so the calls below must follow the order of the
        // messages: bitmaps 0 to 8, maps 10 and 11, then the compositions.
        CKuvMessageCursor cursor(*reader, kGroup, kFirstMessage);
        for (int table = kKuvUcOtherLetter; table <= kKuvUcHexDigit; ++table) {
            load_rows(cursor, table, kBitmapWords);
        }
        load_rows(cursor, kKuvUcCasePartner, kMapCodes);
        load_rows(cursor, kKuvUcAlternate, kMapCodes);
        load_compositions(cursor);
    });
    if (!done) {
        free_all();
        return KuvRaise(KuvErrorCode());
    }
    // Set last, so the case maps and class tests keep to their Latin-1 and run-time library
    // answers until every table is complete.
    g_tables.loaded = true;
    return 1;
}

void KuvFreeUnicodeTables() {
    free_all();
}

int KuvUcTablesLoaded() {
    return g_tables.loaded ? 1 : 0;
}

// The table must be one of the bitmaps, 0 to 9. For 0x0345 the test reads row 3, word 4, bit
// 0x0400.
int KuvUcBitmapTest(int table, char16_t code) {
    const std::uint16_t* row = g_tables.rows[table][code >> 8];
    return row && (row[(code >> 4) & 15] & (0x8000 >> (code & 15))) ? 1 : 0;
}

// Only for the map tables 10 and 11: the low byte indexes 256 units, while a bitmap row has just
// 16.
char16_t KuvUcMapLookup(int table, char16_t code) {
    const std::uint16_t* row = g_tables.rows[table][code >> 8];
    return row ? row[code & 0xFF] : kKuvUcNoEntry;
}

// Reads one base and the marks behind it from 0-terminated text and moves the position past what
// was used. At the terminator it returns 0 and still steps over it, so the caller must stop there.
char16_t KuvUcsNextComposed(const char16_t** position) {
    const char16_t* p = *position;
    const char16_t base = p[0];
    *position = p + 1;
    const Composition* entry = base ? composition_of(base, false) : nullptr;
    // The next unit is read only when the base has an entry; a base of 0 has none, so nothing
    // behind the terminator is touched.
    if (!entry || !is_combining(p[1])) return base;
    std::uint16_t mask = 0;
    int taken = 0;
    for (const char16_t* mark = p + 1;; ++mark) {
        int at = 0;
        while (at < entry->mark_count && entry->marks[at] != *mark) ++at;
        // A mark unknown to this base ends the run, and the marks before it can still compose.
        if (at == entry->mark_count) break;
        mask = static_cast<std::uint16_t>(mask | (1u << at));
        ++taken;
        if (!is_combining(mark[1])) break;
    }
    const char16_t composed = taken ? composed_of(*entry, mask, taken) : 0;
    // The run composes as a whole or not at all; no shorter run is tried, and the position stays
    // just behind the base.
    if (composed == 0) return base;  // read the marks on their own
    *position = p + 1 + taken;
    return composed;
}

// The buffer needs room for four units: base, one or two marks, and zeros. A code without a
// decomposition is written as itself and a 0, leaving the last two units untouched.
void KuvUcDecompose(char16_t* out, char16_t code) {
    const char16_t* row = g_tables.decompositions[code >> 8];
    const char16_t* entry = row ? row + 4 * (code & 0xFF) : nullptr;
    // Rows are allocated as zeros, so a base of 0 marks a code that no message described.
    if (!entry || entry[0] == 0) {
        out[0] = code;
        out[1] = 0;
        return;
    }
    std::memcpy(out, entry, 4 * sizeof(char16_t));
}
