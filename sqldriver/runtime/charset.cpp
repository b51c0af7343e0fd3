// Conversions through a set's maps, the escapes of unrepresentable characters, and the
// composition of base characters with the combining marks that follow them.
#include "sqldriver/runtime/charset.h"

#include <cstdio>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/unicode_class.h"
#include "sqldriver/runtime/unicode_tables.h"

namespace {

constexpr char16_t kNothingEscape = 0xE800;
constexpr int kEscapeBytes = 7;
// A base and the marks gathered behind it, with its 0: a group that reaches it is written out
// and the next mark starts a new group.
constexpr int kGroupUnits = 15;

const KuvCharSet* resolve(const KuvCharSet* set) {
    return set ? set : KuvDefaultCharSet();
}

// Whether `b` opens a two-byte character of the (resolved) set.
bool lead_byte_of(const KuvCharSet& set, unsigned char b) {
    return (set.lead_bytes[b >> 4] & (0x8000 >> (b & 15))) != 0;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads one native character: its code (-1 for the escape that stands for nothing) and the
// bytes it took.
int decode_one(const unsigned char* p, int remaining, const KuvCharSet* set, int* consumed) {
    const int escaped = KuvParseUcsEscape(reinterpret_cast<const char*>(p), remaining);
    if (escaped >= 0) {
        *consumed = kEscapeBytes;
        return escaped == kNothingEscape ? -1 : escaped;
    }
    if (remaining >= 2 && p[1] != 0 && lead_byte_of(*set, p[0])) {
        *consumed = 2;
        if (set->kind == kKuvCharSetKindDirect) return (p[0] << 8) | p[1];
        return set->to_ucs[p[0]] ? set->to_ucs[p[0]][p[1]] : kKuvUnmappedChar;
    }
    *consumed = 1;
    if (set->kind == kKuvCharSetKindDirect) return p[0];
    return set->to_ucs[0] ? set->to_ucs[0][p[0]] : kKuvUnmappedChar;
}

// Hands each code of the native text to `emit` until it returns false.
template <class Emit>
void decode_text(const char* native, int length, const KuvCharSet* set, Emit&& emit) {
    set = resolve(set);
    const auto* p = reinterpret_cast<const unsigned char*>(native);
    for (int at = 0; native && (length < 0 || at < length) && p[at];) {
        const int remaining = length < 0 ? kEscapeBytes : length - at;
        int consumed = 1;
        const int code = decode_one(p + at, remaining, set, &consumed);
        at += consumed;
        if (code >= 0 && !emit(static_cast<char16_t>(code))) return;
    }
}

// Native bytes of one unit into `bytes` (at most 2); 0 when the set cannot represent it.
int encode_one(char16_t unit, const KuvCharSet* set, unsigned char* bytes) {
    const std::int32_t native = KuvUcsCharToNative(unit, set);
    if (native < 0) return 0;
    bytes[0] = static_cast<unsigned char>(native);
    if (native < 256) return 1;
    bytes[1] = static_cast<unsigned char>(native >> 8);
    return 2;
}

int to_native(char* out, int size, const char16_t* text, int n, const KuvCharSet* set,
              bool strict) {
    set = resolve(set);
    int written = 0;
    for (int i = 0; text && (n < 0 || i < n) && text[i]; ++i) {
        unsigned char bytes[kEscapeBytes + 1];
        int count = encode_one(text[i], set, bytes);
        if (count == 0) {
            if (strict) {
                KuvReportCharSetError(kKuvErrNotInRepertoire, text[i], set->name);
                KuvRaise(kKuvErrNotInRepertoire);
                break;  // the raise returned: no frame is open
            }
            count = std::snprintf(reinterpret_cast<char*>(bytes), sizeof bytes, "\\U+%04X",
                                  unsigned{text[i]});
        }
        if (size >= 0 && written + count > size) break;
        if (out) {
            for (int j = 0; j < count; ++j) out[written + j] = static_cast<char>(bytes[j]);
        }
        written += count;
    }
    if (out && (size < 0 || written < size)) out[written] = '\0';
    return written;
}

// A byte that reads as the character of its own code, alone: 1 to 0x7F, no escape's "\\",
// no lead byte, mapped to itself. Such a character is never a combining mark, so a text of
// these bytes converts unit for unit.
bool plain_byte(unsigned char b, const KuvCharSet* set) {
    if (b == 0 || b >= 0x80 || b == '\\' || lead_byte_of(*set, b)) return false;
    return set->kind == kKuvCharSetKindDirect || (set->to_ucs[0] && set->to_ucs[0][b] == b);
}

// The bytes of `native` (`length` bytes, or to its NUL for -1) when every one is plain; -1
// otherwise.
int plain_length(const char* native, int length, const KuvCharSet* set) {
    if (!native) return -1;
    const auto* p = reinterpret_cast<const unsigned char*>(native);
    int at = 0;
    for (; (length < 0 || at < length) && p[at]; ++at) {
        if (!plain_byte(p[at], set)) return -1;
    }
    return at;
}

// KuvNativeToUcs of a plain text of `n` bytes: at most `size` units (-1: no limit), then a 0
// when there is room.
int widen_plain(char16_t* out, int size, const char* native, int n) {
    const int written = size >= 0 && n > size ? size : n;
    if (out) {
        for (int i = 0; i < written; ++i) out[i] = static_cast<unsigned char>(native[i]);
        if (size < 0 || written < size) out[written] = 0;
    }
    return written;
}

}  // namespace

bool KuvIsLeadByte(const KuvCharSet* set, unsigned char b) {
    return lead_byte_of(*resolve(set), b);
}

int KuvParseUcsEscape(const char* text, int remaining) {
    if (remaining < kEscapeBytes || text[0] != '\\' || text[1] != 'U' || text[2] != '+') return -1;
    int code = 0;
    for (int i = 3; i < kEscapeBytes; ++i) {
        const int digit = hex_digit(text[i]);
        if (digit < 0) return -1;
        code = code * 16 + digit;
    }
    return code;
}

int KuvUcsToNative(char* out, int size, const char16_t* text, int n, const KuvCharSet* set) {
    return to_native(out, size, text, n, set, false);
}

int KuvUcsToNativeStrict(char* out, int size, const char16_t* text, int n, const KuvCharSet* set) {
    return to_native(out, size, text, n, set, true);
}

int KuvUcsNativeLength(const char16_t* text, int n, const KuvCharSet* set) {
    return to_native(nullptr, -1, text, n, set, false);
}

int KuvUcsNativeLengthStrict(const char16_t* text, int n, const KuvCharSet* set) {
    return to_native(nullptr, -1, text, n, set, true);
}

int KuvNativeToUcs(char16_t* out, int size, const char* native, int length, const KuvCharSet* set) {
    const int plain = plain_length(native, length, resolve(set));
    if (plain >= 0) return widen_plain(out, size, native, plain);
    int written = 0;
    bool full = false;
    const auto put = [&](char16_t code) {
        if (size >= 0 && written >= size) full = true;
        if (full) return false;
        if (out) out[written] = code;
        ++written;
        return true;
    };
    char16_t group[kGroupUnits] = {};
    int gathered = 0;
    // Writes the group as KuvUcsNextComposed reads it.
    const auto write_group = [&] {
        if (gathered == 1) {
            put(group[0]);  // a lone character reads as itself
        } else {
            for (const char16_t* p = group; *p && put(KuvUcsNextComposed(&p));) {
            }
        }
        gathered = 0;
        group[0] = 0;
    };
    decode_text(native, length, set, [&](char16_t code) {
        if (gathered > 0 && gathered < kGroupUnits - 1 && KuvUcIsCombining(code)) {
            group[gathered++] = code;
            group[gathered] = 0;
            return true;
        }
        write_group();
        if (full) return false;
        if (code == 0) return put(code);  // an escaped NUL stands alone
        group[gathered++] = code;
        group[gathered] = 0;
        return true;
    });
    if (!full) write_group();
    if (out && (size < 0 || written < size)) out[written] = 0;
    return written;
}

int KuvNativeUcsLength(const char* native, int length, const KuvCharSet* set) {
    // A plain text converts byte for byte.
    const int plain = plain_length(native, length, resolve(set));
    if (plain >= 0) return plain;
    int units = 0;
    decode_text(native, length, set, [&](char16_t) {
        ++units;
        return true;
    });
    return units;
}

char16_t KuvNextNativeChar(const char** cursor, const KuvCharSet* set) {
    const auto* p = reinterpret_cast<const unsigned char*>(*cursor);
    // An escape that stands for nothing gives way to the character behind it.
    while (*p) {
        int consumed = 1;
        const int code = decode_one(p, kEscapeBytes, resolve(set), &consumed);
        p += consumed;
        if (code >= 0) {
            *cursor = reinterpret_cast<const char*>(p);
            return static_cast<char16_t>(code);
        }
    }
    *cursor = reinterpret_cast<const char*>(p);
    return 0;
}

char16_t KuvNativeCharToUcs(std::uint32_t code, const KuvCharSet* set) {
    const unsigned char bytes[2] = {static_cast<unsigned char>(code),
                                    static_cast<unsigned char>(code >> 8)};
    int consumed = 0;
    const int ucs =
        decode_one(bytes, KuvIsLeadByte(set, bytes[0]) ? 2 : 1, resolve(set), &consumed);
    return ucs < 0 ? kKuvUnmappedChar : static_cast<char16_t>(ucs);
}

std::int32_t KuvUcsCharToNative(char16_t unit, const KuvCharSet* set) {
    set = resolve(set);
    const unsigned high = unit >> 8, low = unit & 0xFF;
    if (set->kind == kKuvCharSetKindDirect) {
        return KuvIsLeadByte(set, static_cast<unsigned char>(high))
                   ? static_cast<std::int32_t>(high | (low << 8))
                   : static_cast<std::int32_t>(low);
    }
    const std::uint16_t* row = set->to_native[high];
    if (!row || row[low] == kKuvUnmappedChar) return -1;
    const std::uint16_t native = row[low];
    return native < 256 ? native : (native >> 8) | ((native & 0xFF) << 8);
}
