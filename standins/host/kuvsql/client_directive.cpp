// Reading kuvsql's directive lines.
#include "standins/host/kuvsql/client_directive.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "sqldriver/driver/statement_base.h"

namespace {

// Turns one backslash line into a KuvDirective, or into the reason why it is none. The first word
// picks the kind from a table. The rest of the line is read in two ways: as raw text where blanks
// or quotes matter, and as a list of words for cursor names and orientations. The helpers pass
// views into the caller's line around, and what ends up in the directive is copied into its own
// strings, so it outlives the line. Nothing is kept between calls.
constexpr std::string_view kBlanks = " \t";

struct DirectiveWord {
    const char* word;
    KuvDirectiveKind kind;
};

constexpr DirectiveWord kDirectiveWords[] = {
    {"\\command", KuvDirectiveKind::kCommand}, {"\\scroll", KuvDirectiveKind::kScroll},
    {"\\cursor", KuvDirectiveKind::kCursor},   {"\\fetch", KuvDirectiveKind::kFetch},
    {"\\close", KuvDirectiveKind::kClose},     {"\\params", KuvDirectiveKind::kParams},
};

struct OrientationWord {
    const char* word;
    std::int32_t orientation;
    bool takes_offset;
};

constexpr OrientationWord kOrientationWords[] = {
    {"next", kKuvFetchNext, false},        {"prior", kKuvFetchPrior, false},
    {"first", kKuvFetchFirst, false},      {"last", kKuvFetchLast, false},
    {"absolute", kKuvFetchAbsolute, true}, {"relative", kKuvFetchRelative, true},
};

constexpr const char* kFetchForms = "next, prior, first, last, absolute N or relative N";

// The lengths are compared first because strncasecmp looks at a.size() characters only: without
// that test "\f" would pass for "\fetch".
bool SameWord(std::string_view a, const char* b) {
    return a.size() == std::char_traits<char>::length(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    for (std::size_t start = text.find_first_not_of(kBlanks); start != std::string_view::npos;
         start = text.find_first_not_of(kBlanks, start)) {
        // The last word has no blank after it, so npos is cut to the text's size; the next search
        // then starts at the end, finds nothing and ends the loop.
        const std::size_t end = std::min(text.find_first_of(kBlanks, start), text.size());
        words.push_back(text.substr(start, end - start));
        start = end;
    }
    return words;
}

// A whole 32-bit integer with an optional sign.
std::optional<std::int32_t> Integer(std::string_view word) {
    // from_chars reads a leading "-" by itself but refuses "+".
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, failure] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The second test refuses a word read only in part, such as "3x"; an empty word and a number
    // beyond 32 bits, such as 2147483648, fail by the error code.
    if (failure != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

// The orientation spelled by exactly the words `words` (the orientation and N where it takes
// one); false when they spell none.
bool ReadOrientation(const std::vector<std::string_view>& words, std::size_t first,
                     KuvDirective& directive) {
    // Reached by the second try of \fetch when the line has fewer than two words.
    if (first >= words.size()) return false;
    for (const OrientationWord& form : kOrientationWords) {
        if (!SameWord(words[first], form.word)) continue;
        // Extra words make the try fail instead of being ignored. "\fetch next prior" fails here
        // from word 0 (2 words, 1 wanted) and is then read from word 1 as the cursor "next" with
        // the orientation prior.
        if (words.size() != first + (form.takes_offset ? 2 : 1)) return false;
        // Set before N is checked, so a failed try can leave an orientation behind; a later try
        // that succeeds overwrites it.
        directive.orientation = form.orientation;
        if (!form.takes_offset) return true;
        const std::optional<std::int32_t> offset = Integer(words[first + 1]);
        if (offset) directive.offset = *offset;
        return offset.has_value();
    }
    return false;
}

// The values of `text` separated by commas outside single quotes, each without the blanks around
// it; false, with the reason in `error`, for an empty value or an unclosed quote.
bool SplitValues(std::string_view text, std::vector<std::string>& values, std::string& error) {
    // Cuts the blanks and appends one value. Values are numbered from 1 in the messages, hence
    // size() + 1 for the one being read.
    const auto add = [&](std::string_view value) {
        const std::size_t first = value.find_first_not_of(kBlanks);
        if (first == std::string_view::npos) {
            error = "value " + std::to_string(values.size() + 1) + " is empty";
            return false;
        }
        values.emplace_back(value.substr(first, value.find_last_not_of(kBlanks) - first + 1));
        return true;
    };
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\'') quoted = !quoted;  // a doubled quote closes and reopens
        if (text[i] != ',' || quoted) continue;
        if (!add(text.substr(start, i - start))) return false;
        start = i + 1;
    }
    // Checked before the last value is added, since an open quote has swallowed every comma after
    // it: "1, 'a, 2" is reported as value 2.
    if (quoted) {
        error = "value " + std::to_string(values.size() + 1) + " has no closing quote";
        return false;
    }
    // No comma ends the last value. After a trailing comma, as in "1,", the remainder is empty and
    // is refused as value 2.
    return add(text.substr(start));
}

}  // namespace

// An unknown word leaves `directive` untouched. Later failures come after it was reset and may
// leave it partly filled, so its fields count only when the result is true.
bool KuvParseDirective(std::string_view line, KuvDirective& directive, std::string& error) {
    const std::size_t word_end = std::min(line.find_first_of(kBlanks), line.size());
    const std::string_view word = line.substr(0, word_end);
    const DirectiveWord* known = nullptr;
    for (const DirectiveWord& form : kDirectiveWords) {
        if (SameWord(word, form.word)) known = &form;
    }
    if (!known) {
        error = "unknown client command " + std::string(word);
        return false;
    }
    directive = KuvDirective{};
    directive.kind = known->kind;
    const std::string_view rest = line.substr(word_end);
    const std::size_t text_start = rest.find_first_not_of(kBlanks);
    const std::vector<std::string_view> words = Words(rest);
    const std::string what(known->word);
    switch (known->kind) {
        case KuvDirectiveKind::kCommand:
            if (text_start == std::string_view::npos) {
                error = what + " needs a text to send";
                return false;
            }
            // Taken from the line and not from the words, so blanks inside the text and at its end
            // are sent as typed.
            directive.text = rest.substr(text_start);
            return true;
        case KuvDirectiveKind::kCursor:
            if (words.size() != 1) {
                error = what + " needs one cursor name";
                return false;
            }
            directive.name = words[0];
            return true;
        case KuvDirectiveKind::kScroll:
        case KuvDirectiveKind::kClose:
            if (words.size() > 1) {
                error = what + " takes at most one cursor name";
                return false;
            }
            if (!words.empty()) directive.name = words[0];
            return true;
        case KuvDirectiveKind::kFetch:
            // The orientation alone, or a cursor name and the orientation (so a cursor may be
            // called "next").
            if (ReadOrientation(words, 0, directive)) return true;
            // With "\fetch c1 absolute 3" the try from word 0 fails on "c1", and this one reads
            // absolute and 3 behind the name.
            if (ReadOrientation(words, 1, directive)) {
                directive.name = words[0];
                return true;
            }
            error = what + " needs [NAME] and an orientation: " + kFetchForms;
            return false;
        case KuvDirectiveKind::kParams:
            if (text_start == std::string_view::npos) {
                error = what + " needs one value or more";
                return false;
            }
            // Splits the raw rest, because blanks inside quotes belong to the value: 5, 'a,  b'
            // gives two values, the second with both blanks.
            if (SplitValues(rest, directive.values, error)) return true;
            error = what + ": " + error;
            return false;
    }
    return false;
}
