// System variables saved and restored around the library's work, the paper-space test, and the
// checks and case conversions of names by the host's character rules.
#include <cstdio>
#include <cstring>

#include "render/frame/rnd.h"

namespace {
int codepage_kind = -1;  // -1 until "syscodepage" was read

bool is_dbcs() {
    return rnd_dbcs_codepage() != 0;
}

int short_variable(const char* name, int fallback) {
    QelItem value{};
    if (qel_getvar(name, &value) != RTNORM || value.type != RV_SHORT) {
        return fallback;
    }
    return value.value.int16;
}

// Cuts `name` to `limit` characters and upper-cases it; its length afterwards.
std::size_t cut_and_upper(char* name, std::size_t limit) {
    std::size_t length = std::strlen(name);
    // `limit` counts bytes, and the cut is made in the caller's own buffer. The size passed on is
    // the present length plus its terminator, so upper-casing cannot make the name longer.
    if (length > limit) {
        name[limit] = '\0';
        length = limit;
    }
    text_upper_host(name, length + 1);
    return std::strlen(name);
}
}  // namespace

// The caller owns the returned item and hands it to sysvar_pop exactly once, which sets the
// variable back and frees it.
QelItem* sysvar_push(const char* name, int value) {
    QelItem* saved = qel_newitem(RV_SHORT);
    if (saved == nullptr) {
        rnd_fatalf(rnd_message(93, 1), static_cast<unsigned long>(sizeof(QelItem)));
    }
    QelItem* next = saved->next;
    qel_getvar(name, saved);
    // qel_getvar fills the whole item, its link included. Putting the link back keeps qel_freelist
    // from following a foreign one later.
    saved->next = next;
    QelItem wanted{};
    wanted.type = RV_SHORT;
    wanted.value.int16 = static_cast<std::int16_t>(value);
    qel_setvar(name, &wanted);
    return saved;
}

int sysvar_pop(const char* name, QelItem* saved) {
    const int status = qel_setvar(name, saved);
    // Freed even when the host refused the value, so the caller's pointer is dead in either case.
    qel_freelist(saved);
    if (status != RTNORM) {
        rnd_report_errno();
    }
    return status;
}

int is_paper_space(int report) {
    // Paper space means TILEMODE 0 and CVPORT 1. The fallbacks are chosen so that a variable that
    // cannot be read gives the answer 0.
    if (short_variable("TILEMODE", 1) != 0 || short_variable("CVPORT", 0) != 1) {
        return 0;
    }
    if (report) {
        rnd_print(rnd_message(12, 10));
    }
    return 1;
}

// Changes the name in place, even when the answer is 0. The cut comes before the character test:
// "material?" loses its ninth character and passes.
int name_valid8(char* name) {
    if (cut_and_upper(name, 8) == 0) {
        return 0;
    }
    return std::strpbrk(name, "\"*+,. /:;<=>?[\\]|") == nullptr ? 1 : 0;
}

// Cuts and upper-cases in place like name_valid8, but refuses only an empty name; no characters
// are tested.
int name_valid16(char* name) {
    return cut_and_upper(name, 16) > 0 ? 1 : 0;
}

int rgb_in_unit_range(double red, double green, double blue) {
    for (double component : {red, green, blue}) {
        // Written as a negated range test so that a NaN, which fails every comparison, is refused
        // too.
        if (!(component >= 0.0 && component <= 1.0)) {
            return 0;
        }
    }
    return 1;
}

int rnd_dbcs_codepage() {
    if (codepage_kind >= 0) {
        return codepage_kind;
    }
    // Set before the host is asked, so a failed read or an unlisted page is remembered as 0,
    // single-byte, until rnd_dbcs_codepage_forget.
    codepage_kind = 0;
    QelItem value{};
    if (qel_getvar("syscodepage", &value) == RTNORM && value.type == RV_STRING &&
        value.value.string != nullptr) {
        const char* page = value.value.string;
        if (std::strcmp(page, "dos932") == 0) {
            codepage_kind = 1;
        } else if (std::strcmp(page, "big5") == 0 || std::strcmp(page, "gb2312") == 0) {
            codepage_kind = 2;
        } else if (std::strcmp(page, "johab") == 0) {
            codepage_kind = 3;
        } else if (std::strcmp(page, "ksc5601") == 0) {
            codepage_kind = 4;
        }
        qel_free(value.value.string);
    }
    return codepage_kind;
}

void rnd_dbcs_codepage_forget() {
    codepage_kind = -1;
}

void text_upper_sbcs(char* text) {
    // On a double-byte page the second byte of a character can have the value of a lower-case
    // letter; changing it would give another character.
    if (is_dbcs()) {
        return;
    }
    for (char* c = text; *c != '\0'; ++c) {
        const int character = static_cast<unsigned char>(*c);
        if (qel_islower(character)) {
            *c = static_cast<char>(qel_toupper(character));
        }
    }
}

void text_upper_host(char* text, std::size_t size) {
    if (is_dbcs() || text[0] == '\0' || size == 0) {
        return;
    }
    // The host converts a copy, so `text` stays as it was if copying or converting fails. `size`
    // is the full room in `text`, terminator included.
    char* copy = qel_stralloc(text, 0);
    if (copy == nullptr) {
        return;
    }
    if (qel_strupper(copy) == RTNORM) {
        std::snprintf(text, size, "%s", copy);
    }
    qel_strfree(copy);
}

void path_to_backslash(char* path) {
    for (char* c = path; *c != '\0'; ++c) {
        if (*c == '/') {
            *c = '\\';
        }
    }
}

const char* text_chr(const char* text, int character) {
    return std::strchr(text, character);
}

void rnd_noop() {}

void ui_spinner(int* counter, const char* prefix) {
    static const char* const kFormats[4] = {"\r%s|", "\r%s/", "\r%s-", "\r%s\\"};
    const int old = (*counter)++;
    // The carriage return draws each sign over the last one. The double remainder keeps the index
    // within 0 to 3 for a negative counter too: -1 gives 3.
    qel_printf(kFormats[((old % 4) + 4) % 4], prefix);
}

std::uint64_t dbhandle_from_hex(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    const std::size_t length = std::strlen(text);
    // Sixteen hex digits fill 64 bits exactly, so the shift below loses none. Bad input gives 0,
    // which a caller cannot tell from the text "0"; a trailing blank also counts as bad.
    if (length == 0 || length > 16) {
        return 0;
    }
    std::uint64_t handle = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        int digit;
        if (*c >= '0' && *c <= '9') {
            digit = *c - '0';
        } else if (*c >= 'A' && *c <= 'F') {
            digit = *c - 'A' + 10;
        } else if (*c >= 'a' && *c <= 'f') {
            digit = *c - 'a' + 10;
        } else {
            return 0;
        }
        // "1F" runs through 1 and then 1 * 16 + 15 = 31.
        handle = handle << 4 | static_cast<std::uint64_t>(digit);
    }
    return handle;
}

std::string dbhandle_to_hex(std::uint64_t handle) {
    // Room for 16 digits and the terminator. Handle 31 gives "1F", in capitals and without leading
    // zeros, which dbhandle_from_hex reads back.
    char text[17];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(handle));
    return text;
}
