// Weights of collation elements, the comparisons built on them, and sort keys.
#include "sqldriver/runtime/collation.h"

#include "sqldriver/runtime/charset.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucs_functions.h"
#include "sqldriver/runtime/ucs_text.h"
#include "sqldriver/runtime/ucstr.h"

namespace {

// Turns text into a sequence of 16-bit weights and compares texts, or builds sort keys, from those
// weights. KuvCollationNextElement takes one element off the text, either a single character or a
// source sequence of the collation, and WeightStream flattens the elements into single weights.
// Comparisons run two such streams in step, while the sort key functions drain one. The text, the
// collation and its weight tables are used in place, so they must outlive the stream reading them.
constexpr char16_t kBlank = 0x20;
constexpr int kNativeLookahead = 16;

std::uint16_t weight_of(const KuvCollation* collation, char16_t code) {
    // A missing row means that characters with this high byte weigh their own code.
    const std::uint16_t* row = collation->weights[code >> 8];
    return row ? row[code & 0xFF] : code;
}

// The length of `source` when it lies within the next `available` units (-1: any) at `text`
// and equals them, else 0.
int match_length(const char16_t* source, const char16_t* text, int available) {
    int j = 0;
    for (; source[j]; ++j) {
        // The limit is tested before text[j] is read, so nothing past it is touched; a terminator
        // in the text also stops here, since source[j] is not 0. An empty source yields 0, which
        // counts as no match.
        if ((available >= 0 && j >= available) || text[j] != source[j]) return 0;
    }
    return j;
}

// The weights of a text one by one, across the elements they come from.
class WeightStream {
  public:
    WeightStream(const KuvCollation* collation, const char16_t* text, int available)
        : collation_(collation), cursor_(text), available_(available) {}
    // element_.weights may point at element_.single in the same object, so a copied stream would
    // read its weight from the original.
    WeightStream(const WeightStream&) = delete;
    WeightStream& operator=(const WeightStream&) = delete;

    // The next weight; false at the end.
    bool Next(std::uint16_t* weight) {
        // A loop rather than a test, because an expansion with an empty weight list gives a count
        // of 0 and must be passed over. The initial zero count and index make the first call fetch
        // an element.
        while (index_ == element_.count) {
            if (KuvCollationNextElement(collation_, &cursor_, &element_, &available_) == 0) {
                return false;
            }
            index_ = 0;
        }
        *weight = element_.weights[index_++];
        return true;
    }

  private:
    const KuvCollation* collation_;
    const char16_t* cursor_;
    int available_;
    KuvCollationElement element_{};
    int index_ = 0;
};

// The rest of `stream` against the pad weight: the first weight that differs, as `sign` x
// (weight - pad), or 0.
int against_pad(WeightStream& stream, std::uint16_t weight, std::uint16_t pad, int sign) {
    // The caller has already taken `weight` from the stream, so it is tested before the next one
    // is fetched.
    do {
        if (weight != pad) return sign * (static_cast<int>(weight) - static_cast<int>(pad));
    } while (stream.Next(&weight));
    return 0;
}

int compare_weights(const KuvCollation* collation, const char16_t* a, const char16_t* b, int n,
                    bool pad) {
    WeightStream first(collation, a, n), second(collation, b, n);
    for (;;) {
        std::uint16_t x = 0, y = 0;
        const bool has_x = first.Next(&x), has_y = second.Next(&y);
        if (has_x && has_y) {
            if (x != y) return static_cast<int>(x) - static_cast<int>(y);
            continue;
        }
        if (has_x == has_y) return 0;
        // Without padding, the text that still has weights is the greater, whatever those weights
        // are.
        if (!pad) return has_x ? 1 : -1;
        const std::uint16_t pad_weight = KuvCollationPadWeight(collation);
        // The sign keeps the result in the order first minus second. With a blank weighing 0x20
        // and "!" 0x21, "a" against "a!" gives -1 x (0x21 - 0x20) = -1.
        return has_x ? against_pad(first, x, pad_weight, 1)
                     : against_pad(second, y, pad_weight, -1);
    }
}

// The comparison over at most n units (-1: all); null texts raise 40971.
int compare(KuvCollationRef ref, const char16_t* a, const char16_t* b, int n, bool pad) {
    if (!a || !b) return KuvRaise(kKuvErrInvalidArguments);
    const KuvCollation* collation = ref.Resolve();
    // Without a collation the 16-bit units are compared directly and `pad` is not consulted.
    if (!collation) return n < 0 ? KuvUcsCmp(a, b) : KuvUcsNCmp(a, b, n);
    return compare_weights(collation, a, b, n, pad);
}

}  // namespace

