// The lexer's fuzzing entry: one text lexed to its end token. The deterministic corpus loop of
// the tests and the libFuzzer target both run it; later grammar targets extend it to whole
// statements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sqldriver/runtime/error_codes.h"

class CKuvLexer;
class CKuvUcStr;

// What lexing one text gave: the token codes before the end token, and the code the scan
// raised (0 when it reached the end).
struct KuvLexOutcome {
    std::vector<std::int32_t> tokens;
    EKuvErrorCode error = 0;
};

// Lexes `text` with `lexer` to its end token (or its error) under a frame of its own.
KuvLexOutcome KuvLexToEnd(CKuvLexer& lexer, const CKuvUcStr& text);
// The same from where the lexer stands.
KuvLexOutcome KuvLexRest(CKuvLexer& lexer);

// Whether `code` is one the lexer may end a scan with: its own codes and those of the value
// setters its literals go through.
bool KuvIsLexerErrorCode(EKuvErrorCode code);

// A text of exactly these units, NUL units included.
CKuvUcStr KuvUnitText(const std::u16string& units);

// The fuzz target's input, pairs of bytes read as little-endian 16-bit units (an odd last byte
// is dropped), NUL units included.
CKuvUcStr KuvFuzzText(const std::uint8_t* data, std::size_t size);
