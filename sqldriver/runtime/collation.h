// Collations: the orders of 16-bit strings for SQL comparisons, sorting and index keys.
//
// A collation gives each 16-bit code a weight (its own value where the collation has no row
// for its high byte) and may define expansions: source sequences that sort as a given sequence
// of weights, tried in table order before the single code at a position. The built-in
// "unicode" has no rows and no expansions (code-point order). A null collation stands for plain
// code order (KuvUcsCmp, KuvUcsNCmp), without padding.
//
// Comparisons give the difference of the first differing weights as unsigned 16-bit numbers:
//   padded   the shorter text goes on with the pad weight (the weight of U+0020 in row 0, or
//            0x20 without row 0), so trailing blanks of that weight change nothing
//   plain    a proper prefix sorts first (-1 / 1)
// Null texts raise 40971, as does n below 1.
//
// The registry holds "unicode", the default collation (initially "unicode") and the
// collations loaded from definition files named in section "Collations" of kuv.ini; names
// compare case-blind in ASCII. It has a lock of its own, so connection threads may load
// collations on first use; a collation in the registry is only read until KuvFreeCollations.
//
// A definition file holds in group 1: message 3 the number of expansions n (first byte, 0 to
// 127); then rows of 257 units {high byte h, the weights of codes h x 256 .. h x 256 + 255}, a
// later row for the same h replacing the earlier one; an end {0xFFFF}; when n > 0 the
// expansion table (n pairs of 0-terminated sequences: source, weights) or {0xFFFF} for none,
// and then an end {0xFFFF}. Failures are recorded in the current request context and raised:
//   40991  the name has no key in section "Collations"
//   40992  the definition file is not found
//   40993  the definition file is malformed (another message length, a row above 255, more
//          than 127 expansions, an expansion with an empty source)
// A table with fewer pairs than declared keeps the pairs it has.
#pragma once

#include <cstddef>
#include <cstdint>

class CKuvProfile;
struct KuvCharSet;

struct KuvCollation {
    KuvCollation* next;           // next collation of the registry
    std::uint16_t* weights[256];  // by high byte: 256 weights by low byte, or null
    int expansion_count;
    const char16_t** sources;            // expansion_count source sequences, each ended by 0
    const char16_t** expansion_weights;  // their weight sequences, each ended by 0
    char16_t* expansion_table;           // the block both lists point into
    char name[32];
};

inline constexpr std::int32_t kKuvErrCollationUndefined = 40991;
inline constexpr std::int32_t kKuvErrCollationFileNotFound = 40992;
inline constexpr std::int32_t kKuvErrCollationFileInvalid = 40993;

// A collation argument: a collation (null: code order) or a name (null: the default).
class KuvCollationRef {
  public:
    KuvCollationRef(std::nullptr_t) {}
    KuvCollationRef(const KuvCollation* collation) : collation_(collation) {}
    KuvCollationRef(const char* name) : name_(name), named_(true) {}
    // The collation; a name that cannot be loaded raises (null when the raise returns).
    const KuvCollation* Resolve() const;

  private:
    const KuvCollation* collation_ = nullptr;
    const char* name_ = nullptr;
    bool named_ = false;
};

// ---- Registry --------------------------------------------------------------------------------

// The collation named `name`: the default for null, the built-in one for "unicode", one in the
// registry, or else the one loaded from its definition file, its key read through `profile`
// (null: a CKuvConfig made for the call). Failures raise and leave the registry as it was.
const KuvCollation* KuvLoadCollation(const char* name, CKuvProfile* profile);
// KuvLoadCollation(name, null).
const KuvCollation* KuvFindCollation(const char* name);
const KuvCollation* KuvGetCollation(const char* name);
// Loads the named collation and makes it the default; returns it.
const KuvCollation* KuvSetDefaultCollation(const char* name, CKuvProfile* profile);
const KuvCollation* KuvDefaultCollation();
// Frees every loaded collation; "unicode" becomes the default again.
void KuvFreeCollations();
// The name of `collation` (null: the default) and of the default.
const char* KuvCollationName(const KuvCollation* collation);
const char* KuvDefaultCollationName();

// Records condition `code` (40991 to 40993) for `name` in the current request context, with
// its text from group 8 of the runtime message file.
void KuvReportCollationError(std::int32_t code, const char* name);

// ---- Building a collation --------------------------------------------------------------------

// Sets the row of high byte `high` to the 256 `weights`, replacing an earlier row.
void KuvCollationSetRow(KuvCollation* collation, unsigned high, const std::uint16_t* weights);
// Splits `units` units of an expansion table into at most `declared` pairs and keeps them
// (replacing earlier ones); a pair without its weight sequence is dropped. 0 when a source is
// empty (nothing is kept then), else 1.
int KuvCollationSetExpansions(KuvCollation* collation, const std::uint16_t* units, int count,
                              int declared);
// Frees what the building functions made and the collation itself (null is ignored).
void KuvFreeCollation(KuvCollation* collation);

// ---- Weights -------------------------------------------------------------------------------

// The weight of U+0020 in row 0, or 0x20.
std::uint16_t KuvCollationPadWeight(const KuvCollation* collation);

// The weights of one element of a text.
struct KuvCollationElement {
    const char16_t* weights;  // `count` weights
    int count;
    char16_t single;  // storage of a single code's weight
};

// The next element at *cursor, with *available units left to read (-1: up to the 0): fills
// `element`, moves the cursor past the units consumed and lowers *available by them. Returns
// the units consumed: 0 at the text's end or with nothing available (no weights then).
int KuvCollationNextElement(const KuvCollation* collation, const char16_t** cursor,
                            KuvCollationElement* element, int* available);
// The same for native text read through `set` (null: the default set); expansions are
// matched over at most 16 characters ahead.
int KuvCollationNextNativeElement(const KuvCollation* collation, const KuvCharSet* set,
                                  const char** cursor, KuvCollationElement* element);

// ---- Comparisons ---------------------------------------------------------------------------

int KuvCollationComparePad(KuvCollationRef collation, const char16_t* a, const char16_t* b);
int KuvCollationCompare(KuvCollationRef collation, const char16_t* a, const char16_t* b);
// Over at most n units of each text.
int KuvCollationCompareN(KuvCollationRef collation, const char16_t* a, const char16_t* b, int n);
// The plain comparison of `a` with `native` read through `set` (null: the default set).
int KuvCollationCompareNative(KuvCollationRef collation, const KuvCharSet* set, const char16_t* a,
                              const char* native);
// The plain comparison of the weight sequences of two single characters.
int KuvCollationCompareChars(KuvCollationRef collation, char16_t a, char16_t b);

// Writes the weights of every element of `text` and a 0 into `out` of `capacity` units; never
// writes past it. Returns 1 when the whole key fits; 0 when it was cut (then `out` holds the
// first capacity - 1 weights and a 0; nothing for a capacity below 1). Under a null collation
// the key is the text itself.
int KuvCollationSortKey(const KuvCollation* collation, const char16_t* text, char16_t* out,
                        int capacity);
// The weights in the sort key of `text`, its 0 not counted.
int KuvCollationSortKeyLength(const KuvCollation* collation, const char16_t* text);
