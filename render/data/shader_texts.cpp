// The parameter texts of finishes and the small text routines around them.
#include <cstdlib>
#include <cstring>

#include "render/data/data_memory.h"
#include "render/data/finishes.h"
#include "render/data/shaders.h"

namespace {

// Turns parameter texts such as (11 "Kd" "0.7") into lists and puts such lists into a finish.
// shd_next_token cuts the text into pieces, shd_parse_params groups them by threes into kind, name
// and value, and shd_apply_nullsurf carries the values over. shd_split_surface uses the same
// tokens to part a surface text into its first two strings, within this limit of characters.
constexpr std::size_t kSurfaceTextLimit = 128;

// The text of a quoted token without its quotes: false when it has no closing quote.
bool unquote(char* token) {
    if (token[0] != '"') return false;
    char* closing = std::strchr(token + 1, '"');
    if (closing == nullptr) return false;
    *closing = '\0';
    std::memmove(token, token + 1, std::strlen(token + 1) + 1);
    return true;
}

// The next token of `*cursor` as a quoted string's text; the rest before it must not be blank.
bool quoted_field(const char** cursor, char* buffer, std::size_t size) {
    return !text_is_blank(*cursor) && shd_next_token(cursor, buffer, size) && unquote(buffer);
}

}  // namespace

// Quoted tokens keep their quotes, so a caller can tell them from bare ones. Returns 0 when only
// blanks and parentheses are left.
int shd_next_token(const char** cursor, char* buffer, std::size_t size) {
    const char* at = *cursor;
    while (*at == ' ' || *at == '(' || *at == ')') ++at;
    if (*at == '\0') {
        *cursor = at;
        return 0;
    }
    const char* end = at + 1;
    if (*at == '"') {
        while (*end != '\0' && *end != '"') ++end;
        if (*end == '"') ++end;
    } else {
        while (*end != '\0' && *end != '(' && *end != ' ') ++end;
    }
    const std::size_t length = static_cast<std::size_t>(end - at);
    // A token longer than the buffer is cut to size - 1 characters, yet the cursor moves past the
    // whole of it.
    const std::size_t kept = length < size ? length : size - 1;
    std::memcpy(buffer, at, kept);
    buffer[kept] = '\0';
    *cursor = end;
    return 1;
}

void shd_trim_quotes(char* text) {
    std::size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
    // Two characters at least, so that a lone quote isn't taken for both ends. One pair is
    // removed: [1 0 0] becomes 1 0 0.
    if (length >= 2 && ((text[0] == '"' && text[length - 1] == '"') ||
                        (text[0] == '[' && text[length - 1] == ']'))) {
        text[length - 1] = '\0';
        std::memmove(text, text + 1, length - 1);
    }
}

void shd_strdup(char** slot, const char* text) {
    *slot = rnd_strdup(text);
}

void shd_commas_to_blanks(char* text) {
    for (char* at = text; *at != '\0'; ++at) {
        if (*at == ',') *at = ' ';
    }
}

// A null or empty text is valid and gives an empty list. On 0 the list is null as well, whatever
// was read before the fault.
int shd_parse_params(const char* text, ShaderParam** list) {
    *list = nullptr;
    if (text == nullptr || text[0] == '\0') return 1;
    // As large as the whole text, so no token can be cut.
    const std::size_t size = std::strlen(text) + 1;
    char* token = static_cast<char*>(rnd_alloc(size));
    char* name = static_cast<char*>(rnd_alloc(size));
    const char* cursor = text;
    ShaderParam** tail = list;
    bool ok = true;
    while (ok && shd_next_token(&cursor, token, size)) {
        // Taken at once, because the same buffer receives the value next.
        const int kind = std::atoi(token);
        ok = quoted_field(&cursor, name, size) && quoted_field(&cursor, token, size);
        if (!ok) break;
        auto* param = data_new<ShaderParam>();
        param->kind = kind;
        shd_strdup(&param->name, name);
        shd_strdup(&param->value, token);
        *tail = param;
        tail = &param->next;
    }
    rnd_free(token);
    rnd_free(name);
    if (!ok) shd_params_free(list);
    return ok ? 1 : 0;
}

// For ("nullsurf" "red") the text becomes nullsurf and *second a new copy of red, owned by the
// caller. A text without "(" is left as it is, with *second null.
int shd_split_surface(char* text, char** second) {
    if (second != nullptr) *second = nullptr;
    if (std::strchr(text, '(') == nullptr) return 1;
    // Both arrays hold the limit and a zero, so no token of an accepted text is cut.
    if (std::strlen(text) > kSurfaceTextLimit) {
        rnd_alert(rnd_message(82, 2));
        return 0;
    }
    char first[kSurfaceTextLimit + 1];
    char next[kSurfaceTextLimit + 1];
    const char* cursor = text;
    if (!shd_next_token(&cursor, first, sizeof first)) {
        rnd_alert(rnd_message(82, 3));
        return 0;
    }
    if (second != nullptr) {
        if (!shd_next_token(&cursor, next, sizeof next)) {
            rnd_alert(rnd_message(82, 4));
            return 0;
        }
        shd_trim_quotes(next);
        if (next[0] != '\0') *second = rnd_strdup(next);
    }
    // The text is overwritten last, so it is unchanged after a failure.
    shd_trim_quotes(first);
    std::memmove(text, first, std::strlen(first) + 1);
    return 1;
}

// Acts only on the shader "nullsurf". Blank values stand for the defaults 0.3, 0.7, 0 and 0.1, and
// of two parameters with one name the later wins.
void shd_apply_nullsurf(const char* shader, const ShaderParam* list, Finish* finish) {
    if (shader == nullptr || std::strcmp(shader, "nullsurf") != 0 || list == nullptr) return;
    bool applied = false;
    for (const ShaderParam* param = list; param != nullptr; param = param->next) {
        const bool blank = text_is_blank(param->value) != 0;
        const double value = blank ? 0.0 : std::atof(param->value);
        if (std::strcmp(param->name, "Ka") == 0) {
            finish->ka = blank ? 0.3 : value;
        } else if (std::strcmp(param->name, "Kd") == 0) {
            finish->kd = blank ? 0.7 : value;
        } else if (std::strcmp(param->name, "Ks") == 0) {
            finish->ks = blank ? 0.0 : value;
        } else if (std::strcmp(param->name, "roughness") == 0) {
            const double roughness = blank ? 0.1 : value;
            // The floor limits how large the exponent can get. A roughness of 0.1 gives 10,
            // provided kMinRoughness isn't above it.
            finish->exponent = 1.0 / (roughness < kMinRoughness ? kMinRoughness : roughness);
        } else {
            continue;
        }
        applied = true;
    }
    // Assigned as a whole, which clears the other flags, and only when a known parameter was met.
    if (applied) finish->flags = kFinishPresent;
}
