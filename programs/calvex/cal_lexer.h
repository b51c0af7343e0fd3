// The calculator's lexer: the input text read character by character, upper-cased through the
// host's character table, and cut into tokens. Its state is process-global, as the evaluator's.
//
// Numbers: digits [. digits] [E [sign] digits]; an integer (digits only) must lie within -32768
// to 32767. A unit suffix right after the number makes it a real:
//   100G grads (x 0.9)   1R radians   45D30'15" degrees, minutes, seconds   5'6" feet-inches
//   5' feet   6" inches
// Names: a letter, then letters, digits and "_" (the first 32 count), or 'any text' quoted.
#pragma once

#include "programs/calvex/cal_language.h"

enum CalToken : int {
    kTokenName = 0,
    kTokenReal = 1,
    kTokenInteger = 2,
    kTokenFunction = 3,
    kTokenOpenBracket = 4,
    kTokenCloseBracket = 5,
    kTokenOpenParen = 6,
    kTokenCloseParen = 7,
    kTokenLastPoint = 8,
    kTokenAngle = 9,
    kTokenPlus = 10,
    kTokenMinus = 11,
    kTokenTimes = 12,
    kTokenDivide = 13,
    kTokenCross = 14,
    kTokenPower = 15,
    kTokenPi = 16,
    kTokenComma = 17,
    kTokenGetvar = 18,
    kTokenCvunit = 19,
    kTokenAssign = 20,
    kTokenEnd = 21,
};

// Starts reading `text` from its beginning and reads the first token.
void cal_lexer_start(const char* text);

// Reads the next token; nothing once an error is recorded.
void cal_next_token();

// Makes the current token the end, so that every level of the evaluator stops.
void cal_lexer_stop();

CalToken cal_token();
const char* cal_token_name();  // the last name, quoted name or function name read
double cal_token_number();
CalFunction cal_token_function();  // with kTokenFunction
