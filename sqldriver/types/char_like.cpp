// CKuvCharString::Like: the LIKE predicate over blank-padded 16-bit text.
//
// The pattern is first read into a list of elements (literal runs, "_", "%"), escapes resolved,
// so an invalid escape sequence raises whatever the subject holds. Matching keeps the position
// after the latest "%" as the one point to go back to: only that "%" ever needs to take more of
// the subject, since everything before it has matched already. A literal run behind a "%" moves
// the subject straight to the run's next occurrence.
#include <string>
#include <string_view>
#include <vector>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/types/char_string.h"

namespace {

struct LikeElement {
    enum Kind { kLiteral, kAnyOne, kAnyRun } kind;
    std::u16string literal;  // kLiteral: the characters, escapes resolved
};

std::vector<LikeElement> read_pattern(std::u16string_view pattern, char16_t escape) {
    std::vector<LikeElement> elements;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char16_t unit = pattern[i];
        if (escape != 0 && unit == escape) {
            if (i + 1 == pattern.size() ||
                (pattern[i + 1] != u'%' && pattern[i + 1] != u'_' && pattern[i + 1] != escape)) {
                KuvRaiseError(kKuvErrInvalidEscape);
                return {};
            }
            unit = pattern[++i];
        } else if (unit == u'%') {
            if (elements.empty() || elements.back().kind != LikeElement::kAnyRun)
                elements.push_back({LikeElement::kAnyRun, {}});
            continue;
        } else if (unit == u'_') {
            elements.push_back({LikeElement::kAnyOne, {}});
            continue;
        }
        if (elements.empty() || elements.back().kind != LikeElement::kLiteral)
            elements.push_back({LikeElement::kLiteral, {}});
        elements.back().literal.push_back(unit);
    }
    return elements;
}

bool matches(std::u16string_view subject, const std::vector<LikeElement>& elements) {
    std::size_t at = 0, next = 0;
    std::size_t resume_element = elements.size() + 1;  // none yet
    std::size_t resume_at = 0;
    while (true) {
        bool failed = false;
        if (next == elements.size()) {
            if (at == subject.size()) return true;
            failed = true;
        } else {
            const LikeElement& element = elements[next];
            switch (element.kind) {
                case LikeElement::kAnyRun:
                    ++next;
                    if (next == elements.size()) return true;
                    resume_element = next;
                    resume_at = at;
                    continue;
                case LikeElement::kAnyOne:
                    failed = at == subject.size();
                    if (!failed) ++at, ++next;
                    break;
                case LikeElement::kLiteral:
                    if (next == resume_element) {
                        const std::size_t found = subject.find(element.literal, at);
                        if (found == std::u16string_view::npos) return false;
                        resume_at = at = found;
                    }
                    failed = subject.compare(at, element.literal.size(), element.literal) != 0;
                    if (!failed) at += element.literal.size(), ++next;
                    break;
            }
        }
        if (!failed) continue;
        if (resume_element > elements.size() || resume_at >= subject.size()) return false;
        next = resume_element;
        at = ++resume_at;
    }
}

}  // namespace

int CKuvCharString::Like(const CKuvCharString& pattern, const CKuvCharString& escape) const {
    if (IsNull() || pattern.IsNull() || escape.IsNull()) return -1;
    if (escape.GetLength() != 1) {
        KuvRaiseError(kKuvErrInvalidEscapeChar);
        return 0;
    }
    const char16_t escape_character = *escape.GetStoredText().At(0);
    const std::vector<LikeElement> elements =
        read_pattern(std::u16string_view(pattern.Padded().Data()), escape_character);
    return matches(std::u16string_view(Padded().Data()), elements) ? 1 : 0;
}