std::uint16_t KuvCollationPadWeight(const KuvCollation* collation) {
    return collation && collation->weights[0] ? collation->weights[0][kBlank] : kBlank;
}

// Starts with the character's own weight, then lets the first matching source in table order
// replace it. A source that is a prefix of another therefore hides the longer one if it comes
// earlier. `element->weights` points either into the element itself or into the collation, so
// copying an element does not move that pointer to the copy.
int KuvCollationNextElement(const KuvCollation* collation, const char16_t** cursor,
                            KuvCollationElement* element, int* available) {
    const char16_t* p = *cursor;
    element->count = 0;
    if (*p == 0 || *available == 0) return 0;
    int consumed = 1;
    element->single = collation ? weight_of(collation, *p) : *p;
    element->weights = &element->single;
    element->count = 1;
    for (int i = 0; collation && i < collation->expansion_count; ++i) {
        const int length = match_length(collation->sources[i], p, *available);
        if (length == 0) continue;
        consumed = length;
        element->weights = collation->expansion_weights[i];
        element->count = KuvUcsLen(element->weights);
        break;
    }
    *cursor = p + consumed;
    // A negative limit stays unlimited. Otherwise a match never exceeds what is left, so the count
    // stops exactly at 0.
    if (*available > 0) *available -= consumed;
    return consumed;
}

// Decodes up to 16 characters ahead, so that a source sequence can be matched on 16-bit units, and
// notes the byte position behind each. If a two-byte and a one-byte character form one element,
// two units are consumed and after[1] moves the cursor three bytes.
int KuvCollationNextNativeElement(const KuvCollation* collation, const KuvCharSet* set,
                                  const char** cursor, KuvCollationElement* element) {
    char16_t units[kNativeLookahead + 1];
    const char* after[kNativeLookahead];
    const char* p = *cursor;
    int count = 0;
    while (count < kNativeLookahead && *p) {
        units[count] = KuvNextNativeChar(&p, set);
        after[count++] = p;
    }
    units[count] = 0;
    const char16_t* at = units;
    int available = -1;
    const int consumed = KuvCollationNextElement(collation, &at, element, &available);
    if (consumed > 0) *cursor = after[consumed - 1];
    return consumed;
}

int KuvCollationComparePad(KuvCollationRef collation, const char16_t* a, const char16_t* b) {
    return compare(collation, a, b, -1, true);
}

int KuvCollationCompare(KuvCollationRef collation, const char16_t* a, const char16_t* b) {
    return compare(collation, a, b, -1, false);
}

int KuvCollationCompareN(KuvCollationRef collation, const char16_t* a, const char16_t* b, int n) {
    // A negative count would mean "no limit" to compare, so it is refused here along with 0.
    return n < 1 ? KuvRaise(kKuvErrInvalidArguments) : compare(collation, a, b, n, false);
}

int KuvCollationCompareNative(KuvCollationRef collation, const KuvCharSet* set, const char16_t* a,
                              const char* native) {
    if (!native) return KuvRaise(kKuvErrInvalidArguments);
    // The converted text must live until the comparison returns, as the stream reads it in place.
    const CKuvUcStr b(native, set);
    return compare(collation, a, b.Data(), -1, false);
}

int KuvCollationCompareChars(KuvCollationRef collation, char16_t a, char16_t b) {
    const char16_t first[2] = {a, 0}, second[2] = {b, 0};
    return compare(collation, first, second, -1, false);
}

int KuvCollationSortKey(const KuvCollation* collation, const char16_t* text, char16_t* out,
                        int capacity) {
    if (!text || !out) return KuvRaise(kKuvErrInvalidArguments);
    if (capacity < 1) return 0;
    WeightStream stream(collation, text, -1);
    int written = 0;
    std::uint16_t weight = 0;
    // One weight is always read ahead, so that `more` tells after the loop whether any was left
    // out. With capacity 4, three weights fit with the closing 0 and give 1; a fourth leaves the
    // first three in `out` and gives 0.
    bool more = stream.Next(&weight);
    for (; more && written < capacity - 1; more = stream.Next(&weight)) out[written++] = weight;
    out[written] = 0;
    return more ? 0 : 1;
}

// Counts weights without the closing 0, so a buffer for KuvCollationSortKey needs one unit more.
int KuvCollationSortKeyLength(const KuvCollation* collation, const char16_t* text) {
    if (!text) return KuvRaise(kKuvErrInvalidArguments);
    WeightStream stream(collation, text, -1);
    int length = 0;
    for (std::uint16_t weight = 0; stream.Next(&weight);) ++length;
    return length;
}
