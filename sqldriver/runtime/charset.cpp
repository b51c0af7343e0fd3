// Conversions through a set's maps, the escapes of unrepresentable characters, the built-in
// set "ascii" and the registry of sets by name.
#include "sqldriver/runtime/charset.h"

#include <cstdio>

#include "platform/case_blind.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/request_context.h"
#include "sqldriver/runtime/ucstr.h"

namespace {

constexpr char16_t kUnmapped = 0xFFFD;
constexpr char16_t kNothingEscape = 0xE800;
constexpr int kEscapeBytes = 7;

struct AsciiSet {
    std::uint16_t row[256];
    KuvCharSet set{};
    AsciiSet() {
        for (int i = 0; i < 256; ++i) row[i] = i < 128 ? static_cast<std::uint16_t>(i) : kUnmapped;
        set.to_ucs[0] = row;
        set.to_native[0] = row;
        std::snprintf(set.name, sizeof set.name, "ascii");
    }
};

const AsciiSet g_ascii;
KuvCharSet* g_registry = nullptr;
const KuvCharSet* g_default = &g_ascii.set;

const KuvCharSet* resolve(const KuvCharSet* set) { return set ? set : g_default; }

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The code of an escape at `p` with `remaining` bytes, or -1 when there is none.
int parse_escape(const unsigned char* p, int remaining) {
    if (remaining < kEscapeBytes || p[0] != '\\' || p[1] != 'U' || p[2] != '+') return -1;
    int code = 0;
    for (int i = 3; i < kEscapeBytes; ++i) {
        const int digit = hex_digit(static_cast<char>(p[i]));
        if (digit < 0) return -1;
        code = code * 16 + digit;
    }
    return code;
}

// Reads one native character: its code (-1 for the escape that stands for nothing) and the
// bytes it took.
int decode_one(const unsigned char* p, int remaining, const KuvCharSet* set, int* consumed) {
    const int escaped = parse_escape(p, remaining);
    if (escaped >= 0) {
        *consumed = kEscapeBytes;
        return escaped == kNothingEscape ? -1 : escaped;
    }
    if (remaining >= 2 && p[1] != 0 && KuvIsLeadByte(set, p[0])) {
        *consumed = 2;
        if (set->kind == kKuvCharSetKindDirect) return (p[0] << 8) | p[1];
        return set->to_ucs[p[0]] ? set->to_ucs[p[0]][p[1]] : kUnmapped;
    }
    *consumed = 1;
    if (set->kind == kKuvCharSetKindDirect) return p[0];
    return set->to_ucs[0] ? set->to_ucs[0][p[0]] : kUnmapped;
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

// Records and raises 8725; returns (and the conversion stops) only when no frame is open.
void raise_not_in_repertoire(char16_t unit, const KuvCharSet* set) {
    char text[96];
    std::snprintf(text, sizeof text, "character U+%04X not in repertoire %s", unsigned{unit},
                  set->name);
    if (CKuvRequestContext* context = KuvCurrentContext()) {
        context->SetConditionCode(kKuvErrNotInRepertoire);
        context->SetConditionText(CKuvUcStr(text));
        context->CommitCondition();
    }
    KuvRaise(kKuvErrNotInRepertoire);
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
                raise_not_in_repertoire(text[i], set);
                break;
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

}  // namespace

const KuvCharSet* KuvFindCharSet(const char* name) {
    if (!name) return g_default;
    if (platform::equal_case_blind(name, "ascii")) return &g_ascii.set;
    for (const KuvCharSet* set = g_registry; set; set = set->next) {
        if (platform::equal_case_blind(name, set->name)) return set;
    }
    return nullptr;
}

const KuvCharSet* KuvDefaultCharSet() { return g_default; }
void KuvSetDefaultCharSet(const KuvCharSet* set) { g_default = set ? set : &g_ascii.set; }

void KuvRegisterCharSet(KuvCharSet* set) {
    set->next = g_registry;
    g_registry = set;
}

bool KuvIsLeadByte(const KuvCharSet* set, unsigned char b) {
    return (resolve(set)->lead_bytes[b >> 4] & (0x8000 >> (b & 15))) != 0;
}

int KuvUcsToNative(char* out, int size, const char16_t* text, int n, const KuvCharSet* set) {
    return to_native(out, size, text, n, set, false);
}

int KuvUcsToNativeStrict(char* out, int size, const char16_t* text, int n,
                         const KuvCharSet* set) {
    return to_native(out, size, text, n, set, true);
}

int KuvUcsNativeLength(const char16_t* text, int n, const KuvCharSet* set) {
    return to_native(nullptr, -1, text, n, set, false);
}

int KuvUcsNativeLengthStrict(const char16_t* text, int n, const KuvCharSet* set) {
    return to_native(nullptr, -1, text, n, set, true);
}

int KuvNativeToUcs(char16_t* out, int size, const char* native, int length,
                   const KuvCharSet* set) {
    set = resolve(set);
    const auto* p = reinterpret_cast<const unsigned char*>(native);
    int written = 0;
    for (int at = 0; native && (length < 0 || at < length) && p[at];) {
        const int remaining = length < 0 ? kEscapeBytes : length - at;
        int consumed = 1;
        const int code = decode_one(p + at, remaining, set, &consumed);
        at += consumed;
        if (code < 0) continue;
        if (size >= 0 && written >= size) break;
        if (out) out[written] = static_cast<char16_t>(code);
        ++written;
    }
    if (out && (size < 0 || written < size)) out[written] = 0;
    return written;
}

int KuvNativeUcsLength(const char* native, int length, const KuvCharSet* set) {
    return KuvNativeToUcs(nullptr, -1, native, length, set);
}

char16_t KuvNativeCharToUcs(std::uint32_t code, const KuvCharSet* set) {
    const unsigned char bytes[2] = {static_cast<unsigned char>(code),
                                    static_cast<unsigned char>(code >> 8)};
    int consumed = 0;
    const int ucs = decode_one(bytes, KuvIsLeadByte(set, bytes[0]) ? 2 : 1, resolve(set), &consumed);
    return ucs < 0 ? kUnmapped : static_cast<char16_t>(ucs);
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
    if (!row || row[low] == kUnmapped) return -1;
    const std::uint16_t native = row[low];
    return native < 256 ? native : (native >> 8) | ((native & 0xFF) << 8);
}
