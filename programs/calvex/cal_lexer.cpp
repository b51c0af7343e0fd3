// The calculator's lexer: characters, names, numbers with their unit suffixes, and tokens.
#include "programs/calvex/cal_lexer.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>

#include "hostlink/qel.h"

namespace {

// Cuts one expression into tokens on demand. cal_lexer_start resets the shared lexer object, and
// each cal_next_token call then skips blanks, picks a reader by the first character and leaves the
// token, with its name, number or function, in that object for the accessors. The readers work one
// character ahead: they test the current character and step past it once it is used. Failures go
// to cal_error, and once an error is recorded no further token is read.
constexpr double kGrad = 0.9;
// One radian in degrees, 180/pi, because angles are degrees inside the language: 1R becomes
// 57.2958.
constexpr double kRadian = 57.29577951308232;
// One minute of arc in degrees, 1/60; the second below is 1/3600.
constexpr double kMinute = 0.016666666666666666;
constexpr double kSecond = 0.0002777777777777778;
constexpr std::size_t kNumberText = 32;

struct Lexer {
    const char* text = "";
    // Index of the character after the current one; at the end it stays on the terminator.
    std::size_t cursor = 0;
    int current = ' ';  // the current character, upper-cased
    bool at_end = false;
    CalToken token = kTokenEnd;
    std::string name;
    double number = 0.0;
    CalFunction function = nullptr;
};

Lexer lexer;

// The cursor does not move past the terminator, so reading again at the end gives the end again.
// The cast keeps characters above 127 from reaching the host's table as negative numbers.
void read_char() {
    const unsigned char c = static_cast<unsigned char>(lexer.text[lexer.cursor]);
    if (c == 0) {
        lexer.current = ' ';
        lexer.at_end = true;
        return;
    }
    ++lexer.cursor;
    lexer.current = qel_toupper(c);
}

bool is_digit(int c) {
    return qel_isdigit(c) != 0;
}

bool is_letter(int c) {
    return qel_isupper(c) != 0 || qel_islower(c) != 0;
}

// At the end of the text the current character is a blank, so at_end has to be tested too; without
// it the blank-skipping loop of cal_next_token would never finish.
bool at(char c) {
    return !lexer.at_end && lexer.current == c;
}

bool at_digit() {
    return !lexer.at_end && is_digit(lexer.current);
}

void take(std::string& text) {
    text.push_back(static_cast<char>(lexer.current));
    read_char();
}

// digits [. digits] [E [sign] digits], converted with the run-time library's "%lf" scan.
// False with error 1 for a malformed or unrepresentable number.
bool read_number(double& value, bool& real) {
    std::string text;
    real = false;
    while (at_digit()) take(text);
    if (at('.')) {
        real = true;
        take(text);
        while (at_digit()) take(text);
    }
    if (at('E')) {
        real = true;
        take(text);
        if (at('+') || at('-')) take(text);
        if (!at_digit()) {
            cal_error(kWrongReal, "");
            return false;
        }
        while (at_digit()) take(text);
    }
    if (text.size() > kNumberText) text.resize(kNumberText);
    // The scan's own range error belongs to this number; the indicator is given back as it was.
    const int pending = errno;
    errno = 0;
    const bool scanned = std::sscanf(text.c_str(), "%lf", &value) == 1;
    const bool unrepresentable = errno == EDOM || errno == ERANGE;
    // cal_check_overflow reads errno as well, so an error left by earlier arithmetic has to
    // survive this scan, and one raised by the scan must not show up there.
    errno = pending;
    // A lone "." has nothing to convert, 1E400 sets ERANGE, and the HUGE_VAL test catches an
    // infinite result even when errno was not set.
    if (!scanned || unrepresentable || value == HUGE_VAL) {
        cal_error(kWrongReal, text.c_str());
        return false;
    }
    return true;
}

// A second or third number of an angle or feet-inches literal.
bool read_part(double& value) {
    bool real = false;
    return read_number(value, real);
}

// After "D": minutes and seconds, 45D30'15" or 45D15".
bool read_degrees(double& degrees) {
    read_char();
    if (!at_digit()) return true;
    // Whether this number is minutes or seconds is known only from the mark that follows it.
    double second_number = 0.0;
    if (!read_part(second_number)) return false;
    double minutes = 0.0;
    double seconds = 0.0;
    if (at('\'')) {
        minutes = second_number;
        read_char();
        if (at_digit()) {
            if (!read_part(seconds)) return false;
            if (!at('"')) {
                cal_error(kDegreesMinutesSeconds);
                return false;
            }
            read_char();
        }
    } else if (at('"')) {
        seconds = second_number;
        read_char();
    } else {
        cal_error(kDegreesMinutesSeconds);
        return false;
    }
    // 45D30'36" gives 45 + 30/60 + 36/3600 = 45.51.
    degrees += minutes * kMinute + seconds * kSecond;
    return true;
}

// After the apostrophe of feet: an optional "-", then inches ended by a double-quote mark.
bool read_feet(double& value) {
    read_char();
    // The dash only separates feet from inches: 5'-6" is 66, just as 5'6" is.
    if (at('-')) read_char();
    double inches = 0.0;
    if (at_digit()) {
        if (!read_part(inches)) return false;
        if (!at('"')) {
            cal_error(kFeetInches);
            return false;
        }
        read_char();
    }
    value = value * 12.0 + inches;
    return true;
}

void number_token() {
    bool real = false;
    double value = 0.0;
    if (!read_number(value, real)) return;
    // The sign is a token of its own, so the digits are judged alone: 32768 is refused even when
    // written as -32768.
    if (!real && (value < -32768.0 || value > 32767.0)) {
        cal_error(kIntegerRange);
        return;
    }
    lexer.token = real ? kTokenReal : kTokenInteger;
    bool suffix = true;
    if (at('G')) {
        value *= kGrad;
        read_char();
    } else if (at('R')) {
        value *= kRadian;
        read_char();
    } else if (at('D')) {
        if (!read_degrees(value)) return;
    } else if (at('\'')) {
        if (!read_feet(value)) return;
    } else if (at('"')) {
        read_char();
    } else {
        suffix = false;
    }
    // A suffix makes even a digits-only number a real. The range test ran before the scaling, so
    // 3000' passes and becomes 36000.0.
    if (suffix) lexer.token = kTokenReal;
    lexer.number = value;
}

void name_token() {
    lexer.name.clear();
    while (!lexer.at_end &&
           (is_letter(lexer.current) || is_digit(lexer.current) || lexer.current == '_')) {
        // Characters past the 32nd are read but dropped, so the rest of a long name does not turn
        // up as another token.
        if (lexer.name.size() < static_cast<std::size_t>(kCalMaxName)) {
            lexer.name.push_back(static_cast<char>(lexer.current));
        }
        read_char();
    }
    static constexpr struct {
        const char* word;
        CalToken token;
    } kKeywords[] = {{"PI", kTokenPi}, {"GETVAR", kTokenGetvar}, {"CVUNIT", kTokenCvunit}};
    // Keywords are compared first, so a registered function with one of these names would not be
    // reached.
    for (const auto& keyword : kKeywords) {
        if (lexer.name == keyword.word) {
            lexer.token = keyword.token;
            return;
        }
    }
    lexer.function = cal_find_function(lexer.name.c_str());
    lexer.token = lexer.function != nullptr ? kTokenFunction : kTokenName;
}

// Quoted text is upper-cased like the rest but skips the keyword and function lookup, so 'PI' is a
// plain name.
void quoted_name_token() {
    lexer.name.clear();
    read_char();
    for (;;) {
        if (lexer.at_end) {
            cal_error(kUnexpectedEnd);
            return;
        }
        // Testing the quote before the length lets a name of exactly 32 characters through; the
        // 33rd character is the error.
        if (lexer.current == '\'') break;
        if (lexer.name.size() == static_cast<std::size_t>(kCalMaxName)) {
            cal_error(kQuotedTooLong, lexer.name.c_str());
            return;
        }
        lexer.name.push_back(static_cast<char>(lexer.current));
        read_char();
    }
    read_char();
    lexer.token = kTokenName;
}

// kTokenEnd here means that no token consists of c; cal_next_token turns it into the
// illegal-character error.
CalToken single_character_token(int c) {
    switch (c) {
        case '[':
            return kTokenOpenBracket;
        case ']':
            return kTokenCloseBracket;
        case '(':
            return kTokenOpenParen;
        case ')':
            return kTokenCloseParen;
        case '@':
            return kTokenLastPoint;
        case '<':
            return kTokenAngle;
        case '+':
            return kTokenPlus;
        case '-':
            return kTokenMinus;
        case '*':
            return kTokenTimes;
        case '/':
            return kTokenDivide;
        case '&':
            return kTokenCross;
        case '^':
            return kTokenPower;
        case ',':
            return kTokenComma;
        case '=':
            return kTokenAssign;
        default:
            return kTokenEnd;
    }
}

}  // namespace

