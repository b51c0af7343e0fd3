// The character table: its plain ASCII start, its loading from the file, and the character
// functions over it.
#include "msgfile/xmf_state.h"

namespace xmf_detail {

// Keeps the character table in the shared state and answers lookups in it. The table starts as
// plain ASCII; read_char_table replaces it entry by entry through xmf_set_ctype and then sets the
// alphabetic mode. That mode decides whether xmf_char_kind looks for two-byte characters at all.
extern const char kCtId[] = "$Id: xmf_ct.cpp 1.3 2026/12/16 18:50:00 quill Exp $";

namespace {

// Masking to the low byte keeps the index within the 256 entries, so a sign-extended char works
// too: -1 becomes 255.
XmxCharEntry& entry_of(int c) {
    return state().chars[static_cast<std::size_t>(c & 0xFF)];
}

}  // namespace

CharTable ascii_char_table() {
    CharTable table{};
    for (int c = 0; c < 256; ++c) {
        const auto byte = static_cast<std::uint8_t>(c);
        table[byte] = {xmx::ascii_char_flags(byte), xmx::ascii_case_partner(byte), byte};
    }
    return table;
}

int read_char_table(XmfFile* file) {
    constexpr std::size_t kFields = 3;
    std::uint16_t fields[256 * kFields];
    if (xmf_read_array(file, fields, 256 * kFields, sizeof fields[0]) != 256 * kFields) {
        xmf_error(2, state().path.c_str());
        return -1;
    }
    for (int c = 0; c < 256; ++c) {
        const std::uint16_t* entry = fields + c * kFields;
        xmf_set_ctype(c, entry[0], entry[1], entry[2]);
    }
    std::uint16_t mode = 0;
    if (xmf_read_u16(file, &mode) != 1) {
        xmf_error(3, state().path.c_str());
        return -1;
    }
    // An out-of-range mode leaves the previous one in force, and the load still returns 0.
    xmf_set_alpha_mode(mode);
    return 0;
}

}  // namespace xmf_detail

using namespace xmf_detail;

int xmf_char_class(int c) {
    return entry_of(c).collating_class;
}

int xmf_char_type(int c) {
    return entry_of(c).type_flags;
}

int xmf_char_partner(int c) {
    return entry_of(c).case_partner;
}

// Splits `code` high byte first: 0x8140 gives 0x81 and 0x40. The pair test precedes the lead-byte
// test, so a high byte with both flags yields 3 when the low byte fits, else 2.
int xmf_char_kind(int code) {
    if (state().alpha_mode != xmx::kTwoByteAlphaMode) return 0;
    const int high = (code >> 8) & 0xFF;
    const int low = code & 0xFF;
    const int high_flags = xmf_char_type(high);
    const int low_flags = xmf_char_type(low);
    if ((high_flags & xmx::kCharPairFirst) && (low_flags & xmx::kCharPairSecond)) return 3;
    if (high_flags & xmx::kCharLeadByte) return 2;
    if (high == 0 && (low_flags & xmx::kCharLeadByte)) return 1;
    return 0;
}

void xmf_set_ctype(int c, int type_flags, int case_partner, int collating_class) {
    entry_of(c) = {static_cast<std::uint16_t>(type_flags), static_cast<std::uint8_t>(case_partner),
                   static_cast<std::uint8_t>(collating_class)};
}

int xmf_set_alpha_mode(int mode) {
    if (mode < 1 || mode > 3) return -1;
    state().alpha_mode = mode;
    return mode;
}

int xmf_alpha_mode() {
    return state().alpha_mode;
}
