// CKuvLexer, the scanner of one SQL-92 statement text: tokens (tokens.h) with one character of
// look-ahead, the values of literals in holders the lexer owns, the names of identifiers and
// parameters, and the sub-codes of function names.
//
// Typed literals (DATE, TIME, TIMESTAMP and INTERVAL texts, B'...' and X'...' strings, texts
// with a character-set introducer) are converted here, so each is one literal token. A comment,
// "--" to the end of the line, separates tokens like a blank. The text ends at its length: a
// NUL unit inside it is a character like any other, an unexpected one (token 0).
//
// Signs are folded into numbers after the start of the text and after + - * / = <> ( and , so
// "a=-1" gives the literal -1 while "a<-1" gives "<", "-" and 1; a folded "+" disappears.
//
// Positions are 1-based unit positions: TokenStart is where the scan of the current token began
// (the first unit after the token before it), the error position of a failed parse.
//
// A literal's holder is reused by the next literal of its kind: callers clone the value before
// they read on. Look-ahead saves the whole lexer into another one (operator=) and copies it
// back. A lexer keeps no state outside itself, so threads lex at the same time.
#pragma once

#include <cstdint>
#include <memory>

#include "sqldriver/parser/tokens.h"
#include "sqldriver/runtime/error_codes.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/object.h"
#include "sqldriver/runtime/ucstr.h"

// The lexer's own error codes.
inline constexpr EKuvErrorCode kKuvErrStringFormat = 14081;   // 37001 more than 2048 binary digits
inline constexpr EKuvErrorCode kKuvErrStringTooLong = 14082;  // 37002
inline constexpr EKuvErrorCode kKuvErrMissingQuote = 14083;   // 37003
inline constexpr EKuvErrorCode kKuvErrHexDigit = 14084;       // 37004
inline constexpr EKuvErrorCode kKuvErrBinaryDigit = 14085;    // 37005
inline constexpr EKuvErrorCode kKuvErrWrongToken = 14152;     // 37072
inline constexpr EKuvErrorCode kKuvErrCharSetExpected = 14199;    // 37119
inline constexpr EKuvErrorCode kKuvErrMisleadingCharSet = 14247;  // 37167

class CKuvValue;
class CKuvDouble;
class CKuvDecimal;
class CKuvInteger;
class CKuvCharString;
class CKuvBitString;
class CKuvDate;
class CKuvTime;
class CKuvTimestamp;
class CKuvYearMonthInterval;
class CKuvDayTimeInterval;

class CKuvLexer : public CKuvObject {
  public:
    CKuvLexer();
    explicit CKuvLexer(const CKuvUcStr& text);
    CKuvLexer(const CKuvLexer& other);
    CKuvLexer& operator=(const CKuvLexer& other);
    ~CKuvLexer() override;

    CKuvObject* Clone() const override { return new CKuvLexer(*this); }
    // Frees the text, the literal holders and the identifier.
    void Clear() override;

    // Takes the statement text; no token read yet.
    void SetText(const CKuvUcStr& text);
    // Scans the next token and returns its code; at the end of the text -2, again and again.
    EKuvToken NextToken();

    // ---- The current token ----
    EKuvToken Token() const { return token_; }
    EKuvToken PreviousToken() const { return previous_; }
    // The holder of the current literal's value, or null.
    CKuvValue* Literal() const { return literal_; }
    // The identifier or named parameter's name (regular names upper-case).
    const CKuvIdentifier& Identifier() const { return identifier_; }
    // Which function a token 239..242 names.
    int SubCode() const { return sub_code_; }
    int TokenStart() const { return token_start_; }

    int IsIntegerLiteral() const;
    int IsUnsignedIntegerLiteral() const;
    int IsIntervalLiteral() const;
    int IsIntervalField() const;  // DAY, HOUR, MINUTE, MONTH, SECOND, YEAR
    int IsQuantifier() const;     // ALL, ANY, SOME
    int IsComparisonOp() const;   // = <> < <= > >=
    int IsJoinWord() const;       // CROSS, FULL, INNER, JOIN, LEFT, NATURAL, RIGHT, UNION

    // The interval qualifier that starts at the current token: its code (EKuvIntervalCode) and
    // precisions (leading 4 and fractional 0 unless written). Leaves the current token at the
    // qualifier's last token. 8718 for a malformed qualifier.
    int ReadIntervalQualifier(int* leading, int* fractional);

  private:
    struct Holders;
    // Where the scan stands, for going back inside a qualifier.
    struct ScanPoint {
        int position;
        int current;
        EKuvToken token, previous, last;
        int token_start;
    };

    // ---- Characters (lexer.cpp) ----
    // Consumes the current character and makes the next one current: line breaks read as
    // blanks, kNoChar past the end.
    int NextChar();
    int PeekChar() const;  // the unit after the current one, kNoChar past the end
    // Skips blanks, tabs and comments.
    void SkipBlanks();
    // A NUL unit cannot be part of a quoted text: 14152 rather than dropping it.
    void RefuseNulUnit() const;
    ScanPoint Here() const;
    void GoBack(const ScanPoint& point);

    // ---- Tokens (lexer.cpp) ----
    EKuvToken ScanToken();
    EKuvToken ScanWord();
    EKuvToken ScanOperator();
    // Reads a quoted text into `out` (the current character is the opening quote).
    void ReadQuoted(char16_t quote, CKuvUcStr& out);
    EKuvToken ReadIntroduced();
    EKuvToken ReadCharLiteral(const CKuvUcStr* char_set);
    EKuvToken ReadDelimitedIdentifier(const CKuvUcStr* char_set);
    // Reads past the letters, digits and underscores from the current character on: where
    // they begin in the text.
    int SkipWordUnits();
    // Their text.
    CKuvUcStr ReadWordText();

    // ---- Numbers and bit strings (lexer_numbers.cpp) ----
    EKuvToken ReadNumber(bool negate);
    EKuvToken ReadBitString();
    EKuvToken ReadHexString();

    // ---- Datetime and interval literals (lexer_datetime.cpp) ----
    // Whether a typed literal's quote (or an interval's sign) follows the word just read.
    bool LiteralTextFollows(bool interval);
    EKuvToken ReadDateLiteral();
    EKuvToken ReadTimeLiteral();
    EKuvToken ReadTimestampLiteral();
    EKuvToken ReadIntervalLiteral();
    // The units up to the closing quote of a datetime text (14083 when the text ends first).
    CKuvUcStr ReadDatetimeText();

    // The literal holders, made on first use: a lexer copied to mark a place in the text makes
    // them only when its current token is a literal.
    Holders& holders() const;

    mutable std::unique_ptr<Holders> holders_;
    CKuvValue* literal_ = nullptr;
    CKuvIdentifier identifier_;
    int sub_code_ = 0;
    EKuvToken token_ = kKuvTokenNone;
    EKuvToken previous_ = kKuvTokenNone;
    EKuvToken last_ = kKuvTokenNone;  // the last token returned, for sign folding
    CKuvUcStr text_;
    int position_ = 0;       // units consumed
    int current_ = kNoChar;  // the look-ahead character
    int token_start_ = 0;
    bool in_qualifier_ = false;  // reading an interval literal's qualifier: no typed literals

  public:
    static constexpr int kNoChar = -1;
};
