// The character table's ASCII start and its class tests.
#include "sqldriver/runtime/xmx_char_table.h"

#include "msgfile/xmx_format.h"

namespace {

// Tests the low byte alone, so 0x141 is looked up as 0x41, and a negative code still gives an
// index from 0 to 255. One matching bit of the mask is enough.
int Has(const KuvXmxCharTable& table, int code, unsigned mask) {
    return (table.flags[code & 0xFF] & mask) != 0 ? 1 : 0;
}

bool TwoByteMode(const KuvXmxCharTable& table) {
    return table.alpha_mode == xmx::kTwoByteAlphaMode;
}

}  // namespace

// Gives each byte itself as its collating class, so until a file is read bytes compare by value.
// The default mode also makes the two-byte tests below answer 0.
KuvXmxCharTable::KuvXmxCharTable() : alpha_mode(xmx::kDefaultAlphaMode) {
    for (int c = 0; c < 256; ++c) {
        const auto byte = static_cast<std::uint8_t>(c);
        flags[c] = xmx::ascii_char_flags(byte);
        partner[c] = xmx::ascii_case_partner(byte);
        char_class[c] = byte;
    }
}

int KuvXmxIsAlpha(const KuvXmxCharTable& t, int c) {
    return Has(t, c, 0x03);
}
int KuvXmxIsUpper(const KuvXmxCharTable& t, int c) {
    return Has(t, c, 0x01);
}
int KuvXmxIsLower(const KuvXmxCharTable& t, int c) {
    return Has(t, c, 0x02);
}
int KuvXmxIsDigit(const KuvXmxCharTable& t, int c) {
    return Has(t, c, 0x04);
}
// Two bits in one mask: 0x04 accepts the digits and 0x40 the other hexadecimal digits.
int KuvXmxIsXDigit(const KuvXmxCharTable& t, int c) {
    return Has(t, c, 0x44);
}
int KuvXmxIsSpace(const KuvXmxCharTable& t, int c) {
    return Has(t, c, 0x08);
}
int KuvXmxIsPunct(const KuvXmxCharTable& t, int c) {
    return Has(t, c, 0x10);
}
int KuvXmxIsAlnum(const KuvXmxCharTable& t, int c) {
    return Has(t, c, 0x07);
}
// This is the IsGraph mask 0x17 with 0x80 added.
int KuvXmxIsPrint(const KuvXmxCharTable& t, int c) {
    return Has(t, c, 0x97);
}
int KuvXmxIsGraph(const KuvXmxCharTable& t, int c) {
    return Has(t, c, 0x17);
}
int KuvXmxIsCntrl(const KuvXmxCharTable& t, int c) {
    return Has(t, c, 0x20);
}
int KuvXmxTestFlag800(const KuvXmxCharTable& t, int c) {
    return Has(t, c, 0x800);
}
int KuvXmxIsLeadByte(const KuvXmxCharTable& t, int c) {
    return Has(t, c, xmx::kCharLeadByte);
}

// Unlike the table tests this looks at the whole code, so 0x141 and -1 both give 0.
int KuvXmxIsAscii(int code) {
    return code >= 0 && code < 128 ? 1 : 0;
}

int KuvXmxIsAsciiAlnum(int code) {
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
                   (code >= 'a' && code <= 'z')
               ? 1
               : 0;
}

int KuvXmxToAscii(int code) {
    return code & 0x7F;
}

// A converted code loses its high byte, an unconverted one keeps it: with the ASCII table 0x161
// gives 0x41, while 0x141 comes back as 0x141.
int KuvXmxToUpper(const KuvXmxCharTable& t, int c) {
    return Has(t, c, xmx::kCharLower) ? t.partner[c & 0xFF] : c;
}

int KuvXmxToLower(const KuvXmxCharTable& t, int c) {
    return Has(t, c, xmx::kCharUpper) ? t.partner[c & 0xFF] : c;
}

int KuvXmxCharClass(const KuvXmxCharTable& t, int c) {
    return t.char_class[c & 0xFF];
}

// The high byte decides first. The low byte is tried whatever the high byte holds, which is where
// KuvXmxCharKind differs: with 0x81 a lead byte and 0x41 not, 0x4181 gives 1 here and 0 there.
int KuvXmxLeadKind(const KuvXmxCharTable& t, int c) {
    if (!TwoByteMode(t)) return 0;
    if (Has(t, (c >> 8) & 0xFF, xmx::kCharLeadByte)) return 2;
    return Has(t, c, xmx::kCharLeadByte) ? 1 : 0;
}

int KuvXmxIsPair(const KuvXmxCharTable& t, int c) {
    if (!TwoByteMode(t)) return 0;
    return Has(t, (c >> 8) & 0xFF, xmx::kCharPairFirst) && Has(t, c, xmx::kCharPairSecond);
}

int KuvXmxCharKind(const KuvXmxCharTable& t, int c) {
    if (!TwoByteMode(t)) return 0;
    const int high = (c >> 8) & 0xFF;
    // The pair test must come before the lead test, or a pair whose first byte is also flagged as
    // a lead byte would answer 2.
    if (Has(t, high, xmx::kCharPairFirst) && Has(t, c, xmx::kCharPairSecond)) return 3;
    if (Has(t, high, xmx::kCharLeadByte)) return 2;
    return high == 0 && Has(t, c, xmx::kCharLeadByte) ? 1 : 0;
}
