// Copying, appending, comparing, searching, mapping and reading numbers of bare 16-bit text.
#include "sqldriver/runtime/ucs_functions.h"

#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucs_text.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/runtime/unicode_case.h"
#include "sqldriver/runtime/unicode_tables.h"

namespace {

// Works on bare 16-bit texts that end at a 0 unit, without keeping any state. Copying and
// appending write straight into the caller's buffer, whose size is not passed and must be
// sufficient. Comparisons go to the checked functions of ucs_text, while searches share one
// scanner for plain units and another for composed characters. Number parsing and native sizing
// build a temporary CKuvUcStr and turn its answer back into a position or a size.
int raise_count() {
    return KuvRaise(kKuvErrInvalidArguments);
}

// The first (or, with `last`, the last) position in `text` that satisfies `at`, or null.
template <class Matches>
const char16_t* scan(const char16_t* text, bool last, Matches&& at) {
    // The predicate is also asked about the terminating 0 before the loop stops, so a predicate
    // that must not match there has to reject it itself.
    const char16_t* found = nullptr;
    for (const char16_t* p = text;; ++p) {
        if (at(p)) {
            found = p;
            if (!last) break;
        }
        if (*p == 0) break;
    }
    return found;
}

// A text that ends early stops the loop by itself, since its 0 differs from the pattern's next
// unit; nothing behind the 0 is read.
bool starts_with(const char16_t* text, const char16_t* pattern) {
    for (; *pattern; ++text, ++pattern) {
        if (*text != *pattern) return false;
    }
    return true;
}

const char16_t* find_pattern(const char16_t* text, const char16_t* pattern, bool last) {
    if (!text || !pattern) return nullptr;
    if (*pattern == 0) return text + KuvUcsLen(text);
    // Positions advance one unit at a time, so overlapping matches count: the last "aa" in "aaa"
    // is at 1.
    return scan(text, last, [&](const char16_t* p) { return *p && starts_with(p, pattern); });
}

const char16_t* find_composed(const char16_t* text, char16_t code, bool last) {
    if (!text) return nullptr;
    if (code == 0) return text + KuvUcsLen(text);
    const char16_t* found = nullptr;
    for (const char16_t* p = text; *p;) {
        // Reading a composed character may move p over several units, so its start is saved first
        // and is what the caller receives.
        const char16_t* at = p;
        if (KuvUcsNextComposed(&p) == code) {
            found = at;
            if (!last) break;
        }
    }
    return found;
}

template <class Map>
char16_t* map_units(char16_t* text, Map&& map) {
    for (char16_t* p = text; p && *p; ++p) *p = map(*p);
    return text;
}

}  // namespace

char16_t* KuvUcsCpy(char16_t* target, const char16_t* source) {
    int i = 0;
    do {
        // The 0 is copied before it is tested, so the target needs room for the length plus one. A
        // target that starts inside the source text would overwrite the 0 the loop waits for.
        target[i] = source[i];
    } while (source[i++]);
    return target;
}

char16_t* KuvUcsNCpy(char16_t* target, const char16_t* source, int n) {
    int i = 0;
    while (i < n && source[i]) {
        target[i] = source[i];
        ++i;
    }
    // With n = 5 a three-unit source gets its 0, while a four-unit source leaves the fifth unit as
    // it was; the caller then ends the text.
    if (i < n - 1) target[i] = 0;
    return target;
}

char16_t* KuvUcsCat(char16_t* target, const char16_t* source) {
    KuvUcsCpy(target + KuvUcsLen(target), source);
    return target;
}

char16_t* KuvUcsNCat(char16_t* target, const char16_t* source, int n) {
    char16_t* end = target + KuvUcsLen(target);
    int i = 0;
    while (i < n && source[i]) {
        end[i] = source[i];
        ++i;
    }
    // The 0 comes on top of the n units, so the target needs room for its old length + n + 1.
    end[i] = 0;
    return target;
}

int KuvUcsCmp(const char16_t* a, const char16_t* b) {
    return KuvUcsCompare(a, b, -1);
}
int KuvUcsNCmp(const char16_t* a, const char16_t* b, int n) {
    // The count is checked here because a negative one would otherwise mean the whole text to
    // KuvUcsCompare.
    return n < 1 ? raise_count() : KuvUcsCompare(a, b, n);
}
int KuvUcsICmp(const char16_t* a, const char16_t* b) {
    return KuvUcsCompareNoCase(a, b, -1);
}
int KuvUcsNICmp(const char16_t* a, const char16_t* b, int n) {
    return n < 1 ? raise_count() : KuvUcsCompareNoCase(a, b, n);
}

const char16_t* KuvUcsStr(const char16_t* text, const char16_t* pattern) {
    return find_pattern(text, pattern, false);
}
const char16_t* KuvUcsRStr(const char16_t* text, const char16_t* pattern) {
    return find_pattern(text, pattern, true);
}

const char16_t* KuvUcsChr(const char16_t* text, char16_t code) {
    return find_composed(text, code, false);
}
const char16_t* KuvUcsRChr(const char16_t* text, char16_t code) {
    return find_composed(text, code, true);
}

char16_t* KuvUcsUpr(char16_t* text) {
    return map_units(text, KuvUcToUpper);
}
char16_t* KuvUcsLwr(char16_t* text) {
    return map_units(text, KuvUcToLower);
}

double KuvUcsToDouble(const char16_t* text) {
    return KuvUcsStrToDouble(text, nullptr);
}
int KuvUcsToInt(const char16_t* text) {
    // A fixed base of 10 means no prefix is recognised: "0x1F" reads as 0 and stops at the x.
    return KuvUcsStrToLong(text, nullptr, 10);
}
std::int32_t KuvUcsToLong(const char16_t* text) {
    return KuvUcsStrToLong(text, nullptr, 10);
}

double KuvUcsStrToDouble(const char16_t* text, const char16_t** end) {
    int consumed = 0;
    const double value = CKuvUcStr(text).ToDouble(&consumed);
    // `consumed` counts 16-bit units, not native bytes, so it can be added to the text directly.
    if (end) *end = text + consumed;
    return value;
}

std::int32_t KuvUcsStrToLong(const char16_t* text, const char16_t** end, int base) {
    int consumed = 0;
    const std::int32_t value = CKuvUcStr(text).ToLong(&consumed, base);
    if (end) *end = text + consumed;
    return value;
}

int KuvUcsKeyBytes(const char16_t* text) {
    return 4 * KuvUcsLen(text);
}

int KuvUcsNativeSize(const char16_t* text, const char* set_name) {
    // A null name is turned into the default reference, because a named reference without a name
    // fails to resolve.
    return CKuvUcStr(text).NativeLength(set_name ? KuvSetRef(set_name) : KuvSetRef());
}

char16_t* KuvUcsAlloc(std::uint32_t bytes) {
    return static_cast<char16_t*>(KuvMemAlloc(bytes));
}
