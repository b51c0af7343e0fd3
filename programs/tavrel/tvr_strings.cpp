// Text routines over the host's and the message file's character tables.
#include "programs/tavrel/tvr_strings.h"

#include <cstring>

#include "hostlink/qel.h"
#include "msgfile/xmf.h"

namespace {

// Characters the host does not class as upper case pass through unchanged, so qel_tolower is only
// called on upper-case ones.
int lower_case(int c) {
    return qel_isupper(c) ? qel_tolower(c) : c;
}

// Compares ignoring case up to `limit` characters (negative: no limit).
int compare_ignoring_case(const char* a, const char* b, long limit) {
    long i = 0;
    for (; limit < 0 || i < limit; ++i) {
        // The cast keeps bytes above 127 in 128..255; as a signed char they would reach the
        // character tables as negative numbers.
        const int ca = lower_case(static_cast<unsigned char>(a[i]));
        const int cb = lower_case(static_cast<unsigned char>(b[i]));
        if (ca != cb) {
            // The lowered characters decide equality and the class words only the order, so 0
            // always means the same spelling apart from case.
            return xmf_char_class(ca) < xmf_char_class(cb) ? -1 : 1;
        }
        if (ca == 0) return 0;
    }
    return 0;
}

}  // namespace

int tvr_compare_nocase(const char* a, const char* b) {
    return compare_ignoring_case(a, b, -1);
}

int tvr_compare_nocase_n(const char* a, const char* b, int n) {
    // A negative limit means no limit to the helper, so a negative n becomes 0, which compares
    // nothing and gives 0.
    return compare_ignoring_case(a, b, n < 0 ? 0 : n);
}

void tvr_upcase(char* text) {
    for (; *text != 0; ++text) {
        const int c = static_cast<unsigned char>(*text);
        if (xmf_char_kind(c) != 0) {
            // With a first byte right before the terminator, the two steps below would carry the
            // pointer past the end of the text.
            if (text[1] == 0) return;
            ++text;  // the second byte of the pair stays
            continue;
        }
        if (qel_islower(c)) *text = static_cast<char>(qel_toupper(c));
    }
}

char* tvr_read_line(char* buffer, int size, std::FILE* file) {
    int kept = 0;
    int c = std::fgetc(file);
    if (c == EOF) {
        buffer[0] = 0;
        return nullptr;
    }
    while (c != EOF && c != '\r' && c != '\n') {
        if (kept < size - 1) buffer[kept++] = static_cast<char>(c);
        c = std::fgetc(file);
    }
    buffer[kept] = 0;
    if (c == '\r' || c == '\n') {
        // Only the opposite character completes a two-character line end. After LF LF the second
        // LF is put back, so the next call returns an empty line.
        const int other = c == '\r' ? '\n' : '\r';
        const int next = std::fgetc(file);
        if (next != other && next != EOF) std::ungetc(next, file);
    }
    return buffer;
}

char* tvr_strdup_reuse(const char* text, char** slot) {
    const std::size_t length = std::strlen(text);
    if (*slot != nullptr) {
        const std::size_t held = std::strlen(*slot);
        // The held string's length stands in for the block's size: with 20 characters held, a text
        // of 4 to 20 reuses the block.
        if (held >= length && held <= length + 16) {
            std::memcpy(*slot, text, length + 1);
            return *slot;
        }
    }
    char* copy = qel_stralloc(static_cast<int>(length));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text, length + 1);
    // The old block goes only after the copy is made, so a failed allocation leaves the slot
    // intact.
    qel_free(*slot);
    *slot = copy;
    return copy;
}

bool tvr_class_sorts_before(const char* a, const char* b) {
    std::size_t i = 0;
    while (a[i] != 0 && b[i] != 0 &&
           xmf_char_class(static_cast<unsigned char>(a[i])) ==
               xmf_char_class(static_cast<unsigned char>(b[i]))) {
        ++i;
    }
    // Equal strings both stop at their terminators and give false, as std::sort requires of its
    // ordering.
    return xmf_char_class(static_cast<unsigned char>(a[i])) <
           xmf_char_class(static_cast<unsigned char>(b[i]));
}
