// The lexer's numbers and its B'...' and X'...' strings.
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sqldriver/parser/lexer.h"
#include "sqldriver/parser/lexer_holders.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/types/number_limits.h"

namespace {

// Turns the digits of numbers, binary strings and hex strings into literal values. Each reader
// pulls characters with NextChar, stores the result in the holder for its kind, points literal_ at
// that holder and returns the literal token, with current_ left on the first character after the
// literal. A malformed or oversized literal leaves through KuvLexerFail before literal_ is
// touched.
constexpr int kMaxBinaryDigits = 2048;
// A hex digit carries four bits, so 512 of them fill the same 256 bytes as 2048 binary digits.
constexpr int kMaxHexDigits = 512;

bool is_number_digit(int c) {
    return c >= u'0' && c <= u'9';
}

int hex_digit_value(int c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

}  // namespace

EKuvToken CKuvLexer::ReadNumber(bool negate) {
    std::string digits;
    auto take_digits = [&] {
        while (is_number_digit(current_)) {
            digits.push_back(static_cast<char>(current_));
            NextChar();
        }
    };
    take_digits();
    bool exact_integer = true;
    bool approximate = false;
    if (current_ == u'.') {
        exact_integer = false;
        digits.push_back('.');
        NextChar();
        take_digits();
    }
    if (current_ == u'E' || current_ == u'e') {
        exact_integer = false;
        approximate = true;
        digits.push_back('E');
        NextChar();
        if (current_ == u'+' || current_ == u'-') {
            digits.push_back(static_cast<char>(current_));
            NextChar();
        }
        // strtod would stop before an exponent without digits and read 1E+ as 1, so the digit is
        // required here.
        if (!is_number_digit(current_)) KuvLexerFail(kKuvErrOutOfRange);
        take_digits();
    }

    // The whole text converts, however long; beyond a double's range is out of range, below
    // it the value is as near to 0 as a double gets.
    errno = 0;
    double value = std::strtod(digits.c_str(), nullptr);
    // ERANGE is also set on underflow, so the size decides: 1E999 comes back infinite and fails,
    // 1E-999 comes back near 0 and passes.
    if (errno == ERANGE && std::fabs(value) > 1) KuvLexerFail(kKuvErrOutOfRange);
    if (negate) value = -value;

    // Both bounds are exclusive: 2147483646 becomes an integer, 2147483647 goes on to the decimal
    // holder. If that holder refuses the value, the double takes it; an exponent skips the
    // decimal, so 1E2 is a double.
    if (exact_integer && value > -2147483647.0 && value < 2147483647.0) {
        holders().Integer().SetLong(static_cast<std::int32_t>(value));
        literal_ = &holders().Integer();
    } else if (!approximate && KuvTry([&] { holders().Exact().SetDouble(value); })) {
        literal_ = &holders().Exact();
    } else {
        holders().Approx().SetDouble(value);
        literal_ = &holders().Approx();
    }
    return kKuvTokenLiteral;
}

EKuvToken CKuvLexer::ReadBitString() {
    std::array<std::uint8_t, kMaxBinaryDigits / 8> buffer{};
    int count = 0;
    NextChar();  // the opening quote
    for (;;) {
        NextChar();
        if (current_ == u'\'') break;
        if (current_ != u'0' && current_ != u'1') KuvLexerFail(kKuvErrBinaryDigit);
        // Checked before the write, so digit 2048 still fits and digit 2049 fails instead of
        // indexing past the buffer.
        if (count == kMaxBinaryDigits) KuvLexerFail(kKuvErrStringFormat);
        // Bits fill each byte from the top: at count 10 a 1 sets 0x20 in byte 1. Zeros rely on the
        // buffer starting cleared.
        if (current_ == u'1') buffer[count / 8] |= static_cast<std::uint8_t>(0x80 >> (count % 8));
        ++count;
    }
    NextChar();
    holders().Bits().SetBits(buffer.data(), count, nullptr);
    literal_ = &holders().Bits();
    return kKuvTokenLiteral;
}

EKuvToken CKuvLexer::ReadHexString() {
    std::array<std::uint8_t, kMaxHexDigits / 2> buffer{};
    int count = 0;
    NextChar();  // the opening quote
    for (;;) {
        NextChar();
        if (current_ == u'\'') break;
        const int nibble = hex_digit_value(current_);
        if (nibble < 0) KuvLexerFail(kKuvErrHexDigit);
        if (count == kMaxHexDigits) KuvLexerFail(kKuvErrStringTooLong);
        // The first digit of a pair is the high half: 4 then A gives 0x40, then 0x4A.
        buffer[count / 2] |= static_cast<std::uint8_t>(count % 2 ? nibble : nibble << 4);
        ++count;
    }
    NextChar();
    // The length is in bits, so an odd digit count keeps its exact size: ABC is 12 bits in the
    // bytes AB C0.
    holders().Bits().SetBits(buffer.data(), count * 4, nullptr);
    literal_ = &holders().Bits();
    return kKuvTokenLiteral;
}