// The text is not copied, so the caller keeps it alive and unchanged until the last token is read.
void cal_lexer_start(const char* text) {
    lexer = Lexer{};
    lexer.text = text;
    read_char();
    cal_next_token();
}

void cal_next_token() {
    if (cal_error_number() != 0) return;
    while (at(' ')) read_char();
    if (lexer.at_end) {
        lexer.token = kTokenEnd;
        return;
    }
    const int c = lexer.current;
    if (is_letter(c)) return name_token();
    // An apostrophe right after a number never gets here, because number_token has already taken
    // it as feet.
    if (c == '\'') return quoted_name_token();
    if (is_digit(c) || c == '.') return number_token();
    const CalToken token = single_character_token(c);
    if (token == kTokenEnd) {
        const char illegal[2] = {static_cast<char>(c), 0};
        cal_error(kIllegalCharacter, illegal);
        return;
    }
    read_char();
    lexer.token = token;
}

void cal_lexer_stop() {
    lexer.token = kTokenEnd;
}

CalToken cal_token() {
    return lexer.token;
}

// The pointer goes into the shared name, so copy the text before reading another token.
const char* cal_token_name() {
    return lexer.name.c_str();
}

double cal_token_number() {
    return lexer.number;
}

CalFunction cal_token_function() {
    return lexer.function;
}
